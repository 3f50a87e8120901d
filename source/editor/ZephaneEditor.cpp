#include "ZephaneEditor.h"

#include "processor/PyrelleFinish.h"

ZephaneEditor::ZephaneEditor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState&,
                             const std::atomic<float>* reduction, AnalysisFeed* analysisFeed,
                             int productVariant)
    : AudioProcessorEditor(processor), variant(productVariant), limiterReduction(reduction),
      feed(analysisFeed)
{
    setResizable(true, true);
    if (isFullChain(variant))
    {
        setResizeLimits(820, 273, 1920, 640);
        getConstrainer()->setFixedAspectRatio(3.0);
        setSize(1200, 400);
    }
    else
    {
        setResizeLimits(240, 320, 660, 880);
        getConstrainer()->setFixedAspectRatio(0.75);
        setSize(330, 440);
    }
}

ZephaneEditor::~ZephaneEditor()
{
    // The audio thread analyses only for a showing window.
    if (feed != nullptr)
        feed->active.store(false, std::memory_order_relaxed);
    stopTimer();
}

void ZephaneEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xfff1eadb));
}

void ZephaneEditor::resized() {}

void ZephaneEditor::timerCallback() {}
