#include "dsp/DensitySection.h"

#include "support/SectionSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
using namespace section_signals;

float densityProgramme(int n)
{
    return twoTones(n);
}
} // namespace

TEST(DensityFrame, TermsFromLowToFullAmount)
{
    struct Case
    {
        float t, drive, edge, lift, makeupDb;
    };
    const Case cases[] = {
        {0.25f, 0.16625f, 0.015f, 0.0f, 0.0f}, // weak emphasis only, no level correction
        {0.5f, 0.59487f, 0.24749f, 0.15556f, -0.62f},
        {1.0f, 1.04218f, 0.7f, 0.44f, -3.72f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        const auto f = DensitySection::frame(c.t);
        EXPECT_NEAR(f.drive, c.drive, 1e-5f);
        EXPECT_NEAR(f.edge, c.edge, 1e-5f);
        EXPECT_NEAR(f.lift, c.lift, 1e-5f);
        EXPECT_NEAR(20.0 * std::log10(f.makeup), c.makeupDb, 1e-4);
    }
}

// Once the low-pass has settled at c the emphasis is 0.7 (O - c); from |c| = 1 on there is no
// shaping, so only the peak lift and the level correction remain.
TEST(DensityDc, SettledConstantAtFullAmount)
{
    struct Case
    {
        const char* why;
        float c, expected;
    };
    const Case cases[] = {
        {"small signal: 1.80612 c", 1e-6f, 1.80612e-6f},
        {"small negative signal", -2e-6f, -3.61224e-6f},
        {"shaped, below the peak lift", 0.2f, 0.3039594f},
        {"shaped and lifted", 0.5f, 0.6769806f},
        {"odd symmetry", -0.5f, -0.6769806f},
        {"full scale: no shaping", 1.0f, 0.9383449f},
        {"above full scale: no shaping", 2.0f, 1.8766898f},
        {"below negative full scale: no shaping", -3.0f, -2.8150347f},
    };
    DensitySection density;
    density.prepare(fs4);
    const auto f = DensitySection::frame(1.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        ChannelState state;
        float out = 0.0f;
        for (int n = 0; n < oneSecond / 100; ++n)
            out = density.process(f, state, 0, c.c);
        EXPECT_FLOAT_EQ(state.densityLowpass, c.c) << "low-pass not settled";
        EXPECT_NEAR(out, c.expected, 5e-6f * std::abs(c.expected));
    }
}

// On the first sample from rest the emphasis is taken against the low-pass value already moved
// towards s (0.1256 of the way at 4100 Hz), not against its old value of 0.
TEST(DensityOrder, EmphasisUsesTheJustUpdatedLowpass)
{
    DensitySection density;
    density.prepare(fs4);
    ChannelState state;
    EXPECT_NEAR(density.process(DensitySection::frame(1.0f), state, 0, 0.1f), 0.1985632f, 1e-6f);
}

TEST(DensityRobustness, HostileInputStaysFiniteAndTheSectionRecovers)
{
    DensitySection density;
    density.prepare(fs4);
    const auto f = DensitySection::frame(1.0f);
    for (const auto& c : hostileInputs)
    {
        SCOPED_TRACE(c.name);
        ChannelState hit, fresh;
        for (int n = 0; n < oneSecond / 4; ++n)
        {
            const float out = density.process(f, hit, 0, c.input(n));
            ASSERT_TRUE(std::isfinite(out) && std::abs(out) <= c.bound) << "sample " << n << ": " << out;
        }
        EXPECT_TRUE(std::isfinite(hit.densityLowpass));

        float worst = 0.0f;
        for (int n = 0; n < oneSecond / 10; ++n)
        {
            const float a = density.process(f, hit, 0, densityProgramme(n));
            const float b = density.process(f, fresh, 0, densityProgramme(n));
            if (n >= oneSecond / 10 - 1000)
                worst = std::max(worst, std::abs(a - b));
        }
        EXPECT_LT(worst, 1e-6f);
    }
}
