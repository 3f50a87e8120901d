#pragma once

#include "dsp/AnalysisFeed.h"
#include "dsp/DisplayAnalysis.h"
#include "dsp/HostBypass.h"
#include "dsp/SignalChain.h"
#include "processor/SectionTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in's audio processor. One class serves every product: a negative variant is the full
// chain, 0 to 4 the single-section product of that section-table row.
class PyrelleFinish final : public juce::AudioProcessor
{
public:
    explicit PyrelleFinish(int variant);
    ~PyrelleFinish() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    // The host's bypass: the input, delayed by the reported latency, faded in and out.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    int getVariant() const noexcept { return variant; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    float getLimiterReduction() const noexcept { return limiterReduction.load(std::memory_order_relaxed); }
    AnalysisFeed& getAnalysisFeed() noexcept { return analysis; }
    const SignalChain& getChain() const noexcept { return chain; }
    const DisplayAnalysis& getDisplayAnalysis() const noexcept { return displayAnalysis; }
    std::shared_ptr<void>& getWindowSession() noexcept { return windowSession; }

private:
    ChainControls readControls() const noexcept;
    void render(juce::AudioBuffer<float>& buffer, bool bypassed);

    const int variant;
    juce::AudioProcessorValueTreeState parameters;
    // Raw values by chain slot (0..6), then the section switches (6 + slot); null where the
    // product has no such parameter.
    std::array<std::atomic<float>*, numSlotValues> slotValues{};
    std::atomic<float>* limiterEnabledValue = nullptr;
    std::atomic<float>* limiterThresholdValue = nullptr;
    std::atomic<float>* limiterReleaseValue = nullptr;

    SignalChain chain;
    std::atomic<float> limiterReduction{0.0f};
    AnalysisFeed analysis;
    DisplayAnalysis displayAnalysis;
    HostBypass hostBypass;
    // The window's pictures, prepared in the background once a host runs this instance.
    std::shared_ptr<void> editorArtwork;
    // What the window keeps while the instance lives (its undo history, the settings it compares),
    // made by the window layer when a window first opens; never part of the saved state.
    std::shared_ptr<void> windowSession;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PyrelleFinish)
};
