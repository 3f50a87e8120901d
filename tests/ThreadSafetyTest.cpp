// The processor run as a host runs it: an audio thread processing blocks while the message thread
// saves and restores state, automates parameters, selects the program and opens and closes the
// window. Also built under ThreadSanitizer (scripts/sanitizer-tests.sh), where any data race fails.
#include "support/ProcessorHarness.h"

#include "editor/session/WindowSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
// Hosts do not always fill the block, and a block may span several of the chain's chunks.
constexpr int blockSizes[] = {maxBlock, 128, 33, 1};
constexpr double minimumAudioSeconds = 2.0;
constexpr int messageRounds = 12;

// The values the message thread may give one parameter, as the parameter stores them (snapped to
// its step), so the audio thread can tell a value that was set from one that was torn or invented.
struct LegalValues
{
    juce::RangedAudioParameter* parameter = nullptr;
    std::atomic<float>* raw = nullptr;
    std::vector<float> normalised;
    std::vector<float> plain;

    bool contains(float value) const
    {
        const auto& range = parameter->getNormalisableRange();
        const float tolerance = 1e-5f * (range.end - range.start);
        for (float v : plain)
            if (std::abs(v - value) <= tolerance)
                return true;
        return false;
    }
};

std::vector<LegalValues> legalValuesOf(PyrelleFinish& processor)
{
    std::vector<LegalValues> result;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        LegalValues legal;
        legal.parameter = ranged;
        legal.raw = processor.getParameterTree().getRawParameterValue(ranged->getParameterID());
        for (float normalised : {ranged->getDefaultValue(), 0.0f, 1.0f, 0.37f})
        {
            ranged->setValueNotifyingHost(normalised);
            legal.normalised.push_back(ranged->getValue());
            legal.plain.push_back(legal.raw->load());
        }
        ranged->setValueNotifyingHost(ranged->getDefaultValue());
        result.push_back(std::move(legal));
    }
    return result;
}

std::vector<float> rawValues(const std::vector<LegalValues>& legal)
{
    std::vector<float> values;
    for (const auto& l : legal)
        values.push_back(l.raw->load());
    return values;
}

// What the audio thread saw; the test thread reads it after joining.
struct AudioReport
{
    std::atomic<long> blocks{0};
    std::atomic<long> samples{0};
    std::atomic<long> nonFiniteBlocks{0};
    std::atomic<long> illegalValues{0};
};

void runAudio(PyrelleFinish& processor, const std::vector<LegalValues>& legal, const std::atomic<bool>& stop,
              AudioReport& report)
{
    // A tone with noise at about -6 dBFS and, every other second, a burst well above full scale.
    juce::AudioBuffer<float> source(2, static_cast<int>(sampleRate));
    juce::Random random(7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample(c, i,
                             0.4f * std::sin(0.0575f * static_cast<float>(i)) + 0.1f * (random.nextFloat() - 0.5f));
    juce::AudioBuffer<float> block(2, maxBlock);
    juce::MidiBuffer midi;

    long position = 0;
    for (int round = 0; !stop.load() || report.samples.load() < static_cast<long>(minimumAudioSeconds * sampleRate);
         ++round)
    {
        const int length = blockSizes[round % std::size(blockSizes)];
        const int start = static_cast<int>(position % (source.getNumSamples() - maxBlock));
        const float gain = (position / static_cast<long>(sampleRate)) % 2 == 1 ? 4.0f : 1.0f;
        juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), 2, 0, length);
        for (int c = 0; c < 2; ++c)
            view.copyFromWithRamp(c, 0, source.getReadPointer(c, start), length, gain, gain);

        processor.processBlock(view, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                if (!std::isfinite(view.getSample(c, i)))
                {
                    report.nonFiniteBlocks.fetch_add(1);
                    c = 2;
                    break;
                }
        for (const auto& l : legal)
            if (!l.contains(l.raw->load(std::memory_order_relaxed)))
                report.illegalValues.fetch_add(1);

        position += length;
        report.blocks.fetch_add(1);
        report.samples.store(position);
    }
}

juce::MemoryBlock save(PyrelleFinish& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

class ProcessorThreads : public testing::TestWithParam<int>
{
};
} // namespace

TEST_P(ProcessorThreads, AudioThreadRunsCleanWhileTheHostAndTheWindowWork)
{
    auto processor = harness::prepared(GetParam(), sampleRate, maxBlock);
    const auto legal = legalValuesOf(*processor);

    std::atomic<bool> stop{false};
    AudioReport report;
    std::thread audio([&] { runAudio(*processor, legal, stop, report); });

    struct Saved
    {
        juce::MemoryBlock state;
        std::vector<float> values;
    };
    std::vector<Saved> saved;
    juce::Random random(GetParam() + 100);
    int restoredWrong = 0, defaultsWrong = 0, nonFiniteDisplay = 0, missingEditors = 0;

    for (int round = 0; round < messageRounds; ++round)
    {
        // Automation: every parameter to one of its legal values.
        for (const auto& l : legal)
            l.parameter->setValueNotifyingHost(
                l.normalised[static_cast<size_t>(random.nextInt(static_cast<int>(l.normalised.size())))]);
        saved.push_back({save(*processor), rawValues(legal)});

        // A project reloaded: an earlier state must come back exactly while the audio runs.
        const auto& earlier = saved[static_cast<size_t>(random.nextInt(static_cast<int>(saved.size())))];
        processor->setStateInformation(earlier.state.getData(), static_cast<int>(earlier.state.getSize()));
        if (rawValues(legal) != earlier.values)
            ++restoredWrong;

        if (round % 3 == 2)
        {
            processor->setCurrentProgram(0);
            for (const auto& l : legal)
                if (l.parameter->getValue() != l.parameter->getDefaultValue())
                    ++defaultsWrong;
        }

        // The window opened, animated by its timer for a few frames, and closed.
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditorIfNeeded());
        if (editor == nullptr)
            ++missingEditors;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(40);

        // The window's menu at work (among the values the audio thread may read): the compared
        // setting switched, undone and redone, the setting pasted over itself.
        if (auto session = std::static_pointer_cast<WindowSession>(processor->getWindowSession()))
        {
            session->compare();
            session->undo();
            session->redo();
            session->pasteSettings(session->settingsText());
        }
        processor->editorBeingDeleted(editor.get()); // as the host's wrapper does
        editor.reset();

        const auto& feed = processor->getAnalysisFeed();
        for (float v : {feed.level.load(), feed.lowRms.load(), feed.midRms.load(), feed.highRms.load(),
                        processor->getLimiterReduction()})
            if (!std::isfinite(v))
                ++nonFiniteDisplay;
    }

    stop.store(true);
    audio.join();

    EXPECT_GE(report.samples.load(), static_cast<long>(minimumAudioSeconds * sampleRate));
    EXPECT_EQ(report.nonFiniteBlocks.load(), 0) << "of " << report.blocks.load() << " blocks";
    EXPECT_EQ(report.illegalValues.load(), 0) << "parameter reads the message thread never set";
    EXPECT_EQ(restoredWrong, 0) << "restores that did not bring back the saved values";
    EXPECT_EQ(defaultsWrong, 0) << "parameters not at their default after selecting the program";
    EXPECT_EQ(nonFiniteDisplay, 0) << "non-finite display values";
    EXPECT_EQ(missingEditors, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, ProcessorThreads, testing::Values(-1, 0, 1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(isFullChain(info.param) ? "FullChain"
                                                                        : sectionTable[info.param].displayName);
                         });
