// The renderer's loudness meter on signals whose readings the standards give, and beside libebur128.
#include "LoudnessMeter.h"
#include "support/TestSignals.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace
{
// A 1 kHz sine at `dbfs`, in every channel or in `onlyChannel` alone.
juce::AudioBuffer<float> sine(int channels, double rate, double seconds, double dbfs, int onlyChannel = -1)
{
    auto audio = test_signals::sine(channels, static_cast<int>(rate * seconds), 1000.0, rate,
                                    static_cast<float>(std::pow(10.0, dbfs / 20.0)));
    for (int c = 0; c < channels; ++c)
        if (onlyChannel >= 0 && c != onlyChannel)
            audio.clear(c, 0, audio.getNumSamples());
    return audio;
}

Loudness measure(const juce::AudioBuffer<float>& audio, double rate, int feed, int maxFrames)
{
    LoudnessMeter meter(audio.getNumChannels(), rate, maxFrames);
    for (int start = 0; start < audio.getNumSamples(); start += feed)
        meter.add(audio, start, std::min(feed, audio.getNumSamples() - start));
    return meter.result();
}
} // namespace

TEST(LoudnessMeterTest, ReadsCalibrationSines)
{
    // Fed in blocks the meter takes whole, in blocks it must split, and a frame at a time.
    struct Case
    {
        const char* why;
        int channels;
        double rate, dbfs;
        int onlyChannel;
        int feed, maxFrames;
        double lufs, tolerance;
    };
    const Case cases[] = {
        {"stereo at -23 dBFS in both channels (EBU Tech 3341 case 1)", 2, 48000.0, -23.0, -1, 512, 512, -23.0,
         0.1},
        {"one channel at 0 dBFS, weighted as one channel", 1, 48000.0, 0.0, -1, 512, 512, -3.01, 0.05},
        {"stereo at -23 dBFS, 44.1 kHz, blocks larger than the meter's", 2, 44100.0, -23.0, -1, 4096, 100,
         -23.0, 0.1},
        {"only the left channel at -20 dBFS, a frame at a time", 2, 48000.0, -20.0, 0, 1, 1, -23.01, 0.05},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const auto loudness =
            measure(sine(c.channels, c.rate, 20.0, c.dbfs, c.onlyChannel), c.rate, c.feed, c.maxFrames);
        ASSERT_TRUE(loudness.integrated.has_value());
        EXPECT_NEAR(*loudness.integrated, c.lufs, c.tolerance);
        EXPECT_NEAR(loudness.range, 0.0, 0.1) << "a steady tone";
        ASSERT_TRUE(loudness.samplePeak.has_value());
        EXPECT_NEAR(*loudness.samplePeak, c.dbfs, 0.01);
        ASSERT_TRUE(loudness.truePeak.has_value());
        EXPECT_NEAR(*loudness.truePeak, c.dbfs, 0.1);
        EXPECT_FALSE(loudness.shorterThanABlock);
    }
}

TEST(LoudnessMeterTest, TheRangeSpansAStepInLevel)
{
    // EBU Tech 3342 case 1: 20 s at -20 dBFS, then 20 s at -30 dBFS, reads 10 LU.
    auto audio = sine(2, 48000.0, 40.0, -20.0);
    audio.applyGain(audio.getNumSamples() / 2, audio.getNumSamples() / 2, std::pow(10.0f, -10.0f / 20.0f));
    const auto loudness = measure(audio, 48000.0, 512, 512);
    EXPECT_NEAR(loudness.range, 10.0, 0.1);
}

TEST(LoudnessMeterTest, SilenceAndTooShortASignalHaveNoIntegratedLoudness)
{
    juce::AudioBuffer<float> silence(2, 5 * 48000);
    silence.clear();
    const auto quiet = measure(silence, 48000.0, 512, 512);
    EXPECT_FALSE(quiet.integrated.has_value());
    EXPECT_FALSE(quiet.samplePeak.has_value());
    EXPECT_FALSE(quiet.truePeak.has_value());
    EXPECT_FALSE(quiet.shorterThanABlock);
    EXPECT_EQ(quiet.range, 0.0);

    // Below the absolute gate is silence too, though its peaks are there.
    const auto gated = measure(sine(1, 48000.0, 5.0, -80.0), 48000.0, 512, 512);
    EXPECT_FALSE(gated.integrated.has_value());
    ASSERT_TRUE(gated.samplePeak.has_value());
    EXPECT_NEAR(*gated.samplePeak, -80.0, 0.01);

    const auto brief = measure(sine(1, 48000.0, 0.3, 0.0), 48000.0, 512, 512);
    EXPECT_FALSE(brief.integrated.has_value());
    EXPECT_TRUE(brief.shorterThanABlock);
    ASSERT_TRUE(brief.samplePeak.has_value());
    EXPECT_NEAR(*brief.samplePeak, 0.0, 0.01);
}

