/*
 * Feeds blocks of audio to a loudness engine and gathers its findings into one Loudness value.
 * add() passes channel pointers on and counts frames; result() reads the engine's figures and
 * turns linear peaks into decibels. The frame count only serves to tell a signal that was too
 * short from a silent one.
 */
#include "LoudnessMeter.h"

#include "meter/LoudnessEngine.h"

#include <cmath>

namespace
{
// Zero has no logarithm, so it gives none; 0.5 gives about -6.02.
std::optional<double> decibels(double gain)
{
    return gain > 0.0 ? std::optional<double>(20.0 * std::log10(gain)) : std::nullopt;
}
} // namespace

LoudnessMeter::LoudnessMeter(int channelCount, double rate, int maxFrames)
    : engine(
          std::make_unique<meter::LoudnessEngine>(channelCount, static_cast<unsigned long>(rate), maxFrames)),
      sampleRate(rate), channels(static_cast<size_t>(channelCount))
{
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const juce::AudioBuffer<float>& audio, int start, int length)
{
    if (length <= 0)
        return;
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c] = audio.getReadPointer(static_cast<int>(c), start);
    engine->add(channels.data(), length);
    frames += length;
}

Loudness LoudnessMeter::result() const
{
    Loudness loudness;
    loudness.integrated = engine->integrated();
    loudness.range = engine->range();
    loudness.samplePeak = decibels(engine->samplePeak());
    loudness.truePeak = decibels(engine->truePeak());
    // At 48000 Hz this holds below 19200 frames.
    loudness.shorterThanABlock = static_cast<double>(frames) < 0.4 * sampleRate;
    return loudness;
}
