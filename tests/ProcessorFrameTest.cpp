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
        EXPECT_EQ(processor.getBypassParameter(), nullptr);
        EXPECT_EQ(processor.getNumPrograms(), 1);
        EXPECT_EQ(processor.getCurrentProgram(), 0);
        EXPECT_EQ(processor.getProgramName(0), "Default");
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
        const int beforePrepare = processor.getLatencySamples();
        EXPECT_GT(beforePrepare, 0);
        for (double rate : {44100.0, 192000.0})
        {
            processor.prepareToPlay(rate, 64);
            EXPECT_EQ(processor.getLatencySamples(), beforePrepare) << rate;
        }
    }
}

TEST(ProcessorFrame, HostBypassIsTheInputDelayedByTheLatencyAndJoinsUpWithProcessing)
{
    const auto input = [](int c, int i) { return std::sin(0.03f * (float)i + (float)c); };
    for (int variant : {-1, 0})
    {
        SCOPED_TRACE(variant);
        {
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
        auto signal = harness::makeBuffer(2, 1000, input);
        for (int start = 0; start < 1000; start += 100)
        {
            juce::AudioBuffer<float> block(signal.getArrayOfWritePointers(), 2, start, 100);
            // Processed, then bypassed: the bypass continues from the samples the chain heard.
            if (start < 500)
                processor->processBlock(block, midi);
            else
                processor->processBlockBypassed(block, midi);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 500; i < 1000; ++i)
                ASSERT_EQ(signal.getSample(c, i), input(c, i - latency)) << c << ", " << i;
    }
}

// The play head is asked for the transport while the display analysis runs, so it can see the
// floating-point mode the analysis runs in.
struct ModeRecordingPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        flushesDenormals = juce::FloatVectorOperations::areDenormalsDisabled();
        return PositionInfo{};
    }
    mutable bool flushesDenormals = false;
};

TEST(ProcessorFrame, DisplayAnalysisRunsWithDenormalsFlushed)
{
    auto processor = harness::prepared(harness::fullChain);
    ModeRecordingPlayHead playHead;
    processor->setPlayHead(&playHead);
    processor->getAnalysisFeed().active.store(true);
    juce::FloatVectorOperations::disableDenormalisedNumberSupport(false);

    auto buffer = harness::makeBuffer(2, 512, [](int, int) { return 1e-39f; });
    harness::process(*processor, buffer, 512);
    EXPECT_TRUE(playHead.flushesDenormals);
    EXPECT_FALSE(juce::FloatVectorOperations::areDenormalsDisabled()) << "the host's mode is given back";
    processor->setPlayHead(nullptr);
}

TEST(ProcessorFrame, BusesAreStereoInputAndOutputByDefault)
{
    PyrelleFinish processor(harness::bodyProduct);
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
    PyrelleFinish processor(harness::bodyProduct);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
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
        for (int opening = 0; opening < 2; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->getWidth(), c.width);
            EXPECT_EQ(editor->getHeight(), c.height);
            EXPECT_TRUE(editor->isResizable());
        }
        EXPECT_FALSE(processor.getAnalysisFeed().active.load());
    }
}