// The same measures as libebur128 1.2.6, which the renderer's reports were first made with, on
// signals that work each part of the meter: gating and range (music), the K-weighting's level (a
// tone), peaks between the samples (a quarter-rate sine, a square wave), fed whole, split, and a
// frame at a time.
namespace against_libebur128
{
using Make = juce::AudioBuffer<float> (*)(int channels, double rate);

struct Signal
{
    const char* name;
    Make make;
};

// A sine by its recurrence, from sin(phase) at frame 0.
void addTone(juce::AudioBuffer<float>& audio, int channel, double frequency, double rate, double peak,
             double phase)
{
    const double step = juce::MathConstants<double>::twoPi * frequency / rate,
                 twiceCos = 2.0 * std::cos(step);
    double before = peak * std::sin(phase - step), now = peak * std::sin(phase);
    float* x = audio.getWritePointer(channel);
    for (int n = 0; n < audio.getNumSamples(); ++n)
    {
        x[n] += static_cast<float>(now);
        const double next = twiceCos * now - before;
        before = now;
        now = next;
    }
}

// Tones and filtered noise whose level drifts over 20 dB and swells every second, different in
// each channel: blocks at every level for the gates, and peaks that come and go.
juce::AudioBuffer<float> music(int channels, double rate)
{
    juce::AudioBuffer<float> audio(channels, static_cast<int>(rate * 30.0));
    audio.clear();
    juce::Random random(17);
    for (int c = 0; c < channels; ++c)
    {
        // Most of the energy in the bass, as in most music, where the K-weighting's high pass acts.
        for (const auto& [frequency, peak] : {std::pair{55.0, 0.25},
                                              {110.0, 0.15},
                                              {220.0, 0.1},
                                              {659.3, 0.08},
                                              {1318.5, 0.05},
                                              {3520.0, 0.03},
                                              {9000.0, 0.02}})
            addTone(audio, c, frequency * (1.0 + 0.003 * c), rate, peak, c + frequency);
        float* x = audio.getWritePointer(c);
        float smooth = 0.0f;
        double level = 0.0;
        for (int n = 0; n < audio.getNumSamples(); ++n)
        {
            smooth += 0.3f * (2.0f * random.nextFloat() - 1.0f - smooth);
            if (n % 16 == 0) // in steps too small to hear
            {
                const double t = n / rate;
                level = std::pow(10.0, (std::sin(t / 2.0 + c) - 1.0) / 2.0) *
                        (0.5 + 0.5 * std::fabs(std::sin(juce::MathConstants<double>::pi * t)));
            }
            x[n] = static_cast<float>(level * (x[n] + 0.5f * smooth));
        }
    }
    return audio;
}

juce::AudioBuffer<float> toneAt20(int channels, double rate)
{
    return test_signals::sine(channels, static_cast<int>(rate * 5.0), 1000.0, rate, 0.1f);
}

// Samples at +-0.707 of the wave's crest: the true peak reads some 3 dB over the sample peak.
juce::AudioBuffer<float> quarterRate(int channels, double rate)
{
    juce::AudioBuffer<float> audio(channels, static_cast<int>(rate * 5.0));
    audio.clear();
    for (int c = 0; c < channels; ++c)
        addTone(audio, c, rate / 4.0, rate, 0.5, juce::MathConstants<double>::pi / 4.0);
    return audio;
}

juce::AudioBuffer<float> fullScaleSquare(int channels, double rate)
{
    juce::AudioBuffer<float> audio(channels, static_cast<int>(rate * 5.0));
    for (int n = 0; n < audio.getNumSamples(); ++n)
        for (int c = 0; c < channels; ++c)
            audio.setSample(c, n, std::fmod(n * 1000.0 / rate, 1.0) < 0.5 ? 1.0f : -1.0f);
    return audio;
}

Loudness measureByLibebur128(const juce::AudioBuffer<float>& audio, double rate)
{
    const int channels = audio.getNumChannels();
    ebur128_state* state = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                                        EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames;
    for (int start = 0; start < audio.getNumSamples(); start += 4096)
    {
        const int n = std::min(4096, audio.getNumSamples() - start);
        frames.resize(static_cast<size_t>(n * channels));
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                frames[static_cast<size_t>(i * channels + c)] = audio.getSample(c, start + i);
        ebur128_add_frames_float(state, frames.data(), static_cast<size_t>(n));
    }
    Loudness loudness;
    if (double lufs; ebur128_loudness_global(state, &lufs) == EBUR128_SUCCESS && std::isfinite(lufs))
        loudness.integrated = lufs;
    ebur128_loudness_range(state, &loudness.range);
    double samplePeak = 0.0, truePeak = 0.0;
    for (unsigned c = 0; c < static_cast<unsigned>(channels); ++c)
    {
        double peak = 0.0;
        ebur128_sample_peak(state, c, &peak);
        samplePeak = std::max(samplePeak, peak);
        ebur128_true_peak(state, c, &peak);
        truePeak = std::max(truePeak, peak);
    }
    ebur128_destroy(&state);
    if (samplePeak > 0.0)
        loudness.samplePeak = 20.0 * std::log10(samplePeak);
    if (truePeak > 0.0)
        loudness.truePeak = 20.0 * std::log10(truePeak);
    return loudness;
}

struct Tolerance
{
    double integrated, range, truePeak; // LU, LU, dB; the sample peak is exact
};

void expectSame(const Loudness& actual, const Loudness& expected, const Tolerance& within)
{
    ASSERT_EQ(actual.integrated.has_value(), expected.integrated.has_value());
    if (expected.integrated)
    {
        EXPECT_NEAR(*actual.integrated, *expected.integrated, within.integrated);
    }
    EXPECT_NEAR(actual.range, expected.range, within.range);
    EXPECT_EQ(actual.samplePeak, expected.samplePeak);
    ASSERT_EQ(actual.truePeak.has_value(), expected.truePeak.has_value());
    if (expected.truePeak)
    {
        EXPECT_NEAR(*actual.truePeak, *expected.truePeak, within.truePeak);
    }
}
} // namespace against_libebur128

