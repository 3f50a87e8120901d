#include "dsp/AttackSection.h"

#include "support/SectionSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
using namespace section_signals;

// Bursts of a 1 kHz tone every 50 ms, so that the section keeps finding onsets.
float attackProgramme(int n)
{
    const float envelope = (n % 9600) < 2400 ? 0.5f : 0.02f;
    return envelope * static_cast<float>(std::sin(twoPi * 1000.0 * n / fs4));
}

ChannelState envelopesAt(float fast, float slow, float level)
{
    ChannelState s;
    s.attackFast = fast;
    s.attackSlow = slow;
    s.attackLevel = level;
    return s;
}

struct Attack : ::testing::Test
{
    AttackSection attack;
    ChannelState state;
    void SetUp() override { attack.prepare(fs4); }
};

// Constant inputs with the gain they settle to once the fast and slow envelopes agree (T = 0):
// 1 + 0.016 C, plus 0.7 C S (1 - E) for loud material.
struct SettledCase
{
    const char* why;
    float C, c, gain;
};
const SettledCase settledCases[] = {
    {"quiet, lowest setting", 0.25f, 0.1f, 1.004f},
    {"quiet up to 0.16", 0.5f, 0.16f, 1.008f},
    {"quiet, negative", 1.0f, -0.05f, 1.016f},
    {"loud from 0.44 on gets the loud term", 0.5f, 0.44f, 1.18657f},
    {"loud, negative", 0.5f, -0.8f, 1.18657f},
    {"no loud term once E = 1", 0.75f, 0.5f, 1.012f},
    {"no loud term at full amount", 1.0f, 0.9f, 1.016f},
};
} // namespace

TEST(AttackFrame, TermsFromLowToFullAmount)
{
    struct Case
    {
        float C, E, S, Z, Zs, c5, c22, soften, loudTerm;
    };
    const Case cases[] = {
        {0.25f, 0.0f, 0.0f, 0.97623f, 0.0107f, 0.078125f, 0.034375f, 0.0f, 0.0f},
        {0.5f, 0.28571f, 0.71429f, 0.77811f, 0.09985f, 0.625f, 0.275f, 0.06267f, 0.17857f},
        {0.75f, 1.0f, 1.0f, 0.58f, 0.189f, 2.109375f, 0.928125f, 0.82f, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.58f, 0.189f, 5.0f, 2.2f, 0.82f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.C);
        const auto f = AttackSection::frame(c.C);
        EXPECT_NEAR(f.E, c.E, 1e-5f);
        EXPECT_NEAR(f.S, c.S, 1e-5f);
        EXPECT_NEAR(f.Z, c.Z, 1e-5f);
        EXPECT_NEAR(f.Zs, c.Zs, 1e-5f);
        EXPECT_NEAR(f.c5, c.c5, 1e-6f);
        EXPECT_NEAR(f.c22, c.c22, 1e-6f);
        EXPECT_NEAR(f.soften, c.soften, 1e-5f);
        EXPECT_NEAR(f.loudTerm, c.loudTerm, 1e-5f);
    }
}

TEST(AttackOutputCorrection, PullsDown2Point7DbPerUnitAndGivesBackUpTo1Point55)
{
    struct Case
    {
        float punch, db;
    };
    for (const auto& c : {Case{0.0f, 0.0f}, Case{0.4f, -1.08f}, Case{0.5f, -0.9071429f}, Case{0.75f, -0.475f},
                          Case{1.0f, -1.15f}})
        EXPECT_NEAR(AttackSection::outputGainDb(0.0f, c.punch), c.db, 1e-6f) << c.punch;
}

// With the envelopes placed where a constant leaves them, the static gain is exact.
TEST_F(Attack, SettledEnvelopesGiveTheStaticGain)
{
    for (const auto& c : settledCases)
    {
        SCOPED_TRACE(c.why);
        const float level = std::abs(c.c);
        state = envelopesAt(level, level, level);
        EXPECT_NEAR(attack.process(AttackSection::frame(c.C), state, c.c, c.c) / c.c, c.gain, 2e-6f);
    }
}

