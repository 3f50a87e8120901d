/*
 * Checks the Body section by feeding it single samples and comparing the output with worked-out
 * gains. A frame made from the amount supplies the weights, the envelope lives in a ChannelState
 * owned by the test, and the band-pass memory lives in the section itself, one filter per channel.
 * A clean start therefore needs both a new ChannelState and a prepared section. The later tests
 * compare two runs instead, to show that channels stay apart and that extreme input is forgotten.
 */
#include "dsp/BodySection.h"

#include "support/SectionSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
using namespace section_signals;

float bodyProgramme(int n)
{
    return twoTones(n);
}

struct Body : ::testing::Test
{
    BodySection body;
    ChannelState state;

    void SetUp() override { body.prepare(fs4); }

    // Feeds a constant until the output stops moving and returns that output.
    float settledOutput(const BodySection::Frame& f, float c)
    {
        // Runs on from the current state without clearing it, so callers reset first. The output
        // halfway through must match the last one within 1e-6, or the constant had not settled.
        float earlier = 0.0f, out = 0.0f;
        for (int i = 0; i < oneSecond; ++i)
        {
            out = body.process(f, state, 0, c);
            if (i == oneSecond / 2)
                earlier = out;
        }
        EXPECT_NEAR(out, earlier, 1e-6f) << "not settled";
        return out;
    }
};
} // namespace

// The weights do not simply scale with the amount: halving m takes the low band from 0.48 to
// 0.2125, less than half, but the cut from 0.5 to 0.275, more than half.
TEST(BodyFrame, LowBandAndCutWeightsFollowTheAmount)
{
    struct Case
    {
        float m, lowBandWeight, cutWeight;
    };
    for (const auto& c : {Case{1.0f, 0.48f, 0.5f}, Case{0.5f, 0.2125f, 0.275f}})
    {
        SCOPED_TRACE(c.m);
        const auto f = BodySection::frame(c.m);
        EXPECT_FLOAT_EQ(f.m * f.kSat, c.lowBandWeight);
        EXPECT_FLOAT_EQ(f.m * f.kCut, c.cutWeight);
    }
}

// The band-pass passes no DC, so a settled constant only gets the saturated low band added.
TEST_F(Body, SettledConstantGetsOnlyTheSaturatedLowBand)
{
    struct Case
    {
        float m, c, expected;
    };
    // Without saturation the gain at m = 1 would be 1 + 3 * 0.48 = 2.44, so 0.3 would give 0.732;
    // the expected 0.6438 shows the saturation at work.
    const Case cases[] = {
        {1.0f, 0.05f, 0.1214648f},  {1.0f, 0.3f, 0.6438230f},
        {1.0f, -0.6f, -1.0544669f}, {1.0f, 1e-4f, 2.44e-4f}, // small signals: about 2.44 c
        {0.5f, 0.3f, 0.4522133f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "m " << c.m << " c " << c.c);
        state = {};
        body.prepare(fs4);
        // The tolerance grows with the input: about 2e-6 for the smallest constant, 1.4e-5 at
        // -0.6.
        EXPECT_NEAR(settledOutput(BodySection::frame(c.m), c.c), c.expected,
                    2e-6f * (1.0f + std::abs(c.c) * 10.0f));
    }
}

// Around 410 Hz the band cut and the 135 Hz low band meet: a small sine there comes out at
// 1 + m (3 kSat H135 - kCut), with H135 the one-pole's response and the band-pass at unity gain.
TEST_F(Body, SmallSineAt410HzGetsBandCutAndLowBand)
{
    struct Case
    {
        float m;
        double inPhase, quadrature;
    };
    for (const auto& c : {Case{1.0f, 0.6437162, -0.4268181}, Case{0.5f, 0.7886243, -0.1889559}})
    {
        SCOPED_TRACE(c.m);
        state = {};
        body.prepare(fs4);
        const auto f = BodySection::frame(c.m);
        // Small enough for the saturation to act as a plain gain, which the formula above assumes.
        const double amplitude = 1e-3;
        double inPhase = 0.0, quadrature = 0.0;
        for (int n = 0; n < 2 * oneSecond; ++n)
        {
            const double phase = twoPi * 410.0 * n / fs4;
            const float out = body.process(f, state, 0, static_cast<float>(amplitude * std::sin(phase)));
            // The second second holds exactly 410 cycles.
            if (n >= oneSecond)
            {
                // Correlating with sine and cosine splits the output into the part in step with
                // the input and the part a quarter cycle away. Over whole cycles sin squared sums
                // to half the sample count, hence the factor 2 / oneSecond below. A negative
                // quadrature means the output lags.
                inPhase += out * std::sin(phase);
                quadrature += out * std::cos(phase);
            }
        }
        EXPECT_NEAR(inPhase * 2.0 / oneSecond / amplitude, c.inPhase, 1e-4);
        EXPECT_NEAR(quadrature * 2.0 / oneSecond / amplitude, c.quadrature, 1e-4);
    }
}

TEST(BodyChannels, StereoChannelsKeepTheirOwnEnvelopeAndFilter)
{
    BodySection mono, stereo;
    mono.prepare(fs4);
    stereo.prepare(fs4);
    ChannelState monoState, left, right;
    const auto f = BodySection::frame(1.0f);
    for (int n = 0; n < oneSecond / 10; ++n)
    {
        const float expected = mono.process(f, monoState, 0, bodyProgramme(n));
        const float l = stereo.process(f, left, 0, bodyProgramme(n));
        // The right channel gets a different signal between two left samples, so any shared
        // envelope or filter memory would make the next left sample differ from the mono run.
        stereo.process(f, right, 1, 0.8f * noise(n) + 0.5f);
        ASSERT_EQ(l, expected) << "sample " << n;
    }
}

// Overload, DC and subnormal input must not leave the envelope or the filter broken.
TEST(BodyRobustness, HostileInputStaysFiniteAndTheSectionRecovers)
{
    const auto f = BodySection::frame(1.0f);
    for (const auto& c : hostileInputs)
    {
        SCOPED_TRACE(c.name);
        BodySection hit, fresh;
        hit.prepare(fs4);
        fresh.prepare(fs4);
        ChannelState hitState, freshState;
        for (int n = 0; n < oneSecond / 4; ++n)
        {
            const float out = hit.process(f, hitState, 0, c.input(n));
            ASSERT_TRUE(std::isfinite(out) && std::abs(out) <= c.bound) << "sample " << n << ": " << out;
        }
        EXPECT_TRUE(std::isfinite(hitState.bodyEnvelope));
        // The stored values are checked as well as the output, because a NaN in a recursive filter
        // keeps feeding itself.
        EXPECT_TRUE(std::isfinite(hit.bodyBandPass[0].state[0]) &&
                    std::isfinite(hit.bodyBandPass[0].state[1]));

        float worst = 0.0f;
        for (int n = 0; n < oneSecond; ++n)
        {
            const float a = hit.process(f, hitState, 0, bodyProgramme(n));
            const float b = fresh.process(f, freshState, 0, bodyProgramme(n));
            // Both sections now get the same programme, so a difference can only come from
            // leftover state. Only the last 1000 samples count, which leaves the rest of the
            // second for recovery.
            if (n >= oneSecond - 1000)
                worst = std::max(worst, std::abs(a - b));
        }
        EXPECT_LT(worst, 1e-5f);
    }
}
