// The sections inside the chain, through the oversampling filters: settled constant input passes
// the filters at unity, so each case compares the chain's steady output with the sections' laws.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Returns the left channel's value after almost two seconds of a constant, by which time filters,
// envelopes and parameter ramps have come to rest. It prepares the processor itself, so set the
// parameters before calling it.
float settledOutput(PyrelleFinish& processor, float c)
{
    processor.prepareToPlay(48000.0, 512);
    auto buffer = harness::makeBuffer(2, 96000, [c](int, int) { return c; });
    harness::process(processor, buffer, 512);
    return buffer.getSample(0, 95000);
}

// The expected law of Body for a settled constant y at amount m. At m = 1 the factor is 0.48, so
// 0.3 becomes 0.3 + 0.48 * tanh(0.9) = 0.644.
float body(float y, float m)
{
    return y + m * (0.37f + 0.11f * m) * std::tanh(3.0f * y);
}
// The expected law of Tape for a level y at amount v. At v = 0 the tanh terms cancel and y comes
// back unchanged; at v = 1 the second term vanishes and tanh(1.85 y) * 1.54 / 1.85 is left.
float tape(float y, float v)
{
    const float k = 1.0f + 0.85f * v, m = 1.0f + (0.68f - 0.14f * v) * v;
    return std::tanh(k * y) * m / k + (y - std::tanh(y)) * (1.0f - v);
}
float decibels(float db)
{
    return std::pow(10.0f, db / 20.0f);
}
} // namespace

TEST(FullChain, SectionsRunInSlotOrder)
{
    // Body before Tape gives tape(body(c)); the other way round would give body(tape(c)).
    PyrelleFinish processor(fullChainVariant);
    harness::set(processor, "weight", 1.0f);
    harness::set(processor, "heat", 1.0f);
    // At 0.3 the two orders are easy to tell apart: Body first gives about 0.692, Tape first about
    // 0.828.
    const float c = 0.3f;
    const float out = settledOutput(processor, c);
    EXPECT_NEAR(out, tape(body(c, 1.0f), 1.0f), 5e-4f);
    EXPECT_GT(std::abs(out - body(tape(c, 1.0f), 1.0f)), 0.01f);
}

TEST(FullChain, DensityAndSheenKeepTheirSettledConstantGains)
{
    struct Case
    {
        const char* id;
        float amount, c, expected;
    };
    // Density at 1: a tiny constant gets 1.80612; Sheen above 0.125 passes 0.92 of a constant.
    for (const auto& k : {Case{"ignite", 1.0f, 1e-4f, 1.80612e-4f}, Case{"air", 0.5f, 0.2f, 0.184f}})
    {
        SCOPED_TRACE(k.id);
        PyrelleFinish processor(fullChainVariant);
        harness::set(processor, k.id, k.amount);
        EXPECT_NEAR(settledOutput(processor, k.c), k.expected, std::abs(k.expected) * 2e-3f);
    }
}

TEST(FullChain, OutputCorrectionGivesBackPartOfWhatAttackAdds)
{
    // A quiet constant leaves Attack at 1 + 0.016 punch; the output gain takes 2.7 dB per unit of
    // punch and returns up to 1.55 dB, -1.15 dB in all at punch 1.
    struct Case
    {
        float punch, correctionDb;
    };
    // The part given back grows from nothing at punch 0.4 to the full 1.55 dB at 0.75. So 0.75
    // gives -2.025 + 1.55 = -0.475 dB, while 0.3 gets nothing back and stays at -0.81 dB.
    for (const auto& k : {Case{1.0f, -1.15f}, Case{0.75f, -0.475f}, Case{0.3f, -0.81f}})
    {
        SCOPED_TRACE(k.punch);
        PyrelleFinish processor(fullChainVariant);
        harness::set(processor, "punch", k.punch);
        const float c = 0.1f;
        EXPECT_NEAR(settledOutput(processor, c), c * (1.0f + 0.016f * k.punch) * decibels(k.correctionDb),
                    3e-4f);
    }
}