// Run from silence instead, the 35 ms envelope stops short of a constant target: its step falls
// below half an ulp a few thousand ulps early, leaving T near 2e-4 and the gain up to 1e-3 high.
TEST_F(Attack, ConstantInputSettlesToTheStaticGain)
{
    for (const auto& c : settledCases)
    {
        SCOPED_TRACE(c.why);
        state = {};
        const auto f = AttackSection::frame(c.C);
        float earlier = 0.0f, out = 0.0f;
        for (int n = 0; n < 3 * oneSecond; ++n)
        {
            out = attack.process(f, state, c.c, c.c);
            if (n == 2 * oneSecond)
                earlier = out;
        }
        EXPECT_EQ(out, earlier) << "not settled";
        EXPECT_LT((state.attackFast - state.attackSlow) / (state.attackSlow + 0.04f), 3e-4f);
        EXPECT_NEAR(out / c.c, c.gain, 1.5e-3f);
    }
}

// A step from silence drives T far past 1 while the slow envelope is still near 0; the gain peaks
// where T is held at 1.2 (Tx = 0.55), not at 1. The step level of 0.1 keeps every term that depends
// on the input level at 0, and at C = 0.5 and 1 the boost is softened.
TEST_F(Attack, StepFromSilencePeaksWithTransientHeldAt1Point2)
{
    struct Case
    {
        float C, peakGain;
    };
    for (const auto& c : {Case{0.25f, 1.5167754f}, Case{0.5f, 2.0252988f}, Case{1.0f, 2.0760487f}})
    {
        SCOPED_TRACE(c.C);
        state = {};
        const auto f = AttackSection::frame(c.C);
        float peak = 0.0f;
        for (int n = 0; n < oneSecond / 10; ++n)
            peak = std::max(peak, attack.process(f, state, 0.1f, 0.1f) / 0.1f);
        EXPECT_NEAR(peak, c.peakGain, 1e-5f);
    }
}

// After the peak the boost fades as the 35 ms envelope catches up with the 1.2 ms one:
// T = (fast - slow) / (slow + 0.04) with both envelopes rising exponentially towards 0.1.
TEST_F(Attack, StepFromSilenceFadesAsTheSlowEnvelopeCatchesUp)
{
    struct Case
    {
        int samples;
        float gain;
    };
    const Case cases[] = {{1920, 1.4964321f}, {3840, 1.2799517f}, {9600, 1.0882837f}, {19200, 1.0214572f}};
    const auto f = AttackSection::frame(0.25f);
    int n = 0;
    float out = 0.0f;
    for (const auto& c : cases)
    {
        while (n < c.samples)
        {
            out = attack.process(f, state, 0.1f, 0.1f);
            ++n;
        }
        EXPECT_NEAR(out / 0.1f, c.gain, 1e-4f) << c.samples << " samples";
    }
}

// The fast and slow envelopes follow |y|, the level envelope |x|, each reaching 1 - 1/e of a step
// after its time constant: 230.4, 6720 and 2880 samples at 192 kHz.
TEST_F(Attack, EnvelopesFollowTheirInputsWithTheirTimeConstants)
{
    struct Case
    {
        int samples;
        float fast, slow, level;
    };
    const Case cases[] = {
        {230, 0.3157407f, 0.0168235f, 0.0191889f},
        {2880, 0.4999981f, 0.1742805f, 0.1580301f},
        {6720, 0.5f, 0.3160603f, 0.2257570f},
    };
    const auto f = AttackSection::frame(0.5f);
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.samples);
        for (; n < c.samples; ++n)
            attack.process(f, state, -0.5f, 0.25f);
        EXPECT_NEAR(state.attackFast, c.fast, 2e-5f);
        EXPECT_NEAR(state.attackSlow, c.slow, 2e-5f);
        EXPECT_NEAR(state.attackLevel, c.level, 2e-5f);
    }
}

