#pragma once

#include "support/TestSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>

// Signals, block-wise processing and sample inspection shared by the checks.
namespace validate
{
using test_signals::noise;
using test_signals::sine;
using test_signals::sameBits;

// A sample a host can rely on: exactly zero or a normal float (no denormal, no infinity, no NaN).
inline bool isClean(float x)
{
    const auto kind = std::fpclassify(x);
    return kind == FP_ZERO || kind == FP_NORMAL;
}

struct SampleScan
{
    int nonFinite = 0, denormal = 0;
    int firstBad = -1; // sample index
    float peak = 0.0f;

    bool clean() const { return nonFinite == 0 && denormal == 0; }
    juce::String describe() const;
};

SampleScan scan(const juce::AudioBuffer<float>& audio, int start = 0, int length = -1);
float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Runs `audio` through the processor in place, in blocks whose sizes `nextBlock` gives, each
// block handed over as a buffer referring to the audio (as a host hands over its own buffers).
void processInBlocks(juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio,
                     const std::function<int()>& nextBlock);
void processInBlocks(juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize);

// Releases and prepares, so the plug-in really starts over (a host skips a prepare with the same
// settings while active); with `settle` the message loop runs so a new latency arrives. Returns the
// reported latency.
int prepare(juce::AudioProcessor& processor, double rate, int blockSize, bool settle = false);
} // namespace validate
