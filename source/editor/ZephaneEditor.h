#pragma once

#include "dsp/AnalysisFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class PyrelleFinish;

// The plug-in window: the wide panel of the full chain or the tall panel of a single-section
// product, resizable with a fixed aspect ratio.
class ZephaneEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    ZephaneEditor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState& parameters,
                  const std::atomic<float>* limiterReduction, AnalysisFeed* feed, int variant);
    ~ZephaneEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    const int variant;
    const std::atomic<float>* limiterReduction = nullptr;
    AnalysisFeed* feed = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZephaneEditor)
};
