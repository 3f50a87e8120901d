#include "ZephaneEditor.h"

#include "processor/SectionTable.h"

void ZephaneEditor::paint(juce::Graphics& g)
{
    if (isFullChain(variant))
        paintFullChain(g);
    else
        paintSection(g, variant);
}

void ZephaneEditor::paintFullChain(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    if (backdrop.isValid())
        g.drawImageAt(backdrop, 0, 0);
    drawMakerBadge(g);
    if (g.clipRegionIntersects(designArea(design::cardFrame)))
        drawCardAnimation(g);
    for (int i = 0; i < numSections; ++i)
        if (g.clipRegionIntersects(sceneAreas[(size_t)i]))
            drawSectionScene(g, i);
    if (g.clipRegionIntersects(meterArea))
        drawMeter(g);
}

void ZephaneEditor::paintSection(juce::Graphics& g, int section)
{
    g.fillAll(juce::Colour(0xff22190f));
    const auto plate = designArea(design::plateX[section], design::plateY, design::plateWidth[section],
                                  design::plateHeight)
                           .toFloat();
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(sectionPlate, plate, juce::RectanglePlacement::stretchToFit);
    if (g.clipRegionIntersects(sceneAreas[(size_t)section]))
        drawSectionScene(g, section);
}

void ZephaneEditor::drawMeter(juce::Graphics&) {}

void ZephaneEditor::drawMakerBadge(juce::Graphics&) {}
