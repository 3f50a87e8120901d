// Every product's window opened through the framework's VST3 hosting, in a real window on the
// display, as a DAW opens it.
#include "HostedProducts.h"
#include "LoadOrFail.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The test parameter is an index into hosted::products(), so each test below runs once per product
// and loads an instance of its own.
struct HostedEditor : testing::TestWithParam<size_t>
{
    bool fullChain() const { return hosted::products()[GetParam()].variant < 0; }

    std::unique_ptr<juce::AudioPluginInstance> load() const
    {
        return loadOrFail(hosted::bundleOf(GetParam()));
    }
};

// Window events and timers are handled on this thread only while the loop runs, so a test has to
// pump before it looks at their effect.
void pumpMessages(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

struct SizeCase
{
    int width, height;     // what the host asks for
    int expectW, expectH;  // what the plug-in accepts
};

TEST_P(HostedEditor, WindowOpensAtItsSizeAndKeepsItsLimitsAndShape)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    auto window = plugin_host::openWindow(*instance);
    ASSERT_NE(window, nullptr);
    pumpMessages(50);

    // The full chain keeps 3:1 between 820 and 1920 wide. Off the ratio, the larger side gives
    // way: 1500 x 400 keeps its height and becomes 400 * 3 = 1200 wide, 1200 x 600 keeps its
    // width.
    const std::vector<SizeCase> wide{
        {1200, 400, 1200, 400}, {900, 300, 900, 300},   {1920, 640, 1920, 640}, // inside, on the ratio
        {4000, 4000, 1920, 640}, {3000, 1000, 1920, 640},                        // above
        {100, 100, 820, 273},   {500, 200, 820, 274},                            // below (273.3 rounds up)
        {1500, 400, 1200, 400}, {1200, 600, 1200, 400},                          // off the ratio
    };
    // The single products keep 3:4 between 240 x 320 and 660 x 880, so 500 x 440 becomes 440 * 3 /
    // 4 = 330 wide.
    const std::vector<SizeCase> tall{
        {330, 440, 330, 440},   {480, 640, 480, 640},  {660, 880, 660, 880},
        {2000, 2000, 660, 880}, {100, 100, 240, 320},  {330, 600, 330, 440},
        {500, 440, 330, 440},
    };

    // Read before the first setSize(), which would replace the opening size.
    EXPECT_EQ(window->getWidth(), fullChain() ? 1200 : 330) << "opening size";
    EXPECT_EQ(window->getHeight(), fullChain() ? 400 : 440);

    for (const auto& c : fullChain() ? wide : tall)
    {
        window->setSize(c.width, c.height);
        pumpMessages(5);
        // One pixel of slack, since a height such as 820 / 3 = 273.3 may be rounded either way.
        EXPECT_NEAR(window->getWidth(), c.expectW, 1) << c.width << " x " << c.height;
        EXPECT_NEAR(window->getHeight(), c.expectH, 1) << c.width << " x " << c.height;
    }
}

TEST_P(HostedEditor, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 512);
    plugin_host::settle();

    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        juce::Random random(7);
        while (running.load())
        {
            // Fresh noise between -0.5 and 0.5 for each block, because processBlock() overwrites
            // the buffer with its output.
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 512; ++n)
                    buffer.setSample(c, n, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
            instance->processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 512; ++n)
                    if (!std::isfinite(buffer.getSample(c, n)))
                        finite.store(false);
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    for (int i = 0; i < 50; ++i)
    {
        auto window = plugin_host::openWindow(*instance);
        ASSERT_NE(window, nullptr) << "opening " << i;
        // Five openings last 60 ms and the other 45 last 15 ms, 975 ms in all. With 2 ms of sleep
        // per block that leaves room for a few hundred blocks, far above the 50 asked for below.
        pumpMessages(i % 10 == 0 ? 60 : 15); // long enough now and then for several timer ticks
        window.reset();
        EXPECT_EQ(instance->getActiveEditor(), nullptr);
    }

    // The thread is joined before releaseResources(), so no block is processed while or after the
    // instance lets go of its resources.
    running.store(false);
    audio.join();
    instance->releaseResources();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(blocks.load(), 50) << "the audio thread kept running throughout";
}


INSTANTIATE_TEST_SUITE_P(EveryProduct, HostedEditor, testing::Range<size_t>(0, hosted::products().size()), hosted::testNameOf);
} // namespace
