/*
 * Runs whole processors, built as the full chain or as the body section alone, and compares their
 * output, latency, smoothers and limiter state with values worked out here. Most tests set
 * parameters, call prepareToPlay, push a buffer through harness::process in host-sized blocks and
 * then read the buffer or the public chain. The order matters: settings made before a prepare are
 * in force from the first frame, while settings made after it ramp in. Where rounding is no excuse
 * for a difference, buffers are compared bit for bit, so the generated noise has to be repeatable.
 */
#include "support/ProcessorHarness.h"
#include "support/SectionSignals.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using harness::makeBuffer;

namespace
{
// Deterministic noise in [-0.5, 0.5), different per channel.
float noise(int channel, int i)
{
    // Channels read the same sequence from starting points 1000003 apart. The noise buffers here
    // hold at most 4800 frames, so two channels do not overlap.
    return 0.5f * section_signals::noise(i + 1000003 * channel);
}

// Used beside the bitwise comparisons, because a NaN with the same bits in both buffers would pass
// those.
bool allFinite(const juce::AudioBuffer<float>& a)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (!std::isfinite(a.getSample(c, i)))
                return false;
    return true;
}

int oversamplerLatency()
{
    // Two channels and two doubling stages, so four times the host rate. The last argument asks
    // for a whole-sample latency, so the rounding below only changes the type.
    juce::dsp::Oversampling<float> reference(2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                             true, true);
    reference.initProcessing(512);
    return juce::roundToInt(reference.getLatencyInSamples());
}
} // namespace

TEST(SignalChain, PassesAudioUntouchedBeforePrepareAndAfterRelease)
{
    PyrelleFinish processor(bodySection);
    // Full weight would change the noise if the section ran, so identical bits show that the block
    // was passed through and not merely processed at zero amount.
    harness::set(processor, "weight", 1.0f);
    const auto input = makeBuffer(2, 256, noise);

    auto buffer = input;
    harness::process(processor, buffer, 256);
    EXPECT_TRUE(test_signals::sameBits(buffer, input)) << "before the first prepare";

    processor.prepareToPlay(48000.0, 256);
    processor.releaseResources();
    // Start again from the input, so that the second check does not depend on what the first call
    // did.
    buffer = input;
    harness::process(processor, buffer, 256);
    EXPECT_TRUE(test_signals::sameBits(buffer, input)) << "after release";
}

TEST(SignalChain, ReportsTheOversamplersLatencyAtEveryPrepare)
{
    const int expected = oversamplerLatency();
    // Zero must not be the right answer, because the loop below uses zero as its marker for a
    // latency that was not reported.
    ASSERT_GT(expected, 0);
    PyrelleFinish processor(fullChainVariant);
    for (double rate : {44100.0, 96000.0, 22050.0, 768000.0})
    {
        // Wipe the value from the previous pass. The expected latency is the same at all four
        // rates, so a prepare that forgot to report it would otherwise go unnoticed.
        processor.setLatencySamples(0);
        processor.prepareToPlay(rate, 300);
        EXPECT_EQ(processor.getLatencySamples(), expected) << rate;
    }
}

TEST(SignalChain, BlockSizeOfZeroOrLessPreparesForSingleFrames)
{
    for (int block : {0, -5})
    {
        PyrelleFinish processor(bodySection);
        processor.prepareToPlay(48000.0, block);
        // The largest chunk must be at least one frame, or a host block could not be cut into
        // chunks that make progress.
        EXPECT_EQ(processor.getChain().getMaxBlock(), 1);
    }
}

TEST(SignalChain, LongHostBlocksAreCutIntoChunksWithoutChangingTheSound)
{
    // Sections and oversampling filters carry their state sample by sample, so cutting the same
    // audio at other places must give the same bits.
    const auto input = makeBuffer(2, 3000, noise);
    auto reference = input;
    auto p1 = harness::prepared(fullChainVariant, 48000.0, 64);
    harness::set(*p1, "weight", 0.8f);
    harness::set(*p1, "in", 3.0f);
    // Prepare again after the settings, so that weight and input gain start at their targets and
    // the reference holds no ramp.
    p1->prepareToPlay(48000.0, 64);
    harness::process(*p1, reference, 64);
    // Guards the comparisons below: two processors that both left the audio alone would also agree
    // bit for bit.
    EXPECT_FALSE(test_signals::sameBits(reference, input));

    struct Case
    {
        int prepared, hostBlock;
    };
    // With 64 prepared, a host block of 1000 becomes 15 full chunks and one of 40. The case
    // prepared with 0 runs frame by frame, and 512 / 37 covers host blocks far shorter than the
    // prepared size.
    for (const auto& c : {Case{64, 1000}, Case{64, 3000}, Case{0, 700}, Case{512, 37}})
    {
        SCOPED_TRACE(testing::Message() << c.prepared << " / " << c.hostBlock);
        auto p = harness::prepared(fullChainVariant, 48000.0, c.prepared);
        harness::set(*p, "weight", 0.8f);
        harness::set(*p, "in", 3.0f);
        p->prepareToPlay(48000.0, c.prepared);
        auto buffer = input;
        harness::process(*p, buffer, c.hostBlock);
        EXPECT_TRUE(test_signals::sameBits(buffer, reference));
    }
}

