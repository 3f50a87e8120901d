// Each section's run over a pass of frames must give exactly the bits of its per-sample step, for
// every channel state and every pattern of frames on which the section runs.
#include "dsp/AttackSection.h"
#include "dsp/BodySection.h"
#include "dsp/SheenSection.h"
#include "dsp/TapeSection.h"
#include "support/SameBits.h"
#include "support/SectionSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
using section_signals::fs4;
// The length of a pass and of every array in it, and the count handed to each processRun.
constexpr int frames = 64;

// y is the signal the section rewrites. x is the second input, which the attack test alone passes
// on. runs marks the frames on which the section works.
struct Pass
{
    float y[frames], x[frames];
    bool runs[frames];
    float amounts[frames];
};

// A pass with a ramping amount that drops to 0 for a stretch, and noisy, sometimes loud audio.
Pass makePass(unsigned seed)
{
    // A fixed seed gives the same pass on every run of the test, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> audio(-1.2f, 1.2f);
    Pass p{};
    for (int i = 0; i < frames; ++i)
    {
        p.x[i] = audio(random);
        p.y[i] = p.x[i] * 1.3f;
        // The ramp goes from 0.2 at frame 0 to about 0.89 at frame 63, with frames 20 to 29 at
        // zero. The section thus has to stop and start again in the middle of a pass.
        p.amounts[i] = (i >= 20 && i < 30) ? 0.0f : 0.2f + 0.7f * static_cast<float>(i) / frames;
        p.runs[i] = p.amounts[i] > 0.0f;
    }
    return p;
}

} // namespace

TEST(SectionRun, BodyRunMatchesItsStep)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        // Two instances with equal settings, one driven per sample and one by the run. Their
        // filters and states carry over from pass to pass, so a small difference could build up
        // and show later.
        BodySection stepped, run;
        stepped.prepare(fs4);
        run.prepare(fs4);
        ChannelState a{}, b{};
        for (int pass = 0; pass < 4; ++pass)
        {
            auto p = makePass(seed * 10 + static_cast<unsigned>(pass));
            BodySection::Frame terms[frames];
            float expected[frames];
            for (int i = 0; i < frames; ++i)
            {
                terms[i] = BodySection::frame(p.amounts[i]);
                // A frame that does not run keeps its sample and must not advance the state. The
                // expected values are computed first, because processRun overwrites p.y.
                expected[i] = p.runs[i] ? stepped.process(terms[i], a, 1, p.y[i]) : p.y[i];
            }
            run.processRun(terms, p.runs, b, 1, p.y, frames);
            ASSERT_TRUE(sameBits(expected, p.y, frames)) << seed << "/" << pass;
            // State is compared too, since a difference there may not have reached the output yet.
            ASSERT_EQ(a.bodyEnvelope, b.bodyEnvelope);
            ASSERT_EQ(stepped.bodyBandPass[1].state, run.bodyBandPass[1].state);
        }
    }
}

// Both tape functions are static and keep no state, so a single pass without prepare is enough.
TEST(SectionRun, TapeRunMatchesItsStep)
{
    auto p = makePass(7);
    TapeSection::Frame terms[frames];
    float expected[frames];
    for (int i = 0; i < frames; ++i)
    {
        terms[i] = TapeSection::frame(p.amounts[i]);
        expected[i] = p.runs[i] ? TapeSection::process(terms[i], p.y[i]) : p.y[i];
    }
    TapeSection::processRun(terms, p.runs, p.y, frames);
    EXPECT_TRUE(sameBits(expected, p.y, frames));
}

TEST(SectionRun, SheenRunMatchesItsStep)
{
    SheenSection stepped, run;
    stepped.prepare(fs4);
    run.prepare(fs4);
    for (int pass = 0; pass < 4; ++pass)
    {
        auto p = makePass(20u + static_cast<unsigned>(pass));
        SheenSection::Frame terms[frames];
        float expected[frames];
        for (int i = 0; i < frames; ++i)
        {
            terms[i] = SheenSection::frame(p.amounts[i]);
            expected[i] = p.runs[i] ? stepped.process(terms[i], 0, p.y[i]) : p.y[i];
        }
        run.processRun(terms, p.runs, 0, p.y, frames);
        ASSERT_TRUE(sameBits(expected, p.y, frames)) << pass;
        // Channel 0 was processed, so its filters are the ones compared.
        ASSERT_EQ(stepped.sheenHighPass[0].state, run.sheenHighPass[0].state);
        ASSERT_EQ(stepped.sheenBandPass[0].state, run.sheenBandPass[0].state);
    }
}

TEST(SectionRun, AttackRunMatchesItsStep)
{
    AttackSection stepped, run;
    stepped.prepare(fs4);
    run.prepare(fs4);
    ChannelState a{}, b{};
    for (int pass = 0; pass < 6; ++pass)
    {
        auto p = makePass(40u + static_cast<unsigned>(pass));
        // Only y is scaled, to below about 0.05, while x keeps its level. Loud and quiet passes
        // alternate on the same state, so the envelopes also have to move between the two levels.
        if (pass % 2)
            for (float& v : p.y) // quiet passes reach the quiet-material terms
                v *= 0.03f;
        AttackSection::Frame terms[frames];
        float expected[frames];
        for (int i = 0; i < frames; ++i)
        {
            terms[i] = AttackSection::frame(p.amounts[i]);
            expected[i] = p.runs[i] ? stepped.process(terms[i], a, p.y[i], p.x[i]) : p.y[i];
        }
        run.processRun(terms, p.runs, b, p.y, p.x, frames);
        ASSERT_TRUE(sameBits(expected, p.y, frames)) << pass;
        // All three of these followers must agree exactly, so that the next pass starts from the
        // same point on both sides.
        ASSERT_EQ(a.attackFast, b.attackFast);
        ASSERT_EQ(a.attackSlow, b.attackSlow);
        ASSERT_EQ(a.attackLevel, b.attackLevel);
    }
}
