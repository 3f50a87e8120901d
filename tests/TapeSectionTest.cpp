/*
 * Pins the tape curve to literal values. Each test builds a frame from an amount v between 0 and 1
 * and passes single samples through process, whose expected results follow (M / K) tanh(K y) + R
 * (y - tanh y). The frame's numbers come first, then the curve at large inputs, its ceiling at
 * full amount and its behaviour at the limits of float.
 */
#include "dsp/TapeSection.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

TEST(TapeFrame, DriveLevelResidueAndSmallSignalGain)
{
    struct Case
    {
        float v, K, M, R, MoverK, gainDb;
    };
    const Case cases[] = {
        {0.25f, 1.2125f, 1.16125f, 0.75f, 0.95773f, 1.30f},
        {0.5f, 1.425f, 1.305f, 0.5f, 0.91579f, 2.31f},
        {1.0f, 1.85f, 1.54f, 0.0f, 0.83243f, 3.75f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.v);
        const auto f = TapeSection::frame(c.v);
        EXPECT_FLOAT_EQ(f.K, c.K);
        EXPECT_FLOAT_EQ(f.M, c.M);
        EXPECT_FLOAT_EQ(f.R, c.R);
        EXPECT_NEAR(f.M / f.K, c.MoverK, 1e-5f);
        // Near zero the R term vanishes with the cube of y and the slope is M alone, so at v 0.5
        // the gain is 20 log10(1.305) = 2.31 dB.
        const float y = 1e-4f;
        EXPECT_NEAR(20.0 * std::log10(TapeSection::process(f, y) / y), c.gainDb, 0.005);
    }
}

TEST(TapeFrame, ZeroAmountIsTheIdentity)
{
    const auto f = TapeSection::frame(0.0f);
    // The tolerance grows with the input because the rounding error of a float does.
    for (float y : {-2.0f, -0.5f, 1e-3f, 0.3f, 0.9f, 4.0f})
        EXPECT_NEAR(TapeSection::process(f, y), y, 1e-6f * (1.0f + std::abs(y))) << y;
}

TEST(TapeCurve, LargeInputs)
{
    struct Case
    {
        const char* why;
        float v, y, expected;
    };
    const Case cases[] = {
        {"full amount saturates at M / K", 1.0f, 1e6f, 0.8324324f},
        {"full amount saturates at -M / K", 1.0f, -1e6f, -0.8324324f},
        {"full amount is 0.83243 tanh(1.85 y)", 1.0f, 0.5f, 0.6062224f},
        {"below full amount the residue grows: tanh(5.7) M / K + (4 - tanh 4) / 2", 0.5f, 4.0f, 2.4161043f},
        {"odd symmetry", 0.5f, -4.0f, -2.4161043f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(TapeSection::process(TapeSection::frame(c.v), c.y), c.expected,
                    2e-6f * std::abs(c.expected));
    }
}

TEST(TapeCurve, FullAmountNeverExceedsItsCeiling)
{
    const auto f = TapeSection::frame(1.0f);
    // Steps of one percent give about 2,080 points. The limit is 1.54 / 1.85 = 0.8324324 with a
    // little room for rounding.
    for (float y = 0.01f; y < 1e7f; y *= 1.01f)
    {
        ASSERT_LE(TapeSection::process(f, y), 0.8324325f) << y;
        ASSERT_GE(TapeSection::process(f, -y), -0.8324325f) << y;
    }
}

// The section has no memory, so there is nothing to recover; extreme input must still give finite,
// proportionate output.
TEST(TapeRobustness, ExtremeInputGivesFiniteOutput)
{
    struct Case
    {
        const char* name;
        float y, bound;
    };
    // R stays below 1 for these amounts, so even FLT_MAX must not overflow. The subnormal bounds
    // are about seven and ten times the input, well above the largest small-signal gain of 1.54.
    const Case cases[] = {
        {"loud", 1e6f, 1e6f},
        {"loud negative", -1e6f, 1e6f},
        {"largest float", FLT_MAX, FLT_MAX},
        {"subnormal", 1e-40f, 1e-39f},
        {"smallest subnormal", 1.4e-45f, 1e-44f},
    };
    for (const auto& c : cases)
        for (float v : {0.1f, 0.5f, 0.99f, 1.0f})
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", v " << v);
            const float out = TapeSection::process(TapeSection::frame(v), c.y);
            EXPECT_TRUE(std::isfinite(out));
            EXPECT_LE(std::abs(out), c.bound);
        }
}
