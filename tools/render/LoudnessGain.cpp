/*
 * Works out one gain in decibels from finished loudness measurements, then copies a rendered file
 * through a gain. matchGain() and targetGain() only do arithmetic, and hand back a reason in place
 * of a gain when a side has no integrated loudness. copyWithGain() takes a linear factor, so its
 * caller converts the decibels in between.
 */
#include "LoudnessGain.h"

#include "Interruption.h"
#include "files/OutputFormat.h"

#include <cmath>

namespace
{
juce::String unmeasurable(const char* which, const Loudness& loudness)
{
    return juce::String("the ") + which +
           (loudness.shorterThanABlock ? " is too short to measure (under 0.4 s)" : " is silence");
}
} // namespace

LoudnessGain matchGain(const Loudness& input, const Loudness& output)
{
    if (!input.integrated)
        return {std::nullopt, unmeasurable("input", input)};
    if (!output.integrated)
        return {std::nullopt, unmeasurable("output", output)};
    return {*input.integrated - *output.integrated, {}};
}

LoudnessGain targetGain(const Loudness& output, double target, double ceiling, std::optional<int> integerBits)
{
    if (!output.integrated)
        return {std::nullopt, unmeasurable("output", output)};
    LoudnessGain gain{target - *output.integrated, {}};
    if (integerBits)
    {
        // A full-scale sample plus one step of dither must still fit: two steps below full scale.
        const double steps = std::ldexp(1.0, *integerBits - 1);
        // For 16 bits, steps is 32768 and the limit 20 * log10(32766 / 32768), about -0.0005 dB,
        // so it only matters for a ceiling at about 0 dBTP or above.
        ceiling = std::min(ceiling, 20.0 * std::log10((steps - 2.0) / steps));
    }
    // A missing peak counts as -1000 dB, so that it does not win over the other one.
    const auto peak = std::max(output.truePeak.value_or(-1000.0), output.samplePeak.value_or(-1000.0));
    if (peak + *gain.decibels > ceiling)
    {
        // A render at -20 LUFS with a peak of -3 dBTP needs +6 dB for a target of -14; a ceiling
        // of -1 cuts that to +2 dB.
        gain.decibels = ceiling - peak;
        gain.ceilingHeld = true;
    }
    return gain;
}

StreamResult copyWithGain(juce::AudioFormatReader& from, OutputFile& to, float gain, LoudnessMeter* meter,
                          std::atomic<juce::int64>& copied)
{
    const int channels = static_cast<int>(from.numChannels);
    juce::AudioBuffer<float> block(channels, copyBlockFrames);
    for (juce::int64 start = 0; start < from.lengthInSamples; start += copyBlockFrames)
    {
        if (interruption::requested())
            return StreamResult::interrupted;
        const int n = static_cast<int>(std::min<juce::int64>(copyBlockFrames, from.lengthInSamples - start));
        if (!from.read(&block, 0, n, start, true, true))
            return StreamResult::readFailed;
        block.applyGain(0, n, gain);
        if (!to.write(block, 0, n))
            return StreamResult::writeFailed;
        if (meter != nullptr)
            meter->add(block, 0, n);
        // Stored once the block is written; relaxed is enough, as the count publishes no other
        // data.
        copied.store(start + n, std::memory_order_relaxed);
    }
    return StreamResult::done;
}
