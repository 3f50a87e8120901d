/*
 * Brings a render to the loudness of its input in two steps: matchGain() subtracts the integrated
 * values, and copyWithGain() streams the file through a linear factor. The caller turns the
 * decibels into that factor in between. Trouble comes back in the return value, as a reason or a
 * StreamResult.
 */
#include "LoudnessMatch.h"

namespace
{
juce::String unmeasurable(const char* which, const Loudness& loudness)
{
    return juce::String("the ") + which +
           (loudness.shorterThanABlock ? " is too short to measure (under 0.4 s)" : " is silence");
}
} // namespace

MatchGain matchGain(const Loudness& input, const Loudness& output)
{
    if (!input.integrated)
        return {std::nullopt, unmeasurable("input", input)};
    if (!output.integrated)
        return {std::nullopt, unmeasurable("output", output)};
    // An input at -14 LUFS and a render at -17 give +3 dB.
    return {*input.integrated - *output.integrated, {}};
}

StreamResult copyWithGain(juce::AudioFormatReader& from, juce::AudioFormatWriter& to, float gain,
                          LoudnessMeter* meter, std::atomic<juce::int64>& copied)
{
    const int channels = static_cast<int>(from.numChannels);
    juce::AudioBuffer<float> block(channels, copyBlockFrames);
    for (juce::int64 start = 0; start < from.lengthInSamples; start += copyBlockFrames)
    {
        // The last block may be shorter: 20000 frames go as 8192, 8192 and 3616.
        const int n = static_cast<int>(std::min<juce::int64>(copyBlockFrames, from.lengthInSamples - start));
        if (!from.read(&block, 0, n, start, true, true))
            return StreamResult::readFailed;
        block.applyGain(0, n, gain);
        if (!to.writeFromAudioSampleBuffer(block, 0, n))
            return StreamResult::writeFailed;
        if (meter != nullptr)
            meter->add(block, 0, n);
        copied.store(start + n, std::memory_order_relaxed);
    }
    return StreamResult::done;
}
