/*
 * Feeds a processor from a dedicated thread at the pace of real time. start() launches run(),
 * which for each block fills the buffer, moves the play head, calls processBlock and sleeps until
 * the block's deadline; stop() clears the flag that run() checks and joins. The processor and the
 * programme are held by reference, so both must outlive the player.
 */
#include "RealtimePlayer.h"

#include "CpuClocks.h"

#include <chrono>
#include <pthread.h>

RealtimePlayer::RealtimePlayer(juce::AudioProcessor& p, const juce::AudioBuffer<float>& source, bool silence,
                               double rate, int size)
    : processor(p), programme(source), silent(silence), sampleRate(rate), blockSize(size),
      playHead(rate, !silence),
      block(std::max({2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()}), size)
{
    midi.ensureSize(256);
    processor.setPlayHead(&playHead);
}

RealtimePlayer::~RealtimePlayer()
{
    // Joining first ensures the thread no longer uses the play head when it is detached below.
    stop();
    processor.setPlayHead(nullptr);
}

void RealtimePlayer::start()
{
    running = true;
    thread = std::thread([this] { run(); });
}

void RealtimePlayer::stop()
{
    running = false;
    // Without a started thread, or on a second call, there is nothing to join.
    if (thread.joinable())
        thread.join();
}

double RealtimePlayer::cpuSeconds()
{
    return thread.joinable() ? cpu_clocks::ofThread(thread.native_handle()) : 0.0;
}

void RealtimePlayer::fillBlock(juce::int64 position)
{
    // The processor wrote its output into this same buffer, so the last block must not become
    // input.
    block.clear();
    if (silent)
        return;
    const int length = programme.getNumSamples();
    const int channels = std::min(block.getNumChannels(), programme.getNumChannels());
    int start = static_cast<int>(position % length);
    for (int done = 0; done < blockSize;)
    {
        // Wraps at the programme's end: with 1000 samples, blocks of 512 and position 512, it
        // copies 488, then 24 from the beginning.
        const int n = std::min(blockSize - done, length - start);
        for (int c = 0; c < channels; ++c)
            block.copyFrom(c, done, programme, c, start, n);
        done += n;
        start = 0;
    }
}

void RealtimePlayer::run()
{
    pthread_setname_np(pthread_self(), "audio"); // so profilers tell it from the message thread
    using clock = std::chrono::steady_clock;
    const auto begin = clock::now();
    // Each deadline counts from the start, so sleeping late never accumulates into drift.
    const auto deadline = [&](juce::int64 blocks) {
        const std::chrono::duration<double> offset(static_cast<double>(blocks) * blockSize / sampleRate);
        return begin + std::chrono::duration_cast<clock::duration>(offset);
    };

    for (juce::int64 n = 0; running.load(std::memory_order_relaxed); ++n)
    {
        const juce::int64 position = n * blockSize;
        fillBlock(position);
        playHead.moveTo(position);
        midi.clear();
        processor.processBlock(block, midi);

        const auto due = deadline(n + 1);
        if (clock::now() > due)
            late.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_until(due);
    }
}