TEST(FullChain, AttackReadsTheChainInputNotTheSectionsBeforeIt)
{
    // Body lifts 0.25 to about 0.555. Read from the chain input, the level stays in Attack's middle
    // range (gain 1.008 at punch 0.5); read from Body's output it would count as loud (1.18657).
    PyrelleFinish processor(fullChainVariant);
    harness::set(processor, "weight", 1.0f);
    harness::set(processor, "punch", 0.5f);
    const float c = 0.25f;
    // At punch 0.5 the returned part is 0.1 / 0.35 of the way up its ramp, 0.443 dB, which makes
    // the correction -0.907 dB. The two readings of the level then predict about 0.504 and 0.593,
    // further apart than the 0.05 asked for below.
    const float correction = decibels(-2.7f * 0.5f + 1.55f * (0.1f / 0.35f));
    const float out = settledOutput(processor, c);
    EXPECT_NEAR(out, body(c, 1.0f) * 1.008f * correction, 2e-3f);
    EXPECT_GT(std::abs(out - body(c, 1.0f) * 1.18657f * correction), 0.05f);
}

TEST(FullChain, SingleSectionProductsRunTheirOwnSectionAlone)
{
    struct Case
    {
        int variant;
        const char* id;
        float amount, c, expected;
    };
    // Variants 0 to 4 each have a single amount parameter set here. The expected values come from
    // the same laws as in the full chain, for example 0.2 + 0.48 * tanh(0.6) = 0.458 for Body.
    const Case cases[] = {
        {0, "weight", 1.0f, 0.2f, body(0.2f, 1.0f)},
        {1, "heat", 1.0f, 0.5f, tape(0.5f, 1.0f)},
        {2, "air", 1.0f, 0.2f, 0.184f},
        // Attack's level correction rides on its amount, so its own product keeps it too.
        {3, "punch", 1.0f, 0.1f, 0.1016f * decibels(-1.15f)},
        {4, "ignite", 1.0f, 1e-4f, 1.80612e-4f},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.variant);
        PyrelleFinish processor(k.variant);
        harness::set(processor, k.id, k.amount);
        EXPECT_NEAR(settledOutput(processor, k.c), k.expected, std::abs(k.expected) * 2e-3f);
        // Exactly 0, so the limiter has had no share in the output compared above.
        EXPECT_EQ(processor.getLimiterReduction(), 0.0f);
    }
}

TEST(FullChain, ExtremeInputLeavesEverySectionFiniteAndRecovers)
{
    PyrelleFinish processor(fullChainVariant);
    for (const char* id : {"weight", "ignite", "heat", "air", "punch"})
        harness::set(processor, id, 0.8f);
    harness::set(processor, "in", 24.0f);
    processor.prepareToPlay(48000.0, 512);

    auto extreme =
        harness::makeBuffer(2, 9600,
                            [](int c, int i)
                            {
                                // Three samples up and four down leave a constant part as well as
                                // the alternation, and the two channels differ in level. With the
                                // input gain of 24 dB, a factor of about 15.8, the peaks reach
                                // roughly 1.6e7.
                                if (i < 3200)
                                    return (i % 7 < 3 ? 1e6f : -1e6f) * (c ? 1.0f : 0.5f); // very loud
                                if (i < 6400)
                                    return 1e-39f; // denormal range
                                return 0.9f;       // loud DC
                            });
    harness::process(processor, extreme, 512);
    for (int i = 0; i < extreme.getNumSamples(); ++i)
        ASSERT_TRUE(std::isfinite(extreme.getSample(0, i)) && std::isfinite(extreme.getSample(1, i))) << i;

    // The processor is not prepared again, so whatever the extreme block left in filters and
    // envelopes is still there when the quiet signal starts.
    harness::set(processor, "in", 0.0f);
    auto quiet = harness::makeBuffer(
        2, 48000, [](int, int i) { return 0.1f * std::sin(0.02f * static_cast<float>(i)); });
    harness::process(processor, quiet, 512);
    // The second half is measured, after half a second of recovery. The upper bound catches a
    // state that is still blown up, the lower one an output that has gone silent.
    EXPECT_LT(quiet.getMagnitude(24000, 24000), 1.0f);
    EXPECT_GT(quiet.getMagnitude(24000, 24000), 0.05f);
    for (const auto& state : processor.getChain().channelStates)
        for (float v : {state.bodyEnvelope, state.attackFast, state.attackSlow, state.attackLevel,
                        state.densityLowpass})
            EXPECT_TRUE(std::isfinite(v));
}

