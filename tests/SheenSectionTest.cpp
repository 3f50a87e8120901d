#include "dsp/SheenSection.h"

#include "support/SectionSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
using namespace section_signals;

float sheenProgramme(int n)
{
    return twoTones(n, 7000.0);
}

struct Response
{
    double inPhase, quadrature;
};

// Runs a sine of whole-hertz frequency for two seconds and measures the output's components in
// phase and in quadrature with it over the second second (a whole number of cycles).
template <typename Process> Response sineResponse(double frequency, double amplitude, Process&& process)
{
    Response r{0.0, 0.0};
    for (int n = 0; n < 2 * oneSecond; ++n)
    {
        const double phase = twoPi * frequency * n / fs4;
        const float out = process(static_cast<float>(amplitude * std::sin(phase)));
        if (n >= oneSecond)
        {
            r.inPhase += out * std::sin(phase);
            r.quadrature += out * std::cos(phase);
        }
    }
    r.inPhase *= 2.0 / oneSecond / amplitude;
    r.quadrature *= 2.0 / oneSecond / amplitude;
    return r;
}

struct Sheen : ::testing::Test
{
    SheenSection sheen;
    void SetUp() override { sheen.prepare(fs4); }
};
} // namespace

TEST(SheenFrame, GainsFromLowToFullAmount)
{
    struct Case
    {
        float A, highGain, directGain, bandGain;
    };
    const Case cases[] = {
        {0.1f, 0.0993f, 0.936f, 0.043f},
        // the direct signal has reached its 8 % cut
        {0.125f, 0.1251563f, 0.92f, 0.05375f},
        {0.3f, 0.3177f, 0.92f, 0.129f},
        {0.5f, 0.5145f, 0.92f, 0.153f},
        {1.0f, 0.954f, 0.92f, 0.213f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.A);
        const auto f = SheenSection::frame(c.A);
        EXPECT_NEAR(f.highGain, c.highGain, 1e-6f);
        EXPECT_NEAR(f.directGain, c.directGain, 1e-6f);
        EXPECT_NEAR(f.bandGain, c.bandGain, 1e-6f);
    }
}

// Neither filter passes DC.
TEST_F(Sheen, SettledConstantGetsOnlyTheDirectGain)
{
    struct Case
    {
        float A, c, expected;
    };
    for (const auto& c : {Case{0.1f, 0.5f, 0.468f}, Case{0.5f, -0.25f, -0.23f}, Case{1.0f, 0.8f, 0.736f}})
    {
        SCOPED_TRACE(::testing::Message() << "A " << c.A << " c " << c.c);
        sheen.prepare(fs4);
        const auto f = SheenSection::frame(c.A);
        float out = 0.0f;
        for (int n = 0; n < oneSecond / 10; ++n)
            out = sheen.process(f, 0, c.c);
        EXPECT_NEAR(out, c.expected, 1e-6f);
    }
}

// At 100 Hz the high-pass is down 69 dB and the band-pass 29 dB (with an 88 degree lead), so the
// direct signal is nearly all that is left: 0.92 + 0.213 Hbp + 0.954 x 1.4 Hhp.
TEST_F(Sheen, LowSineGetsAlmostOnlyTheDirectGain)
{
    const auto f = SheenSection::frame(1.0f);
    const auto r = sineResponse(100.0, 0.5, [&](float y) { return sheen.process(f, 0, y); });
    EXPECT_NEAR(r.inPhase, 0.9197788, 2e-5);
    EXPECT_NEAR(r.quadrature, 0.0075968, 2e-5);
}

// The band-pass has unity gain and no phase shift at its centre, so at 3300 Hz the band term is
// 0.213 times the input, in phase. Taken as the difference from the same section without it.
TEST(SheenBand, SineAt3300HzGetsTheBandTermInPhase)
{
    SheenSection with, without;
    with.prepare(fs4);
    without.prepare(fs4);
    const auto f = SheenSection::frame(1.0f);
    auto noBand = f;
    noBand.bandGain = 0.0f;
    const auto r = sineResponse(
        3300.0, 0.3, [&](float y) { return with.process(f, 0, y) - without.process(noBand, 0, y); });
    EXPECT_NEAR(r.inPhase, 0.213, 1e-5);
    EXPECT_NEAR(r.quadrature, 0.0, 1e-5);
}

// The high term alone (highGain 1): quiet content far above 5.2 kHz comes through the high-pass
// (0.93315 + 0.35392 i at 20 kHz) with the tanh's small-signal gain of 1.4; loud content is held
// within the tanh's ceiling.
TEST_F(Sheen, HighTermIsASaturatedCopyOfTheHighBand)
{
    const SheenSection::Frame highOnly{1.0f, 0.0f, 0.0f};
    const auto quiet = sineResponse(20000.0, 1e-3, [&](float y) { return sheen.process(highOnly, 0, y); });
    EXPECT_NEAR(quiet.inPhase, 1.4 * 0.93315, 1e-4);
    EXPECT_NEAR(quiet.quadrature, 1.4 * 0.35392, 1e-4);

    sheen.prepare(fs4);
    float peak = 0.0f;
    for (int n = 0; n < oneSecond / 10; ++n)
        peak = std::max(
            peak, std::abs(sheen.process(highOnly, 0,
                                         10.0f * static_cast<float>(std::sin(twoPi * 20000.0 * n / fs4)))));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.999f);
}

TEST(SheenChannels, StereoChannelsKeepTheirOwnFilters)
{
    SheenSection mono, stereo;
    mono.prepare(fs4);
    stereo.prepare(fs4);
    const auto f = SheenSection::frame(1.0f);
    for (int n = 0; n < oneSecond / 10; ++n)
    {
        const float expected = mono.process(f, 0, sheenProgramme(n));
        const float left = stereo.process(f, 0, sheenProgramme(n));
        stereo.process(f, 1, 0.8f * noise(n));
        ASSERT_EQ(left, expected) << "sample " << n;
    }
}

TEST(SheenRobustness, HostileInputStaysFiniteAndTheSectionRecovers)
{
    const auto f = SheenSection::frame(1.0f);
    for (const auto& c : hostileInputs)
    {
        SCOPED_TRACE(c.name);
        SheenSection hit, fresh;
        hit.prepare(fs4);
        fresh.prepare(fs4);
        for (int n = 0; n < oneSecond / 4; ++n)
        {
            const float out = hit.process(f, 0, c.input(n));
            ASSERT_TRUE(std::isfinite(out) && std::abs(out) <= c.bound) << "sample " << n << ": " << out;
        }
        for (const auto* filter : {&hit.sheenHighPass[0], &hit.sheenBandPass[0]})
            EXPECT_TRUE(std::isfinite(filter->state[0]) && std::isfinite(filter->state[1]));

        float worst = 0.0f;
        for (int n = 0; n < oneSecond / 2; ++n)
        {
            const float a = hit.process(f, 0, sheenProgramme(n));
            const float b = fresh.process(f, 0, sheenProgramme(n));
            if (n >= oneSecond / 2 - 1000)
                worst = std::max(worst, std::abs(a - b));
        }
        EXPECT_LT(worst, 1e-5f);
    }
}
