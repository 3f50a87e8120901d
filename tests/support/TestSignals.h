#pragma once

// Test signals and comparisons on the framework's audio buffers, shared by the tests and the
// conformance tool (tools/validate).
#include "SameBits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace test_signals
{
// White noise in [-peak, peak), the same for the same seed, independent per channel.
inline juce::AudioBuffer<float> noise(int channels, int length, float peak, juce::int64 seed)
{
    juce::AudioBuffer<float> audio(channels, length);
    juce::Random random(seed);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
            audio.setSample(c, n, peak * (2.0f * random.nextFloat() - 1.0f));
    return audio;
}

// A sine of `frequency` at `peak`, the same in every channel.
inline juce::AudioBuffer<float> sine(int channels, int length, double frequency, double rate, float peak)
{
    juce::AudioBuffer<float> audio(channels, length);
    for (int n = 0; n < length; ++n)
    {
        const auto value =
            peak * static_cast<float>(std::sin(juce::MathConstants<double>::twoPi * frequency * n / rate));
        for (int c = 0; c < channels; ++c)
            audio.setSample(c, n, value);
    }
    return audio;
}

// Where two buffers first differ in their bits: {channel, sample}; {-1, -1} when they are the same,
// {-2, -2} when their shapes differ.
struct Difference
{
    int channel = -1, sample = -1;
    bool none() const { return channel == -1; }
};

inline Difference firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return {-2, -2};
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (!::sameBits(a.getReadPointer(c), b.getReadPointer(c), static_cast<std::size_t>(a.getNumSamples())))
            for (int n = 0; n < a.getNumSamples(); ++n)
                if (!::sameBits(a.getSample(c, n), b.getSample(c, n)))
                    return {c, n};
    return {};
}

inline bool sameBits(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return firstDifference(a, b).none();
}
} // namespace test_signals