TEST(SignalChain, SmoothersRampOver25MillisecondsOfOversampledFrames)
{
    // 44.1 kHz runs the sections at 176.4 kHz: 4410 frames, 1102.5 host samples.
    auto processor = harness::prepared(bodySection, 44100.0, 4096);
    // Set after the prepare on purpose: the smoother then has to travel from its default of 0 to 1
    // instead of starting there.
    harness::set(*processor, "weight", 1.0f);
    const auto& weight = processor->getChain().slotSmoothers[bodySlot];

    // 1102 host frames are 4408 oversampled ones, two steps short of the 4410 in the ramp, so the
    // value must be close to 1 but below it.
    auto block = makeBuffer(2, 1102, noise);
    harness::process(*processor, block, 4096);
    EXPECT_GT(weight.getCurrentValue(), 0.99f);
    EXPECT_LT(weight.getCurrentValue(), 1.0f);

    // One more host frame brings four more steps, 4412 in all, which passes the end of the ramp.
    // The value must then be exactly 1, with no rounding left over from the steps.
    auto one = makeBuffer(2, 1, noise);
    harness::process(*processor, one, 4096);
    EXPECT_EQ(weight.getCurrentValue(), 1.0f);
}

TEST(SignalChain, PrepareSnapsSmoothersToTheCurrentSettings)
{
    PyrelleFinish processor(fullChainVariant);
    harness::set(processor, "in", -6.0f);
    harness::set(processor, "weight", 0.5f);
    harness::set(processor, "ignite", 0.5f);
    // The section's amount is set to 0.5 but its switch is off. The smoother should aim at 0,
    // since the switch acts through the same ramp as the amount.
    harness::set(processor, "density_enabled", 0.0f);
    processor.prepareToPlay(48000.0, 512);
    const auto& smoothers = processor.getChain().slotSmoothers;
    // The gain smoothers hold decibels, not linear factors, so the setting appears here unchanged.
    EXPECT_FLOAT_EQ(smoothers[inputGainSlot].getCurrentValue(), -6.0f);
    EXPECT_FLOAT_EQ(smoothers[bodySlot].getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ(smoothers[densitySlot].getCurrentValue(), 0.0f) << "switched off";
    EXPECT_FALSE(smoothers[bodySlot].isSmoothing());
}

TEST(SignalChain, SettledConstantInputFollowsTheBodyLaw)
{
    for (float c : {0.01f, 0.1f, 0.3f, -0.2f})
    {
        SCOPED_TRACE(c);
        auto processor = harness::prepared(bodySection, 48000.0, 512);
        harness::set(*processor, "weight", 1.0f);
        processor->prepareToPlay(48000.0, 512);
        // One second of a constant gives the envelope and the filters time to settle; only the
        // last frame is judged.
        auto buffer = makeBuffer(2, 48000, [c](int, int) { return c; });
        harness::process(*processor, buffer, 512);
        // For c = 0.1 this is 0.1 + 0.48 * tanh(0.3) = 0.1 + 0.48 * 0.2913, about 0.2398. The law
        // is odd, so -0.2 gives the mirror image of what 0.2 would.
        const float expected = c + 0.48f * std::tanh(3.0f * c);
        EXPECT_NEAR(buffer.getSample(0, 47999), expected, 2e-4f);
        EXPECT_NEAR(buffer.getSample(1, 47999), expected, 2e-4f);
    }
}

TEST(SignalChain, ZeroAmountsAndUnityGainsLeaveOnlyTheOversamplingFilters)
{
    // The output lags the input by this many host samples, so it is compared with the sine
    // evaluated that much earlier.
    const int latency = oversamplerLatency();
    for (int variant : {fullChainVariant, bodySection})
    {
        SCOPED_TRACE(variant);
        auto processor = harness::prepared(variant, 48000.0, 512);
        auto sine = [](int, int i)
        { return 0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 100.0f * i / 48000.0f); };
        auto buffer = makeBuffer(2, 9600, sine);
        harness::process(*processor, buffer, 512);
        // The first half is skipped while the filters settle. The sine repeats after 480 samples,
        // and a step of 37 shares no factor with 480, so the checks fall on different phases.
        for (int i = 4800; i < 9600; i += 37)
            EXPECT_NEAR(buffer.getSample(0, i), sine(0, i - latency), 0.01f) << i;
    }
}