// A float can hold 3e38: a burst of absurd but finite samples, at the loudest input gain, must not
// overflow anywhere. One clean block later the output is finite again, in every product.
TEST(FullChain, AbsurdInputAtFullGainIsFiniteAgainWithinOneCleanBlock)
{
    const float largest = std::numeric_limits<float>::max();
    struct Burst
    {
        const char* what;
        // At 24 dB of input gain 3e37 becomes about 4.8e38, more than the 3.4e38 a float can hold,
        // so the gain stage alone already leaves the range.
        std::function<float(int, int)> sample;
    } const bursts[] = {
        {"3e37 steady", [](int, int) { return 3e37f; }},
        {"3e37 alternating", [](int c, int i) { return (i + c) % 2 ? 3e37f : -3e37f; }},
        {"largest float and infinities", [largest](int, int i) {
             return i % 3 == 0 ? largest : (i % 3 == 1 ? -std::numeric_limits<float>::infinity() : -largest);
         }},
    };
    for (int variant : {fullChainVariant, 0, 1, 2, 3, 4})
        for (const auto& burst : bursts)
        {
            SCOPED_TRACE(testing::Message() << "variant " << variant << ", " << burst.what);
            auto processor = harness::prepared(variant);
            // A single-section product lacks the other sections' parameters, so each id is looked
            // up before it is set.
            for (const char* id : {"weight", "ignite", "heat", "air", "punch"})
                if (processor->getParameterTree().getParameter(id) != nullptr)
                    harness::set(*processor, id, 1.0f);
            if (variant < 0)
                harness::set(*processor, "in", 24.0f);
            // Switches the display analysis on before the burst, so that its filters meet the same
            // samples as the audio path.
            processor->getAnalysisFeed().active.store(true);

            auto bad = harness::makeBuffer(2, 2048, burst.sample);
            harness::process(*processor, bad, 512);
            auto clean = harness::makeBuffer(2, 512, [](int, int i) { return 0.1f * std::sin(0.05f * (float)i); });
            harness::process(*processor, clean, 512);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE(std::isfinite(clean.getSample(c, i))) << c << ", " << i;

            auto& feed = processor->getAnalysisFeed();
            for (float v : {feed.level.load(), feed.lowRms.load(), feed.midRms.load(), feed.highRms.load()})
                EXPECT_TRUE(std::isfinite(v)) << "the display analysis recovers too";
        }
}

TEST(FullChain, EverySectionSwitchedOffKeepsItsStateUntilSwitchedOn)
{
    // Everything a section remembers, for both channels.
    auto snapshot = [](const SignalChain& chain)
    {
        std::vector<float> state;
        for (const auto& c : chain.channelStates)
            state.insert(state.end(),
                         {c.bodyEnvelope, c.attackFast, c.attackSlow, c.attackLevel, c.densityLowpass});
        for (const auto* filters :
             {&chain.body.bodyBandPass, &chain.sheen.sheenHighPass, &chain.sheen.sheenBandPass})
            for (const auto& f : *filters)
                state.insert(state.end(), f.state.begin(), f.state.end());
        return state;
    };
    auto noise = [](int c, int i) { return 0.4f * std::sin(0.37f * static_cast<float>(i * (c + 2))); };

    for (const auto& row : sectionTable)
    {
        SCOPED_TRACE(row.displayName);
        PyrelleFinish processor(fullChainVariant);
        harness::set(processor, row.amountId, 1.0f);
        processor.prepareToPlay(48000.0, 512);
        auto buffer = harness::makeBuffer(2, 4800, noise);
        harness::process(processor, buffer, 512);

        harness::set(processor, row.enableId, 0.0f);
        // Leaves time for the switch-off fade to finish. A section still fading out is still
        // running, so a snapshot taken before this point would not yet be frozen.
        auto ramp = harness::makeBuffer(2, 1200, noise); // 25 ms
        harness::process(processor, ramp, 512);
        const auto frozen = snapshot(processor.getChain());
        auto more = harness::makeBuffer(2, 4800, noise);
        harness::process(processor, more, 512);
        // Compared for exact equality: a section that is off must not be run at all, since even a
        // slow decay of its envelopes would change the values.
        EXPECT_EQ(snapshot(processor.getChain()), frozen);

        harness::set(processor, row.enableId, 1.0f);
        harness::process(processor, more, 512);
        if (row.slot != tapeSlot) // Tape remembers nothing
            EXPECT_NE(snapshot(processor.getChain()), frozen);
    }
}
