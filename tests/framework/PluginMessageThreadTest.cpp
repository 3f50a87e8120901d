// The thread on which the framework runs a plug-in's queue on Linux while no host run loop is
// attached (in most hosts, while no window is open): it sleeps until there is something to do,
// delivers what other threads post, watches descriptors registered while it sleeps, and stops as
// soon as it is asked, without waiting out its sleep. Its own process: the thread takes over the
// framework's message thread, as it does in a plug-in.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <unistd.h>

// Last, since X11's headers define names such as None: the thread opens the X connection, as in a
// plug-in, and its header follows the framework's, as in the plug-in wrappers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

namespace
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto deliveryDeadline = 5s; // generous: a loaded machine, not the thread, sets the pace

// Posts a message from a thread of its own; the id of the thread that ran it, or none.
std::optional<std::thread::id> postFromAnotherThread()
{
    std::promise<std::thread::id> ran;
    auto result = ran.get_future();
    std::thread poster([&ran] { juce::MessageManager::callAsync([&ran] { ran.set_value(std::this_thread::get_id()); }); });
    poster.join();
    if (result.wait_for(deliveryDeadline) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}
} // namespace

TEST(PluginMessageThread, SleepsUntilAMessageOrDescriptorWakesItAndStopsAtOnce)
{
    auto messageThread = std::make_unique<juce::MessageThread>();
    ASSERT_TRUE(messageThread->isRunning());

    // Each message comes after a pause, so the thread is asleep when it is posted.
    std::thread::id runner;
    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for(50ms);
        const auto ran = postFromAnotherThread();
        ASSERT_TRUE(ran.has_value()) << "message " << i << " was never delivered";
        EXPECT_NE(*ran, std::this_thread::get_id());
        if (i > 0)
            EXPECT_EQ(*ran, runner) << "one thread runs the queue";
        runner = *ran;
    }

    // A descriptor registered while the thread sleeps is watched from then on.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::promise<void> readable;
    auto becameReadable = readable.get_future();
    std::this_thread::sleep_for(50ms);
    juce::LinuxEventLoop::registerFdCallback(ends[0], [&](int fd) {
        char byte = 0;
        if (read(fd, &byte, 1) == 1)
            readable.set_value();
    });
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    EXPECT_EQ(becameReadable.wait_for(1s), std::future_status::ready) << "left to its 2 s timeout";
    juce::LinuxEventLoop::unregisterFdCallback(ends[0]);
    close(ends[0]);
    close(ends[1]);

    // Asked to stop while asleep, it is woken rather than left to its 2 s timeout.
    std::this_thread::sleep_for(100ms);
    const auto asked = Clock::now();
    messageThread->stop();
    const std::chrono::duration<double, std::milli> stopping = Clock::now() - asked;
    EXPECT_FALSE(messageThread->isRunning());
    EXPECT_LT(stopping.count(), 1000.0) << "ms to stop";

    // Started again, it runs the queue as before.
    messageThread->start();
    EXPECT_TRUE(postFromAnotherThread().has_value());
}
