#include "ZephaneEditor.h"

#include "processor/SectionTable.h"

void ZephaneEditor::paint(juce::Graphics& g)
{
    if (isFullChain(variant))
    {
        g.fillAll(juce::Colours::white);
        if (backdrop.isValid())
            g.drawImageAt(backdrop, 0, 0);
        return;
    }

    g.fillAll(juce::Colour(0xff22190f));
    const auto plate = designArea(design::plateX[variant], design::plateY, design::plateWidth[variant],
                                  design::plateHeight)
                           .toFloat();
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(sectionPlate, plate, juce::RectanglePlacement::stretchToFit);
}
