// A file written whole into folders that other writers are making at the same moment, as a build
// writes several products' presets at once under one shared folder.
#include "presets/FileReplacement.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST(FileReplacement, WritersMakingTheSameFoldersAtOnceAllSucceed)
{
    ScratchFolder scratch;
    constexpr int writers = 6, rounds = 60;
    for (int round = 0; round < rounds; ++round)
    {
        // Shared folders that none of them finds made, each writer's own folder beneath.
        const auto shared = scratch.folder.getChildFile("round" + juce::String(round)).getChildFile("vst3");
        std::atomic<int> ready{0};
        std::vector<juce::Result> results(writers, juce::Result::ok());
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w)
            threads.emplace_back([&, w] {
                const auto file = shared.getChildFile("product" + juce::String(w)).getChildFile("preset.vstpreset");
                ready.fetch_add(1);
                while (ready.load() < writers)
                    std::this_thread::yield();
                const char data[] = "preset";
                results[(size_t)w] = file_replacement::replace(file, data, sizeof data);
            });
        for (auto& t : threads)
            t.join();
        for (int w = 0; w < writers; ++w)
        {
            ASSERT_TRUE(results[(size_t)w].wasOk()) << "round " << round << ": " << results[(size_t)w].getErrorMessage();
            EXPECT_EQ(shared.getChildFile("product" + juce::String(w)).getChildFile("preset.vstpreset").getSize(), 7);
        }
    }
}
} // namespace
