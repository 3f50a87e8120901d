#include "processor/EditorFactory.h"

#include "editor/ArtworkLibrary.h"
#include "editor/ZephaneEditor.h"

juce::AudioProcessorEditor* createEditorFor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState& parameters,
                                            const std::atomic<float>* limiterReduction, AnalysisFeed* feed,
                                            int variant)
{
    return new ZephaneEditor(processor, parameters, limiterReduction, feed, variant);
}

std::shared_ptr<void> prepareEditorArtwork(int variant)
{
    // A host scan creates and drops instances within moments; one that stays this long is in use.
    constexpr double delayMs = 250.0;
    auto library = ArtworkLibrary::shared();
    library->prefetch(variant, delayMs);
    return library;
}