TEST(LoudnessMeterTest, MeasuresAsLibebur128Does)
{
    using namespace against_libebur128;
    const Signal musicLike{"music", music}, tone{"1 kHz at -20 dBFS", toneAt20},
        betweenSamples{"quarter-rate sine at 45 degrees", quarterRate},
        square{"1 kHz square at 0 dBFS", fullScaleSquare};
    const Tolerance close{0.01, 0.05, 0.01};
    struct Case
    {
        Signal signal;
        double rate;
        int channels;
        int feed, maxFrames; // frames per add(); a feed over maxFrames is split by the meter
        Tolerance within;
    };
    const Case cases[] = {
        {musicLike, 48000.0, 2, 512, 512, close},
        {musicLike, 48000.0, 1, 1, 1, close},
        {musicLike, 44100.0, 2, 4096, 4096, close},
        {musicLike, 96000.0, 2, 10000, 512, close},
        {musicLike, 44100.0, 5, 4096, 4096, close}, // L R C Ls Rs, the surrounds weighed 1.41
        {tone, 48000.0, 1, 512, 512, close},
        {tone, 44100.0, 2, 1, 1, close},
        {tone, 96000.0, 2, 10000, 4096, close},
        {betweenSamples, 48000.0, 2, 512, 512, close},
        {betweenSamples, 44100.0, 1, 10000, 512, close},
        {betweenSamples, 96000.0, 1, 1, 1, close},
        {square, 48000.0, 2, 4096, 4096, close},
        {square, 44100.0, 1, 1, 1, close},
        {square, 96000.0, 2, 10000, 512, close},
    };
    // Each signal is made and measured by libebur128 once, whatever the feeds.
    std::map<std::tuple<std::string, double, int>, std::pair<juce::AudioBuffer<float>, Loudness>> signals;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.signal.name) + ", " + juce::String(c.rate) + " Hz, " +
                     juce::String(c.channels) + " channels, " + juce::String(c.feed) +
                     " frames at a time into a meter of " + juce::String(c.maxFrames));
        auto [known, fresh] = signals.try_emplace({c.signal.name, c.rate, c.channels});
        if (fresh)
        {
            known->second.first = c.signal.make(c.channels, c.rate);
            known->second.second = measureByLibebur128(known->second.first, c.rate);
        }
        const auto& [audio, expected] = known->second;
        expectSame(measure(audio, c.rate, c.feed, c.maxFrames), expected, c.within);
    }
}

TEST(LoudnessMeterTest, ATruePeakBetweenSamplesCountsWhereverItFalls)
{
    // Two full-scale samples side by side peak some 2 dB over full scale halfway between them, in
    // an output that comes a few frames after the second: it counts wherever the frames that
    // make it fall among the runs the meter takes, and not at all if the signal ends first.
    using namespace against_libebur128;
    const double rate = 48000.0;
    for (int at = 4800 - 70; at < 4800 + 70; ++at)
        for (const int after : {0, 1, 2, 3, 4, 5, 6, 7, 4800})
        {
            SCOPED_TRACE("the pair at frame " + juce::String(at) + ", " + juce::String(after) +
                         " frames from the end");
            juce::AudioBuffer<float> audio(2, at + 2 + after);
            audio.clear();
            audio.setSample(1, at, 1.0f);
            audio.setSample(1, at + 1, 1.0f);
            expectSame(measure(audio, rate, 512, 512), measureByLibebur128(audio, rate), {0.01, 0.05, 0.01});
        }
}
