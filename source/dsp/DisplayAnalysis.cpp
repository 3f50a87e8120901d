/*
 * Turns each chunk of input into atomics in an AnalysisFeed for a display to read. prepare sets
 * the decimation step and filter coefficients for a rate and must come before analyse, which runs
 * the scope, band, clip and transport passes in turn. Scope position and filter states live in the
 * object between chunks, so a signal split into chunks is treated as one continuous stream. The
 * pass ends by raising the update count, after the other values are stored.
 */
#include "DisplayAnalysis.h"

#include "Decibels.h"
#include "InputCleaning.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float butterworthQ1 = 0.5411961f; // the two sections of a fourth-order Butterworth
constexpr float butterworthQ2 = 1.306563f;
constexpr float lowBandCorner = 180.0f;
constexpr float midBandCentre = 1700.0f;
constexpr float midBandQ = 1.1f;
constexpr float scopeLimit = 2.0f;
// A fraction just below 1 can round up to 1 in single precision; the phase stays below 1.
constexpr float beatPhaseBelowOne = 0.99999994f;

// The running scope count wraps around instead of overflowing.
int wrappingIncrement(int count) noexcept
{
    // Unsigned addition wraps by definition, where signed overflow would be undefined; the count
    // passes from the largest int to the smallest.
    return static_cast<int>(static_cast<unsigned>(count) + 1u);
}

} // namespace

void DisplayAnalysis::prepare(double sampleRate) noexcept
{
    // 48000 Hz gives 4.8, rounded to every 5th sample; the floor of 1 keeps the scope loop
    // advancing at very low rates.
    scopeStride = std::max(1, juce::roundToInt(sampleRate / scopeRatePerSecond));
    scopePhase = 0;
    // Keeps the corner below half the sample rate, where the filter design's tangent breaks down:
    // 8000 Hz gives 3200, and from 10000 Hz up it is 4000.
    highBandCorner = static_cast<float>(std::min(0.4 * sampleRate, 4000.0));
    for (auto& filters : analysisFilters)
    {
        filters.high1.coefficients = biquad_design::highPass(sampleRate, highBandCorner, butterworthQ1);
        filters.high2.coefficients = biquad_design::highPass(sampleRate, highBandCorner, butterworthQ2);
        filters.low1.coefficients = biquad_design::lowPass(sampleRate, lowBandCorner, butterworthQ1);
        filters.low2.coefficients = biquad_design::lowPass(sampleRate, lowBandCorner, butterworthQ2);
        filters.mid.coefficients = biquad_design::bandPass(sampleRate, midBandCentre, midBandQ);
        for (auto* filter : {&filters.high1, &filters.high2, &filters.low1, &filters.low2, &filters.mid})
            filter->reset();
    }
}

void DisplayAnalysis::analyse(const float* const* channels, int numChannels, int numSamples,
                              const float* inputGainDb, juce::AudioPlayHead* playHead,
                              AnalysisFeed& feed) noexcept
{
    // An empty chunk publishes nothing and leaves the update count alone; the passes below rely on
    // this for channels[0] and for a non-zero divisor.
    if (numSamples <= 0 || numChannels <= 0)
        return;

    // Mono input is passed as both channels.
    analyseScope(channels[0], channels[numChannels > 1 ? 1 : 0], numSamples, feed);
    analyseBands(channels, numChannels, numSamples, feed);

    if (inputGainDb != nullptr)
    {
        // Looks at every channel and raw sample, not the decimated or clamped ones. The flag is
        // only ever set here, so it stays up until something else clears it.
        float largest = 0.0f;
        for (int k = 0; k < numChannels; ++k)
            for (int i = 0; i < numSamples; ++i)
                largest = std::max(largest, std::abs(channels[k][i]));
        // An infinite sample counts as a clip; NaN never compares and so never does.
        if (largest * decibelsToGain(*inputGainDb) >= 1.0f)
            feed.inputClip.store(true, std::memory_order_relaxed);
    }

    analyseTransport(playHead, feed);

    feed.scopeCount.store(scopeWriteCount, std::memory_order_relaxed);
    feed.updateCount.fetch_add(1, std::memory_order_seq_cst);
}