TEST(SignalChain, InputAndOutputGainsStageInDecibels)
{
    struct Case
    {
        float inDb, outDb, gain;
    };
    // The gains are 10^(dB/20) of the sum: 6 dB gives 1.9953, so 0.1 comes out as 0.19953. In the
    // third case -24 and +24 dB must cancel, which shows that both stages act.
    for (const auto& c : {Case{6.0f, 0.0f, 1.9953f}, Case{6.0f, -6.0f, 1.0f}, Case{-24.0f, 24.0f, 1.0f},
                          Case{0.0f, -12.0f, 0.2512f}})
    {
        SCOPED_TRACE(testing::Message() << c.inDb << " dB in, " << c.outDb << " dB out");
        PyrelleFinish processor(fullChainVariant);
        harness::set(processor, "in", c.inDb);
        harness::set(processor, "out", c.outDb);
        processor.prepareToPlay(48000.0, 512);
        auto buffer = makeBuffer(2, 24000, [](int, int) { return 0.1f; });
        harness::process(processor, buffer, 512);
        EXPECT_NEAR(buffer.getSample(0, 23999), 0.1f * c.gain, 1e-4f);
    }
}

TEST(SignalChain, SwitchedOffSectionRampsDownThenKeepsItsStateFrozen)
{
    auto processor = harness::prepared(bodySection, 48000.0, 512);
    harness::set(*processor, "weight", 1.0f);
    auto buffer = makeBuffer(2, 4800, noise);
    harness::process(*processor, buffer, 512);

    harness::set(*processor, "body_enabled", 0.0f);
    // At 48 kHz the ramp takes 1200 host frames, so this buffer ends exactly where the amount
    // reaches zero.
    auto ramp = makeBuffer(2, 1200, noise); // 25 ms
    harness::process(*processor, ramp, 512);
    const auto& chain = processor->getChain();
    EXPECT_EQ(chain.slotSmoothers[bodySlot].getCurrentValue(), 0.0f);

    // Copies taken once the ramp is over. The chain itself is held by reference, so the later
    // checks read live state against these.
    const float frozen = chain.channelStates[0].bodyEnvelope;
    const auto filterState = chain.body.bodyBandPass[0].state;
    // Fresh noise would move the envelope and the filter if the section still ran, so equal values
    // mean that it was skipped altogether.
    auto more = makeBuffer(2, 2000, noise);
    harness::process(*processor, more, 512);
    EXPECT_EQ(chain.channelStates[0].bodyEnvelope, frozen);
    EXPECT_EQ(chain.body.bodyBandPass[0].state, filterState);

    harness::set(*processor, "body_enabled", 1.0f);
    harness::process(*processor, more, 512);
    EXPECT_NE(chain.channelStates[0].bodyEnvelope, frozen) << "resumes when switched on";
}

TEST(SignalChain, MonoProcessesLikeOneChannelOfStereo)
{
    auto mono = harness::prepared(bodySection, 48000.0, 512, 1);
    auto stereo = harness::prepared(bodySection, 48000.0, 512, 2);
    for (auto* p : {mono.get(), stereo.get()})
    {
        harness::set(*p, "weight", 0.6f);
        p->prepareToPlay(48000.0, 512);
    }
    auto monoBuffer = makeBuffer(1, 4000, noise);
    // Only the left channel matches the mono buffer; the right one gets noise from channel 5. Any
    // linking between the channels would make the left output differ from mono.
    auto stereoBuffer = makeBuffer(2, 4000, [](int c, int i) { return noise(c == 0 ? 0 : 5, i); });
    harness::process(*mono, monoBuffer, 512);
    harness::process(*stereo, stereoBuffer, 512);
    EXPECT_EQ(std::memcmp(monoBuffer.getReadPointer(0), stereoBuffer.getReadPointer(0), sizeof(float) * 4000),
              0);
}

TEST(SignalChain, NonFiniteInputSamplesAreSilencedAndTheOutputRecovers)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (int variant : {bodySection, fullChainVariant})
    {
        SCOPED_TRACE(variant);
        auto poisoned = harness::prepared(variant);
        auto clean = harness::prepared(variant);
        for (auto* p : {poisoned.get(), clean.get()})
        {
            harness::set(*p, "weight", 1.0f);
            // A negative variant is the full chain, and the limiter switch is set only there
            // because the body product has just two parameters, neither of them this one.
            if (variant < 0)
                harness::set(*p, "limiter_enabled", 1.0f);
        }

        auto input = makeBuffer(2, 4096, noise);
        auto expected = input;
        // The three values land on channel 0 at frame 100, channel 1 at frame 800 and channel 0 at
        // frame 1500. The second processor gets plain zeros in the same places.
        for (int k = 0; k < 3; ++k)
        {
            input.setSample(k % 2, 100 + 700 * k, bad[k]);
            expected.setSample(k % 2, 100 + 700 * k, 0.0f);
        }
        harness::process(*poisoned, input, 512);
        harness::process(*clean, expected, 512);
        EXPECT_TRUE(allFinite(input));
        // Equal bits through the whole buffer mean that the bad samples were replaced before they
        // could reach an envelope, a filter or the limiter, where they would have left a trace in
        // later frames.
        EXPECT_TRUE(test_signals::sameBits(input, expected));
    }
}

