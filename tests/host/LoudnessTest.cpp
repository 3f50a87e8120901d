// The renderer's loudness meter on signals whose readings the standards give.
#include "LoudnessMeter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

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