void DisplayAnalysis::analyseScope(const float* a, const float* b, int numSamples,
                                   AnalysisFeed& feed) noexcept
{
    int taken = 0;
    float largest = 0.0f, sumOfSquares = 0.0f;
    int i = scopePhase;
    for (; i < numSamples; i += scopeStride)
    {
        // The louder channel's signed sample; ties go to the first channel.
        float v = std::abs(a[i]) >= std::abs(b[i]) ? a[i] : b[i];
        v = std::isfinite(v) ? std::clamp(v, -scopeLimit, scopeLimit) : 0.0f;
        // The unsigned cast keeps the index valid once the count turns negative, and as 256
        // divides 2^32 the ring continues without a jump across the wrap.
        const auto index =
            static_cast<unsigned>(scopeWriteCount) % static_cast<unsigned>(AnalysisFeed::scopeSize);
        feed.scope[index].store(v, std::memory_order_relaxed);
        scopeWriteCount = wrappingIncrement(scopeWriteCount);
        largest = std::max(largest, std::abs(v));
        sumOfSquares += v * v;
        ++taken;
    }
    // With a stride of 5 and 64 samples from phase 0, the last one taken is 60, i ends at 65 and
    // the next chunk starts at 1. A chunk shorter than the phase takes none and leaves the level
    // as it was.
    scopePhase = i - numSamples; // the decimation grid runs on into the next chunk

    if (taken > 0)
        feed.level.store(0.7f * std::sqrt(sumOfSquares / static_cast<float>(taken)) + 0.3f * largest,
                         std::memory_order_relaxed);
}

void DisplayAnalysis::analyseBands(const float* const* channels, int numChannels, int numSamples,
                                   AnalysisFeed& feed) noexcept
{
    const int bandChannels = std::min(numChannels, maxChannels);
    float high = 0.0f, low = 0.0f, mid = 0.0f;
    for (int k = 0; k < bandChannels; ++k)
    {
        auto& f = analysisFilters[static_cast<size_t>(k)];
        for (int i = 0; i < numSamples; ++i)
        {
            // The filters are recursive, so a single NaN or infinity would stay in their states.
            const float s = input_cleaning::clean(channels[k][i]);
            const float h = f.high2.processSample(f.high1.processSample(s));
            const float l = f.low2.processSample(f.low1.processSample(s));
            const float m = f.mid.processSample(s);
            high += h * h;
            low += l * l;
            mid += m * m;
        }
    }
    // Mean square over channels and samples together, so stereo doesn't read higher than mono.
    const float w = 1.0f / static_cast<float>(bandChannels * numSamples);
    feed.highRms.store(std::sqrt(w * high), std::memory_order_relaxed);
    feed.lowRms.store(std::sqrt(w * low), std::memory_order_relaxed);
    feed.midRms.store(std::sqrt(w * mid), std::memory_order_relaxed);
}

void DisplayAnalysis::analyseTransport(juce::AudioPlayHead* playHead, AnalysisFeed& feed) noexcept
{
    // These stand for no tempo and no running beat, and are published even without a play head,
    // replacing old values.
    float tempo = 0.0f, phase = -1.0f;
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
        {
            if (const auto bpm = position->getBpm(); bpm && std::isfinite(*bpm) && *bpm > 0.0)
                tempo = static_cast<float>(*bpm);
            // Taking the floor keeps positions before zero in range: -0.25 gives 0.75.
            if (const auto ppq = position->getPpqPosition();
                position->getIsPlaying() && ppq && std::isfinite(*ppq))
                phase = std::min(static_cast<float>(*ppq - std::floor(*ppq)), beatPhaseBelowOne);
        }
    feed.tempoBpm.store(tempo, std::memory_order_relaxed);
    feed.beatPhase.store(phase, std::memory_order_relaxed);
}