TEST(SignalChain, SingleSectionProductRunsNoGainsAndNoLimiter)
{
    auto processor = harness::prepared(bodySection);
    auto buffer = makeBuffer(2, 4800, [](int, int i) { return i % 2 ? 0.99f : -0.99f; });
    harness::process(*processor, buffer, 512);
    EXPECT_EQ(processor->getLimiterReduction(), 0.0f);
    EXPECT_FALSE(processor->getChain().isLimiterAvailable());
    // A target of 0 dB is unity gain: the smoother slots exist in the single-section product too,
    // but stay neutral.
    EXPECT_EQ(processor->getChain().slotSmoothers[inputGainSlot].getTargetValue(), 0.0f);
    EXPECT_EQ(processor->getChain().slotSmoothers[outputGainSlot].getTargetValue(), 0.0f);
}

TEST(SignalChain, LimiterReductionIsPublishedWhileTheLimiterIsOn)
{
    auto processor = harness::prepared(fullChainVariant);
    harness::set(*processor, "in", 12.0f);
    harness::set(*processor, "limiter_enabled", 1.0f);
    harness::set(*processor, "limiter_release", 1.0f);
    auto loud = [](int, int i)
    { return 0.9f * std::sin(2.0f * juce::MathConstants<float>::pi * 200.0f * i / 48000.0f); };

    // 12 dB is a factor of 3.98, so the peaks reach about 3.58 and stand some 11 dB above the
    // ceiling. The limiter has to work on them.
    auto buffer = makeBuffer(2, 9600, loud);
    harness::process(*processor, buffer, 512);
    EXPECT_GT(processor->getLimiterReduction(), 0.1f);
    // Only the second half is measured, after the input gain has finished its ramp.
    EXPECT_LE(buffer.getMagnitude(4800, 4800), 1.0f) << "held at the 0 dB ceiling";

    harness::set(*processor, "limiter_enabled", 0.0f);
    auto next = makeBuffer(2, 512, loud);
    harness::process(*processor, next, 512);
    // Switching off must clear the published figure, or a meter would go on showing the last
    // reduction.
    EXPECT_EQ(processor->getLimiterReduction(), 0.0f);
}

TEST(SignalChain, LimiterThatRefusesTheRateIsLeftOutUntilTheNextPrepare)
{
    PyrelleFinish processor(fullChainVariant);
    harness::set(processor, "in", 12.0f);
    harness::set(processor, "limiter_enabled", 1.0f);
    auto loud = [](int, int i) { return 0.9f * std::sin(0.01f * static_cast<float>(i)); };

    // The refusal has to stay inside prepareToPlay, because the rest of the chain can still run at
    // this rate.
    EXPECT_NO_THROW(processor.prepareToPlay(768000.0, 512));
    EXPECT_FALSE(processor.getChain().isLimiterAvailable());
    auto buffer = makeBuffer(2, 20000, loud);
    EXPECT_NO_THROW(harness::process(processor, buffer, 512));
    EXPECT_TRUE(allFinite(buffer));
    EXPECT_EQ(processor.getLimiterReduction(), 0.0f);
    // The peaks are about 3.58 after the gain, so a level above 2 shows that the input gain was
    // applied and nothing held it down.
    EXPECT_GT(buffer.getMagnitude(10000, 10000), 2.0f) << "the chain still runs, unlimited";

    EXPECT_NO_THROW(processor.prepareToPlay(48000.0, 2000000));
    EXPECT_FALSE(processor.getChain().isLimiterAvailable()) << "block above the limiter's capacity";
    EXPECT_LT(processor.getChain().limiterBuffer.capacity(), 2000000u) << "no buffer for a refused size";

    // Availability is decided anew at each prepare, so an earlier refusal must not stick.
    processor.prepareToPlay(48000.0, 512);
    EXPECT_TRUE(processor.getChain().isLimiterAvailable());
    buffer = makeBuffer(2, 20000, loud);
    harness::process(processor, buffer, 512);
    EXPECT_GT(processor.getLimiterReduction(), 0.0f);
}
