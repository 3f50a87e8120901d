/*
 * Exercises the processor as a host sees it: names, programs, latency, bypass, bus layouts, odd
 * blocks and the editor. Tests that only ask questions construct the processor directly, while
 * most of those that run audio take a prepared one from the harness. Audio is processed in place,
 * so a test's buffer holds the input before the calls and the output after them, and expected
 * values are computed again from the input function. Many tests loop over variants, where a
 * negative number is the full chain and 0 to 4 are the single sections.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

TEST(ProcessorFrame, EachVariantReportsItsProductNameAndStateType)
{
    struct Case
    {
        int variant;
        const char* name;
        const char* stateType;
    };
    // -5 stands beside -1 to show that negative variants share one name and one state type.
    const Case cases[] = {
        {-1, "Orvask Telleran Zephane Master", "PyrelleFinish"},
        {-5, "Orvask Telleran Zephane Master", "PyrelleFinish"},
        {0, "Orvask Telleran Body", "KqBody"},
        {1, "Orvask Telleran Tape", "KqTape"},
        {2, "Orvask Telleran Sheen", "KqSheen"},
        {3, "Orvask Telleran Attack", "KqAttack"},
        {4, "Orvask Telleran Density", "KqDensity"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.variant);
        PyrelleFinish processor(c.variant);
        EXPECT_EQ(processor.getName(), c.name);
        EXPECT_EQ(processor.getParameterTree().state.getType().toString(), c.stateType);
    }
}

TEST(ProcessorFrame, NoMidiNoTailOneDefaultProgramInEveryVariant)
{
    for (int variant : {-1, 0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(variant);
        PyrelleFinish processor(variant);
        EXPECT_FALSE(processor.acceptsMidi());
        EXPECT_FALSE(processor.producesMidi());
        EXPECT_FALSE(processor.isMidiEffect());
        EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
        EXPECT_FALSE(processor.supportsDoublePrecisionProcessing());
        // With no bypass parameter a JUCE host bypasses through processBlockBypassed, which is why
        // the bypass tests below call it directly.
        EXPECT_EQ(processor.getBypassParameter(), nullptr);
        EXPECT_EQ(processor.getNumPrograms(), 1);
        EXPECT_EQ(processor.getCurrentProgram(), 0);
        EXPECT_EQ(processor.getProgramName(0), "Default");
        // Index 1 is past the only program and gives an empty name. Renaming program 0 must have
        // no effect either.
        EXPECT_EQ(processor.getProgramName(1), "");
        processor.changeProgramName(0, "Renamed");
        EXPECT_EQ(processor.getProgramName(0), "Default");
    }
}

TEST(ProcessorFrame, LatencyIsReportedFromConstructionAndMatchesEveryPrepare)
{
    for (int variant : {-1, 0, 3})
    {
        SCOPED_TRACE(variant);
        PyrelleFinish processor(variant);
        // Read before any prepareToPlay, since a host may ask this early. The value is in samples
        // and must be the same at 44.1 kHz and 192 kHz.
        const int beforePrepare = processor.getLatencySamples();
        EXPECT_GT(beforePrepare, 0);
        for (double rate : {44100.0, 192000.0})
        {
            processor.prepareToPlay(rate, 64);
            EXPECT_EQ(processor.getLatencySamples(), beforePrepare) << rate;
        }
    }
}

TEST(ProcessorFrame, HostBypassIsTheInputDelayedByTheLatencyOnceItsFadeIsOver)
{
    // Each channel has its own phase, so swapped or mixed channels would not pass the comparison.
    const auto input = [](int c, int i) { return std::sin(0.03f * (float)i + (float)c); };
    // The fade's length in samples at the 48 kHz used below; the exact comparison starts only
    // after it.
    const int fade = juce::roundToInt(HostBypass::fadeSeconds * 48000.0);
    for (int variant : {-1, 0})
    {
        SCOPED_TRACE(variant);
        {
            // prepareToPlay is left out on purpose: with no delay set up yet, the output must
            // equal the input with no latency.
            PyrelleFinish unprepared(variant);
            auto buffer = harness::makeBuffer(2, 64, input);
            juce::MidiBuffer midi;
            unprepared.processBlockBypassed(buffer, midi);
            EXPECT_EQ(buffer.getSample(1, 10), input(1, 10)) << "unprepared: the audio passes unchanged";
        }

        auto processor = harness::prepared(variant, 48000.0, 100);
        const int latency = processor->getLatencySamples();
        ASSERT_GT(latency, 0);
        juce::MidiBuffer midi;
        auto signal = harness::makeBuffer(2, 2000, input);
        // Twenty blocks of 100: the first five are processed, the other fifteen bypassed.
        for (int start = 0; start < 2000; start += 100)
        {
            // A view into signal, not a copy, so the result is written back over the input.
            juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), 2, start, 100);
            // Processed, then bypassed: the bypass continues from the samples the chain heard.
            if (start < 500)
                processor->processBlock(block, midi);
            else
                processor->processBlockBypassed(block, midi);
        }
        // Compared for exact equality: past the fade the bypass may only delay the samples, not
        // recompute them.
        for (int c = 0; c < 2; ++c)
            for (int i = 500 + fade; i < 2000; ++i)
                ASSERT_EQ(signal.getSample(c, i), input(c, i - latency)) << c << ", " << i;

        // Bypassed from the first block after a prepare: nothing to fade from.
        processor->prepareToPlay(48000.0, 100);
        // The prepare above must clear what was heard before; otherwise this block would begin
        // with a fade from the old audio.
        auto bypassedFromTheStart = harness::makeBuffer(2, 100, input);
        processor->processBlockBypassed(bypassedFromTheStart, midi);
        // Samples before the latency would come from ahead of the block, so the check starts where
        // the delayed input begins.
        for (int i = latency; i < 100; ++i)
            ASSERT_EQ(bypassedFromTheStart.getSample(0, i), input(0, i - latency)) << i;
    }
}

// Switching the host's bypass on and off, with every amount at 0.7 and a loud sine going through:
// no step between samples may be larger than the steady signal's own, on either side.
TEST(ProcessorFrame, HostBypassSwitchesBothWaysWithoutAClick)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int segment = 14400; // 0.3 s: active, bypassed, active again
    // 1 kHz at 48 kHz is 48 samples per cycle, so at amplitude 0.5 the sine itself moves by at
    // most about 0.065 per sample. A click would stand out against that.
    const auto sine = [](int, int i) { return 0.5f * std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f * (float)i / 48000.0f); };
    for (int variant : {-1, 0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(variant);
        auto processor = harness::prepared(variant, rate, block);
        // A single-section product has just one of these amounts, so ids it lacks are skipped.
        for (const auto& row : sectionTable)
            if (processor->getParameterTree().getParameter(row.amountId) != nullptr)
                harness::set(*processor, row.amountId, 0.7f);

        auto signal = harness::makeBuffer(2, 3 * segment, sine);
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += block)
        {
            // The signal's 43200 samples are not a multiple of 512, so the last block is only 192
            // long.
            const int n = std::min(block, signal.getNumSamples() - start);
            juce::AudioBuffer<float> view(signal.getArrayOfWritePointers(), 2, start, n);
            // The block's start decides, so each switch falls on the first block edge at or after
            // the segment boundary.
            if (start >= segment && start < 2 * segment)
                processor->processBlockBypassed(view, midi);
            else
                processor->processBlock(view, midi);
        }

        // Both samples of each pair lie inside from to to, so a step across either end of the
        // window is not counted.
        const auto largestStep = [&](int from, int to) {
            float largest = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = from + 1; i < to; ++i)
                    largest = std::max(largest, std::abs(signal.getSample(c, i) - signal.getSample(c, i - 1)));
            return largest;
        };
        // The steady parts, away from the start and from both switches (which fall on block edges).
        const int firstSwitch = (segment + block - 1) / block * block;
        // Rounds up to a block edge, as the loop above did: 14400 becomes 14848 for the first
        // switch, and 28800 becomes 29184 for the second.
        const int secondSwitch = (2 * segment + block - 1) / block * block;
        // The baseline is taken from the 0.1 s before each switch, one stretch active and one
        // bypassed. The larger wins because the chain may change the sine's slope.
        const float steady = std::max(largestStep(firstSwitch - 4800, firstSwitch),
                                      largestStep(secondSwitch - 4800, secondSwitch));
        // The window opens 100 samples early so that the step across the switch itself is
        // included, and it runs 50 ms past it. The 5 % leaves room for small ripples.
        EXPECT_LE(largestStep(firstSwitch - 100, firstSwitch + 2400), 1.05f * steady) << "into bypass";
        EXPECT_LE(largestStep(secondSwitch - 100, secondSwitch + 2400), 1.05f * steady) << "out of bypass";
    }
}

// What an embedding host or a parameter flush may hand over: nothing to process, and no crash.
TEST(ProcessorFrame, BlocksWithNoChannelsOrNoSamplesAreLeftAsTheyAre)
{
    float left[4] = {0.25f, 0.25f, 0.25f, 0.25f}, right[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float* samples[] = {left, right};
    // With zero samples even the channel pointers may be null, so they must not be followed.
    float* nothing[] = {nullptr, nullptr};
    struct Case
    {
        const char* what;
        float* const* channels;
        int numChannels, numSamples;
    };
    const Case cases[] = {
        {"no channels", samples, 0, 4},
        {"no samples", samples, 2, 0},
        {"null channels and no samples", nothing, 2, 0},
    };
    for (int variant : {-1, 0})
        for (const auto& c : cases)
            for (bool bypassed : {false, true})
            {
                SCOPED_TRACE(juce::String(c.what) + (bypassed ? ", bypassed" : "") + ", variant " + juce::String(variant));
                auto processor = harness::prepared(variant, 48000.0, 512);
                // The buffer refers to the arrays above without copying, so a stray write would
                // land in them.
                juce::AudioBuffer<float> buffer(c.channels, c.numChannels, c.numSamples);
                juce::MidiBuffer midi;
                if (bypassed)
                    processor->processBlockBypassed(buffer, midi);
                else
                    processor->processBlock(buffer, midi);
                // The arrays hold real samples although the buffer claims no channels or no
                // samples. In the null case they are not attached, and the point is only that the
                // call returns.
                EXPECT_EQ(left[3], 0.25f);
                EXPECT_EQ(right[0], 0.5f);
            }
}

// The play head is asked for the transport while the display analysis runs, so it can see the
// floating-point mode the analysis runs in.
struct ModeRecordingPlayHead final : juce::AudioPlayHead
{
    // Must be const to override the base method, which is why the recorded flag is mutable.
    juce::Optional<PositionInfo> getPosition() const override
    {
        flushesDenormals = juce::FloatVectorOperations::areDenormalsDisabled();
        return PositionInfo{};
    }
    // Starts false, so the test also fails if the play head is never asked.
    mutable bool flushesDenormals = false;
};

TEST(ProcessorFrame, DisplayAnalysisRunsWithDenormalsFlushed)
{
    auto processor = harness::prepared(fullChainVariant);
    ModeRecordingPlayHead playHead;
    processor->setPlayHead(&playHead);
    // The analysis runs only while the feed is active, and without it the play head would not be
    // consulted for the display.
    processor->getAnalysisFeed().active.store(true);
    // Puts the thread in the mode where denormals are kept, so flushing seen inside the call must
    // have been switched on by the processor.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport(false);

    // 1e-39 is below the smallest normal float, about 1.18e-38, so the input itself is denormal.
    auto buffer = harness::makeBuffer(2, 512, [](int, int) { return 1e-39f; });
    harness::process(*processor, buffer, 512);
    EXPECT_TRUE(playHead.flushesDenormals);
    EXPECT_FALSE(juce::FloatVectorOperations::areDenormalsDisabled()) << "the host's mode is given back";
    // The play head is declared after the processor and so is destroyed first; the pointer is
    // cleared before that happens.
    processor->setPlayHead(nullptr);
}

TEST(ProcessorFrame, BusesAreStereoInputAndOutputByDefault)
{
    PyrelleFinish processor(bodySection);
    // Asserted, not just expected, because the bus pointers below are dereferenced.
    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);
}

TEST(ProcessorFrame, OnlyMonoToMonoAndStereoToStereoAreAccepted)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* why;
        Set in, out;
        bool accepted;
    };
    // Equal layouts on both sides are not enough, as the last three rows show, and mono and stereo
    // may not be mixed.
    const Case cases[] = {
        {"mono to mono", Set::mono(), Set::mono(), true},
        {"stereo to stereo", Set::stereo(), Set::stereo(), true},
        {"mono to stereo", Set::mono(), Set::stereo(), false},
        {"stereo to mono", Set::stereo(), Set::mono(), false},
        {"disabled input", Set::disabled(), Set::stereo(), false},
        {"both disabled", Set::disabled(), Set::disabled(), false},
        {"surround", Set::create5point1(), Set::create5point1(), false},
        {"quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false},
    };
    PyrelleFinish processor(bodySection);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        // This only asks whether the layout would do and does not apply it, so one processor can
        // serve every case.
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.accepted);
    }
}

TEST(ProcessorFrame, EditorOpensAtItsPanelSizeAndClosesCleanly)
{
    struct Case
    {
        int variant, width, height;
    };
    for (const auto& c : {Case{-1, 1200, 400}, Case{0, 330, 440}, Case{4, 330, 440}})
    {
        SCOPED_TRACE(c.variant);
        PyrelleFinish processor(c.variant);
        EXPECT_TRUE(processor.hasEditor());
        // Opened twice, so that a second editor on the same processor is covered too. Each editor
        // is destroyed at the end of its pass, before the processor.
        for (int opening = 0; opening < 2; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->getWidth(), c.width);
            EXPECT_EQ(editor->getHeight(), c.height);
            EXPECT_TRUE(editor->isResizable());
        }
        // With the editors gone the feed must be inactive, or the processor would go on analysing
        // for nobody.
        EXPECT_FALSE(processor.getAnalysisFeed().active.load());
    }
}
