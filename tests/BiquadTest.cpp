// Our plain filters and gain helpers must sound exactly like the framework's own.
#include "dsp/Biquad.h"
#include "dsp/Decibels.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
using JuceCoefficients = juce::dsp::IIR::Coefficients<float>;

// One filter designed twice from the same settings. Five coefficients describe a second-order
// filter once the sixth has been divided out of the others.
struct Design
{
    const char* why;
    std::array<float, 5> ours;
    JuceCoefficients::Ptr theirs;
};

std::vector<Design> designsAt(double rate)
{
    // The 5.2 kHz high-pass names no Q on either side, so that row also compares the two defaults.
    // These frequencies all lie below 16 kHz, half the lowest rate tested.
    return {
        {"Body band-pass 410 Hz Q 1.35", biquad_design::bandPass(rate, 410.0f, 1.35f),
         JuceCoefficients::makeBandPass(rate, 410.0f, 1.35f)},
        {"Sheen high-pass 5.2 kHz", biquad_design::highPass(rate, 5200.0f),
         JuceCoefficients::makeHighPass(rate, 5200.0f)},
        {"Sheen band-pass 3.3 kHz Q 0.85", biquad_design::bandPass(rate, 3300.0f, 0.85f),
         JuceCoefficients::makeBandPass(rate, 3300.0f, 0.85f)},
        {"analysis low-pass 180 Hz", biquad_design::lowPass(rate, 180.0f, 1.306563f),
         JuceCoefficients::makeLowPass(rate, 180.0f, 1.306563f)},
        {"analysis high-pass 4 kHz", biquad_design::highPass(rate, 4000.0f, 0.5411961f),
         JuceCoefficients::makeHighPass(rate, 4000.0f, 0.5411961f)},
    };
}
} // namespace

TEST(Biquad, DesignsAndSamplesMatchTheFrameworksFilterBitForBit)
{
    for (double rate : {32000.0, 176400.0, 192000.0, 384000.0, 768000.0})
        for (auto& design : designsAt(rate))
        {
            SCOPED_TRACE(testing::Message() << design.why << " at " << rate);
            const auto* raw = design.theirs->getRawCoefficients();
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(design.ours[i], raw[i]) << i;

            Biquad ours;
            ours.coefficients = design.ours;
            juce::dsp::IIR::Filter<float> theirs(design.theirs);
            // The fixed seed gives the same noise, between -1 and 1, on every run.
            juce::Random random(3);
            for (int n = 0; n < 5000; ++n)
            {
                const float x = random.nextFloat() * 2.0f - 1.0f;
                // Compared exactly and stopped at the first mismatch: the filter feeds its output
                // back, so one rounding difference would spread into later samples.
                ASSERT_EQ(ours.processSample(x), theirs.processSample(x)) << n;
            }
        }
}

TEST(Decibels, ConversionMatchesTheFrameworkIncludingItsFloor)
{
    // -99.99 dB lies just above the floor and still gives about 1.0e-5, while -100 and -120 give
    // 0.
    for (float db : {-120.0f, -100.0f, -99.99f, -24.0f, -3.72f, -1.15f, 0.0f, 0.001f, 6.0f, 24.0f})
        EXPECT_EQ(decibelsToGain(db), juce::Decibels::decibelsToGain(db)) << db;
    EXPECT_EQ(decibelsToGain(-100.0f), 0.0f);
}
