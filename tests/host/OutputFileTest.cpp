// The renderer's integer outputs: what the dither adds, and what it keeps.
#include "files/AudioCodecs.h"
#include "files/OutputFormat.h"
#include "support/ScratchFolder.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <numeric>

namespace
{
// Every file is written at this rate, and toneLevel() and the tone's band index are worked out
// from it. A signal made at another rate would be looked for at the wrong frequency.
constexpr double rate = 48000.0;

// `audio` written as `format` and read back, as the file holds it.
juce::AudioBuffer<float> throughFile(const juce::AudioBuffer<float>& audio, const char* format,
                                     std::optional<std::uint64_t> seed, const juce::File& file)
{
    // `format` has to be a name findOutputFormat() knows, because the result is dereferenced here.
    auto output = OutputFile::open(file, *findOutputFormat(format), rate, audio.getNumChannels(), seed);
    EXPECT_NE(output, nullptr);
    if (output == nullptr)
        return {};
    // write() changes the buffer it is given, so it gets a copy: the tests pass the same silence
    // or tone through several files.
    auto copy = audio;
    EXPECT_TRUE(output->write(copy, 0, copy.getNumSamples()));
    EXPECT_TRUE(output->close());

    juce::AudioFormatManager formats;
    audio_codecs::registerReaders(formats);
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    EXPECT_NE(reader, nullptr);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> read(static_cast<int>(reader->numChannels),
                                  static_cast<int>(reader->lengthInSamples));
    reader->read(&read, 0, read.getNumSamples(), 0, true, true);
    // An exact comparison can hold because a 16- or 24-bit sample fits a float's 24-bit
    // significand without rounding. Only the first channel is compared.
    EXPECT_TRUE(std::equal(copy.getReadPointer(0), copy.getReadPointer(0) + copy.getNumSamples(),
                           read.getReadPointer(0)))
        << "what write() leaves in the buffer is what the file holds";
    return read;
}

double rms(const juce::AudioBuffer<float>& audio, int channel)
{
    return static_cast<double>(audio.getRMSLevel(channel, 0, audio.getNumSamples()));
}

// Power in `bands` equal bands from 0 to half the rate, averaged over blocks of 1024.
std::vector<double> bandPowers(const juce::AudioBuffer<float>& audio, int channel, int bands)
{
    constexpr int order = 10, size = 1 << order;
    juce::dsp::FFT fft(order);
    std::vector<double> power(static_cast<size_t>(bands), 0.0);
    // The transform works in place and needs room for twice its size; the samples fill only the
    // first half.
    std::vector<float> frame(2 * size);
    for (int start = 0; start + size <= audio.getNumSamples(); start += size)
    {
        // The frame still holds the last block's spectrum, which has to go before the next samples
        // are copied in.
        std::fill(frame.begin(), frame.end(), 0.0f);
        std::copy_n(audio.getReadPointer(channel, start), size, frame.begin());
        fft.performFrequencyOnlyForwardTransform(frame.data());
        // Bin 0, the constant offset, is left out. With 8 bands, bins 1 to 63 go to band 0 and 64
        // to 127 to band 1, so band 0 is one bin short, about 0.07 dB. With 512 bands each bin has
        // its own and band 0 stays zero.
        for (int bin = 1; bin < size / 2; ++bin)
            power[static_cast<size_t>(bin * bands / (size / 2))] +=
                frame[static_cast<size_t>(bin)] * frame[static_cast<size_t>(bin)];
    }
    // These are sums over the blocks, not divided by their number. The callers only compare bands
    // of one result, where the scale cancels.
    return power;
}

// The level of a sine of `frequency` in `audio`, by correlation with it: in dBFS of its peak.
double toneLevel(const juce::AudioBuffer<float>& audio, double frequency)
{
    double in = 0.0, quadrature = 0.0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * i / rate;
        in += audio.getSample(0, i) * std::sin(phase);
        quadrature += audio.getSample(0, i) * std::cos(phase);
    }
    // A sine of peak A gives sums of A*N/2 times the cosine and sine of its phase, so the
    // hypotenuse times 2/N is A whatever the phase.
    const double amplitude = 2.0 * std::hypot(in, quadrature) / audio.getNumSamples();
    // Pure silence has no logarithm, so it reads as -400, below any level the tests compare with.
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -400.0;
}

struct OutputFileTest : testing::Test
{
    // Declared before `folder`, which is initialised from it.
    ScratchFolder scratch;
    const juce::File folder = scratch.folder;
};
} // namespace

