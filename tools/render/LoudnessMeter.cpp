#include "LoudnessMeter.h"

#include <cmath>
#include <new>

namespace
{
constexpr int modes = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK | EBUR128_MODE_TRUE_PEAK;

std::optional<double> decibels(double gain)
{
    return gain > 0.0 ? std::optional<double>(20.0 * std::log10(gain)) : std::nullopt;
}
} // namespace

LoudnessMeter::LoudnessMeter(int channelCount, double rate, int maxFrames)
    : state(ebur128_init(static_cast<unsigned>(channelCount), static_cast<unsigned long>(rate), modes)),
      channels(channelCount), sampleRate(rate),
      interleaved(static_cast<size_t>(channelCount) * static_cast<size_t>(std::max(1, maxFrames)))
{
    if (state == nullptr)
        throw std::bad_alloc();
}

LoudnessMeter::~LoudnessMeter()
{
    ebur128_destroy(&state);
}

void LoudnessMeter::add(const juce::AudioBuffer<float>& audio, int start, int length)
{
    const int capacity = static_cast<int>(interleaved.size()) / channels;
    for (int done = 0; done < length;)
    {
        const int n = std::min(capacity, length - done);
        for (int c = 0; c < channels; ++c)
        {
            const float* from = audio.getReadPointer(c, start + done);
            for (int i = 0; i < n; ++i)
                interleaved[static_cast<size_t>(i * channels + c)] = from[i];
        }
        // The library's history grows by a node per 100 ms; running out of memory there is
        // running out of memory.
        if (ebur128_add_frames_float(state, interleaved.data(), static_cast<size_t>(n)) != EBUR128_SUCCESS)
            throw std::bad_alloc();
        done += n;
    }
    frames += length;
}

Loudness LoudnessMeter::result() const
{
    Loudness loudness;
    if (double lufs; ebur128_loudness_global(state, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        loudness.integrated = lufs;
    if (double lu; ebur128_loudness_range(state, &lu) == EBUR128_SUCCESS && std::isfinite(lu))
        loudness.range = lu;

    double samplePeak = 0.0, truePeak = 0.0;
    for (unsigned c = 0; c < static_cast<unsigned>(channels); ++c)
    {
        double peak = 0.0;
        if (ebur128_sample_peak(state, c, &peak) == EBUR128_SUCCESS)
            samplePeak = std::max(samplePeak, peak);
        if (ebur128_true_peak(state, c, &peak) == EBUR128_SUCCESS)
            truePeak = std::max(truePeak, peak);
    }
    loudness.samplePeak = decibels(samplePeak);
    loudness.truePeak = decibels(truePeak);
    loudness.shorterThanABlock = static_cast<double>(frames) < 0.4 * sampleRate;
    return loudness;
}
