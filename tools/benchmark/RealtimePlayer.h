#pragma once

#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

// Plays a programme through a prepared processor on its own thread, one block every block's worth
// of wall time, looping, as a DAW's audio callback would; or silence with the transport stopped.
// Everything the thread touches is allocated before it starts.
class RealtimePlayer
{
public:
    RealtimePlayer(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& programme, bool silent,
                   double sampleRate, int blockSize);
    ~RealtimePlayer();

    void start();
    void stop();

    double cpuSeconds(); // the audio thread's, read from any thread while it runs
    int lateBlocks() const { return late.load(std::memory_order_relaxed); }

private:
    void run();
    void fillBlock(juce::int64 position);

    juce::AudioProcessor& processor;
    const juce::AudioBuffer<float>& programme;
    const bool silent;
    const double sampleRate;
    const int blockSize;
    TransportPlayHead playHead;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    std::atomic<bool> running{false};
    std::atomic<int> late{0};
    std::thread thread;
};