TEST_F(OutputFileTest, DitherOnSilenceIsFlatIndependentTriangularNoise)
{
    // TPDF dither before rounding leaves an error of 1/4 LSB squared: half an LSB RMS.
    juce::AudioBuffer<float> silence(2, 1 << 18);
    silence.clear();
    for (const auto& [format, bits] : {std::pair{"wav16", 16}, std::pair{"flac24", 24}})
    {
        SCOPED_TRACE(format);
        const auto noise =
            throughFile(silence, format, 7u,
                        folder.getChildFile(juce::String(format) + findOutputFormat(format)->extension));
        // Full scale runs from -1 to 1 over 2^bits steps, so a 16-bit step is 2^-15, or 1/32768.
        const double lsb = std::ldexp(1.0, 1 - bits);
        for (int c = 0; c < 2; ++c)
        {
            // On silence the triangular noise rounds to one step up or down an eighth of the time
            // each, and to zero otherwise: a mean square of 1/8 + 1/8 = 1/4.
            EXPECT_NEAR(rms(noise, c) / lsb, 0.5, 0.01);
            const auto range = noise.findMinMax(c, 0, noise.getNumSamples());
            EXPECT_EQ(range.getStart(), -lsb) << "at most one step either way";
            EXPECT_EQ(range.getEnd(), lsb);

            // 256 blocks of about 64 bins go into each band, so chance moves a band by some 0.03
            // dB, well inside the 0.5 allowed.
            const auto powers = bandPowers(noise, c, 8);
            const double mean = std::accumulate(powers.begin(), powers.end(), 0.0) / 8.0;
            for (double power : powers)
                EXPECT_NEAR(10.0 * std::log10(power / mean), 0.0, 0.5) << "white";
        }
        double correlation = 0.0;
        for (int i = 0; i < noise.getNumSamples(); ++i)
            correlation += noise.getSample(0, i) * noise.getSample(1, i);
        // Dividing by both RMS levels makes this a coefficient from -1 to 1. For independent noise
        // over 2^18 samples it scatters by about 1/512, a tenth of the limit.
        correlation /= noise.getNumSamples() * rms(noise, 0) * rms(noise, 1);
        EXPECT_LT(std::abs(correlation), 0.02) << "the channels' dither is independent";
    }

    const auto file = [&](const char* name) { return folder.getChildFile(name); };
    const auto once = throughFile(silence, "wav16", 7u, file("a.wav"));
    const auto again = throughFile(silence, "wav16", 7u, file("b.wav"));
    const auto otherSeed = throughFile(silence, "wav16", 8u, file("c.wav"));
    // The second channel is compared, so the seed has to fix more than the first channel's dither.
    EXPECT_TRUE(std::equal(once.getReadPointer(1), once.getReadPointer(1) + once.getNumSamples(),
                           again.getReadPointer(1)))
        << "a seed repeats its dither exactly";
    EXPECT_FALSE(std::equal(once.getReadPointer(1), once.getReadPointer(1) + once.getNumSamples(),
                            otherSeed.getReadPointer(1)));
    EXPECT_NE(OutputFile::seedFor(file("song - A.wav")), OutputFile::seedFor(file("song - B.wav")));
    EXPECT_EQ(OutputFile::seedFor(file("song - A.wav")),
              OutputFile::seedFor(folder.getChildFile("x/song - A.wav")))
        << "the seed comes from the output's name";
}

TEST_F(OutputFileTest, ALowToneSurvivesSixteenBitsWithDitherAndIsLostWithout)
{
    // A third of an LSB at 16 bits: rounding alone turns it to silence.
    constexpr double level = -100.0, frequency = 1000.0;
    // The peak is 0.00001 of full scale, and times 32768 that is 0.33 of a step, under the half
    // step from which rounding gives anything but zero.
    const auto tone =
        test_signals::sine(1, 1 << 18, frequency, rate, static_cast<float>(std::pow(10.0, level / 20.0)));

    const auto dithered = throughFile(tone, "wav16", 1u, folder.getChildFile("dithered.wav"));
    const auto rounded = throughFile(tone, "wav16", std::nullopt, folder.getChildFile("rounded.wav"));
    EXPECT_NEAR(toneLevel(dithered, frequency), level, 0.5) << "the tone keeps its level under the noise";
    EXPECT_LT(toneLevel(rounded, frequency), level - 40.0) << "without dither it is gone";

    // In the spectrum: the tone's band stands above the dither's floor.
    const auto powers = bandPowers(dithered, 0, 512);
    // 1000 / 24000 * 512 is 21.3, so band 21. With 512 bands a band is one bin, 46.875 Hz wide.
    const auto toneBand = static_cast<size_t>(frequency / (rate / 2.0) * 512.0);
    // Twenty bands up, the tone's leakage is small against the dither, so this reads the noise
    // alone.
    const double floor = powers[toneBand + 20];
    EXPECT_GT(10.0 * std::log10(powers[toneBand] / floor), 10.0);
}

TEST_F(OutputFileTest, IntegerFormatsCountTheSamplesTheyClip)
{
    juce::AudioBuffer<float> audio(1, 4);
    for (int i = 0; i < 4; ++i)
        audio.setSample(0, i, std::array{0.5f, 1.0f, -1.0f, -1.5f}[static_cast<size_t>(i)]);
    // Without a seed no dither is added, so the stored values and the clip count are exact.
    auto output =
        OutputFile::open(folder.getChildFile("x.wav"), *findOutputFormat("wav16"), rate, 1, std::nullopt);
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->write(audio, 0, 4));
    EXPECT_EQ(output->clipped(), 2) << "+1.0 is one step above the largest 16-bit value; -1.0 fits";
    // The buffer holds what was stored: +1.0 comes back as the largest 16-bit value, and -1.5 as
    // -1.0.
    EXPECT_EQ(audio.getSample(0, 1), 32767.0f / 32768.0f);
    EXPECT_EQ(audio.getSample(0, 3), -1.0f);
}