// Single samples from placed envelopes, at C = 0.5. With no transient (fast = slow), a peak
// between 0.3 and 0.48 in very quiet material (level below 0.033) is lifted by 0.65 C S Yq G1.
TEST_F(Attack, PeaksInVeryQuietMaterialAreLifted)
{
    struct Case
    {
        const char* why;
        float peak, level, gain;
    };
    const Case cases[] = {
        {"silent material: Yq = 1", 0.39f, 0.0f, 1.2169286f},
        {"quiet material: Yq = 0.65", 0.39f, 0.02f, 1.1438036f},
        {"material above 0.033: no lift", 0.39f, 0.04f, 1.008f},
        {"near the top of the window: G1 = 2/3", 0.45f, 0.0f, 1.1627619f},
    };
    const auto f = AttackSection::frame(0.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        state = envelopesAt(c.peak, c.peak, c.level);
        EXPECT_NEAR(attack.process(f, state, c.peak, c.peak) / c.peak, c.gain, 2e-6f);
    }
}

// A sudden loud sample of 0.6 gets the loud-onset term c22 R min(2T, 1) ((1 - W) Zs + Z), reduced
// by 0.78 S Q W where the material was quiet. From a silent slow envelope T is held at 1.2.
TEST_F(Attack, LoudOnsetsAreCutLessInQuietMaterial)
{
    struct Case
    {
        const char* why;
        float slow, level, gain;
    };
    const Case cases[] = {
        {"silent material: W = 1", 0.0f, 0.0f, 2.1146822f},
        {"quiet material: W = 0.42", 0.0f, 0.06f, 2.1911695f},
        {"material above 0.068: W = 0", 0.0f, 0.1f, 2.2528182f},
        {"a weaker onset, T = 0.25: half the term", 0.472f, 0.1f, 1.3143190f},
    };
    const auto f = AttackSection::frame(0.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        state = envelopesAt(0.6f, c.slow, c.level);
        EXPECT_NEAR(attack.process(f, state, 0.6f, 0.6f) / 0.6f, c.gain, 2e-6f);
    }
}

// The level terms read the level envelope before this sample moves it: at exactly 0.16 the loud
// term is still 0, although the envelope then rises above 0.16 towards a full-scale input.
TEST_F(Attack, LevelTermsReadTheLevelEnvelopeBeforeItsUpdate)
{
    state = envelopesAt(1.0f, 1.0f, 0.16f);
    EXPECT_NEAR(attack.process(AttackSection::frame(0.5f), state, 1.0f, 1.0f), 1.008f, 1e-6f);
    EXPECT_GT(state.attackLevel, 0.16f);
}

TEST(AttackRobustness, HostileInputStaysFiniteAndTheSectionRecovers)
{
    AttackSection attack;
    attack.prepare(fs4);
    for (float C : {0.5f, 1.0f})
    {
        const auto f = AttackSection::frame(C);
        for (const auto& c : hostileInputs)
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", C " << C);
            ChannelState hit, fresh;
            for (int n = 0; n < oneSecond / 4; ++n)
            {
                const float x = c.input(n);
                const float out = attack.process(f, hit, x, x);
                ASSERT_TRUE(std::isfinite(out) && std::abs(out) <= c.bound) << "sample " << n << ": " << out;
            }
            EXPECT_TRUE(std::isfinite(hit.attackFast) && std::isfinite(hit.attackSlow) &&
                        std::isfinite(hit.attackLevel));

            // The slow envelope needs about a second to forget an input of 1e6.
            float worst = 0.0f;
            for (int n = 0; n < 2 * oneSecond; ++n)
            {
                const float a = attack.process(f, hit, attackProgramme(n), attackProgramme(n));
                const float b = attack.process(f, fresh, attackProgramme(n), attackProgramme(n));
                if (n >= 2 * oneSecond - 9600)
                    worst = std::max(worst, std::abs(a - b));
            }
            EXPECT_LT(worst, 1e-5f);
        }
    }
}
