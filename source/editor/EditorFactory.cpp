#include "processor/EditorFactory.h"

#include "editor/ZephaneEditor.h"

juce::AudioProcessorEditor* createEditorFor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState& parameters,
                                            const std::atomic<float>* limiterReduction, AnalysisFeed* feed,
                                            int variant)
{
    return new ZephaneEditor(processor, parameters, limiterReduction, feed, variant);
}
