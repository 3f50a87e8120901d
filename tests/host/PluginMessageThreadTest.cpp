// The hand-over of a product's own queue on Linux as a host opens and closes its window: while no
// window is open the plug-in runs the queue on a thread of its own, asleep until woken; opening a
// window stops that thread and hands the queue to the host's run loop, and closing it starts the
// thread again. Each hand-over, and unloading while the thread sleeps, must be prompt, while the
// plug-in's timer thread keeps posting to the queue (the window's timer, the parameter tree's) and
// the host changes a parameter from a thread of its own.
#include "HostedProducts.h"
#include "LoadOrFail.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

void runHostLoop(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(PluginMessageThread, HandsTheQueueOverAsTheWindowOpensAndClosesAndEndsOnUnload)
{
    auto instance = loadOrFail(hosted::bundleOf(0));
    ASSERT_NE(instance, nullptr);
    auto* amount = instance->getParameters()[0];
    ASSERT_NE(amount, nullptr);

    std::atomic<bool> moving{true};
    std::atomic<int> moves{0};
    std::thread mover([&] {
        while (moving)
        {
            amount->setValue(static_cast<float>(moves++ % 100) / 100.0f);
            std::this_thread::sleep_for(3ms);
        }
    });

    for (int cycle = 0; cycle < 5; ++cycle)
    {
        runHostLoop(150); // long enough for the plug-in's own thread to be asleep again
        const auto opening = std::chrono::steady_clock::now();
        auto window = plugin_host::openWindow(*instance);
        ASSERT_NE(window, nullptr) << "cycle " << cycle;
        EXPECT_LT(msSince(opening), 5000.0) << "cycle " << cycle;
        runHostLoop(150);
        window.reset();
    }
    moving = false;
    mover.join();
    EXPECT_GT(moves.load(), 50);

    // Unloading while the thread sleeps ends it (left asleep, this would wait out its timeout).
    runHostLoop(300);
    const auto unloading = std::chrono::steady_clock::now();
    instance.reset();
    EXPECT_LT(msSince(unloading), 5000.0);
}
