#pragma once

#include "dsp/AnalysisFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class PyrelleFinish;

// The window the processor hands to the host. Defined by the editor layer, so the processor
// depends on this one function and on nothing of the window itself.
juce::AudioProcessorEditor* createEditorFor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState& parameters,
                                            const std::atomic<float>* limiterReduction, AnalysisFeed* feed,
                                            int variant);

// Starts preparing the pictures of a `variant` window in the background, shortly, so a window the
// host opens soon after finds them ready. The result keeps them shared while it is held (they are
// let go of a while after no window uses them). Defined by the editor layer.
std::shared_ptr<void> prepareEditorArtwork(int variant);
