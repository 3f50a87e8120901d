#pragma once

#include "dsp/AnalysisFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class PyrelleFinish;

// The window the processor hands to the host. Defined by the editor layer, so the processor
// depends on this one function and on nothing of the window itself.
juce::AudioProcessorEditor* createEditorFor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState& parameters,
                                            const std::atomic<float>* limiterReduction, AnalysisFeed* feed,
                                            int variant);
