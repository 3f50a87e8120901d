// Our 4x oversampler against the framework's, with the settings the chain uses: the same bits out
// of both, for any block sizes, one or two channels, signals loud, quiet and tiny (the framework
// snaps tiny filter states to zero at the end of every call), and with processing between the
// two directions.
#include "dsp/Oversampler.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cstring>
#include <random>

namespace
{
using Framework = juce::dsp::Oversampling<float>;

std::unique_ptr<Framework> frameworkOversampler(int channels, int maxBlock)
{
    auto o = std::make_unique<Framework>(static_cast<size_t>(channels), 2, Framework::filterHalfBandPolyphaseIIR, true, true);
    o->initProcessing(static_cast<size_t>(maxBlock));
    return o;
}

// What a section might do between up and down: anything that depends on the samples.
float shape(float x)
{
    return x + 0.3f * x * x - 0.1f * x * std::abs(x);
}

struct Case
{
    const char* name;
    int channels;
    int maxBlock;
    bool randomBlocks; // sizes 1..maxBlock, else always maxBlock
    bool sometimesOneChannel; // blocks that carry only the first of the prepared channels
    float level;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The framework's oversampler logs an assertion for every block that carries fewer channels than
// it was prepared for (it processes them all the same); its complaints stay out of the output.
struct QuietLog : juce::Logger
{
    QuietLog() { juce::Logger::setCurrentLogger(this); }
    ~QuietLog() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String&) override {}
};

struct AgainstFramework : testing::TestWithParam<Case>
{
    QuietLog quiet;
};
} // namespace

TEST_P(AgainstFramework, GivesTheSameBitsAndLatency)
{
    const auto c = GetParam();
    auto reference = frameworkOversampler(c.channels, c.maxBlock);
    Oversampler ours;
    ours.prepare(c.channels, c.maxBlock);
    EXPECT_EQ(ours.getLatencySamples(), juce::roundToInt(reference->getLatencyInSamples()));

    std::mt19937 random(1234);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_int_distribution<int> size(1, c.maxBlock);
    juce::AudioBuffer<float> a(c.channels, c.maxBlock), b(c.channels, c.maxBlock);

    long compared = 0;
    for (int block = 0; block < 3000 && compared < 400000; ++block)
    {
        const int n = c.randomBlocks ? size(random) : c.maxBlock;
        const int channels = c.sometimesOneChannel && block % 3 == 1 ? 1 : c.channels;
        // Stretches of silence and of tiny values between the noise.
        const float level = block % 7 == 3 ? 0.0f : block % 7 == 5 ? 1.0e-7f : c.level;
        for (int k = 0; k < channels; ++k)
            for (int i = 0; i < n; ++i)
                a.setSample(k, i, level * noise(random));
        b.makeCopyOf(a, true);

        juce::dsp::AudioBlock<float> blockA(a.getArrayOfWritePointers(), static_cast<size_t>(channels), static_cast<size_t>(n));
        auto upA = reference->processSamplesUp(juce::dsp::AudioBlock<const float>(blockA));
        ours.processUp(b.getArrayOfReadPointers(), channels, n);
        for (int k = 0; k < channels; ++k)
        {
            float* up = ours.oversampled(k);
            for (int i = 0; i < Oversampler::factor * n; ++i)
            {
                ASSERT_TRUE(sameBits(up[i], upA.getSample(k, i)))
                    << "upsampled, block " << block << ", channel " << k << ", sample " << i;
                up[i] = shape(up[i]);
                upA.setSample(k, i, shape(upA.getSample(k, i)));
            }
        }
        reference->processSamplesDown(blockA);
        ours.processDown(b.getArrayOfWritePointers(), channels, n);

        for (int k = 0; k < channels; ++k)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(sameBits(a.getSample(k, i), b.getSample(k, i)))
                    << "block " << block << ", channel " << k << ", sample " << i << ": " << a.getSample(k, i) << " vs " << b.getSample(k, i);
        compared += n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Oversampler, AgainstFramework,
    testing::Values(Case{"stereo_512", 2, 512, false, false, 0.8f}, Case{"mono_512", 1, 512, false, false, 0.8f},
                    Case{"stereo_random_blocks", 2, 700, true, false, 0.5f},
                    Case{"mono_random_blocks", 1, 64, true, false, 0.5f},
                    Case{"stereo_single_samples", 2, 1, false, false, 0.9f},
                    Case{"stereo_loud", 2, 256, true, false, 40.0f},
                    Case{"stereo_with_mono_blocks", 2, 300, true, true, 0.7f}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Oversampler, ResetClearsEveryState)
{
    Oversampler ours;
    ours.prepare(2, 64);
    juce::AudioBuffer<float> first(2, 64), second(2, 64);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 64; ++i)
            first.setSample(k, i, std::sin(0.1f * static_cast<float>(i + k)));
    second.makeCopyOf(first);
    ours.processUp(first.getArrayOfReadPointers(), 2, 64);
    ours.processDown(first.getArrayOfWritePointers(), 2, 64);
    ours.reset();
    ours.processUp(second.getArrayOfReadPointers(), 2, 64);
    ours.processDown(second.getArrayOfWritePointers(), 2, 64);

    Oversampler fresh;
    fresh.prepare(2, 64);
    juce::AudioBuffer<float> third(2, 64);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 64; ++i)
            third.setSample(k, i, std::sin(0.1f * static_cast<float>(i + k)));
    fresh.processUp(third.getArrayOfReadPointers(), 2, 64);
    fresh.processDown(third.getArrayOfWritePointers(), 2, 64);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE(sameBits(second.getSample(k, i), third.getSample(k, i))) << k << ", " << i;
}
