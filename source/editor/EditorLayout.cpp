#include "ZephaneEditor.h"

#include "editor/EditorGeometry.h"
#include "editor/ImagePreparation.h"
#include "editor/PanelFont.h"
#include "editor/ReadoutFit.h"
#include "editor/WindowPixels.h"
#include "editor/scenes/SceneColours.h"
#include "processor/SectionTable.h"

#include <cmath>

juce::Rectangle<int> ZephaneEditor::designArea(int x, int y, int w, int h) const
{
    return geometry::designToEditor(variant, getWidth(), getHeight(), {x, y, w, h});
}

void ZephaneEditor::resized()
{
    if (!layoutReady)
        return;
    if (isFullChain(variant))
        layOutFullChain();
    else
        layOutSection(variant);
}

void ZephaneEditor::layOutFullChain()
{
    const auto layout = geometry::layoutFor(variant, getWidth(), getHeight());
    for (size_t k = 0; k < dials.size(); ++k)
    {
        const bool isSection = sectionOfDial((int)k) >= 0;
        if (!isSection)
            dials[k].setTextBoxStyle(juce::Slider::TextBoxAbove, false, layout.gainTextBox.x, layout.gainTextBox.y);
        dials[k].setBounds(layout.dialBounds[k]);
        dials[k].knobArea = layout.knobAreas[k];
        dials[k].repaint(); // its kept picture too, where the knob moved within a dial of the same size
        if (isSection)
            embossValueText(dials[k], layout.valueFontHeight);
        else
            fitReadout(dials[k], layout.gainFontHeight);
    }
    sceneAreas = layout.sceneAreas;
    limiterSwitch.setBounds(layout.limiterSwitch);
    for (size_t k = 0; k < faders.size(); ++k)
    {
        faders[k].setBounds(layout.faders[k]);
        fitReadout(faders[k], design::readoutFontHeight);
    }
    meterArea = layout.meterArea;
    limiterPanelArea = layout.limiterPanelArea;
    prepareSizedArtwork();

    // Small areas first: each repaint the timer asks for then finds one tile of its own.
    std::vector<juce::Rectangle<int>> repainted{designArea(design::clipLamp), designArea(design::makerBadge),
                                                designArea(design::cardFrame), meterArea, limiterSwitch.getBounds(),
                                                faders[0].getBounds(), faders[1].getBounds()};
    for (const auto& scene : sceneAreas)
        repainted.push_back(scene);
    for (const auto& dial : dials)
        repainted.push_back(dial.getBounds());
    for (int s = 0; s < numSections; ++s)
        repainted.push_back(designArea(geometry::plateArea(s)));
    repainted.push_back(limiterPanelArea);
    backdropTiles.layOut(getLocalBounds(), repainted);
}

void ZephaneEditor::prepareSizedArtwork()
{
    // Prepared in device pixels, so painting copies them 1:1 on any display.
    const float scale = preparedScale;
    const auto device = [scale](int length) { return juce::roundToInt((float)length * scale); };
    // A scene's repaint each tick grazes the top of the dial below it. Each dial keeps its own
    // picture, drawn again only when it changes, and is copied from it; at a whole device scale
    // only, where that picture lies on the window's pixels (at another it would be resampled).
    for (auto& dial : dials)
        dial.setBufferedToImage(scale == std::floor(scale));
    if (!isFullChain(variant))
    {
        panelLayer = {};
        if (!getLocalBounds().isEmpty())
            panelLayer = artworkLibrary->sized(variant, {getWidth(), getHeight()}, scale, [this, device, scale] {
                // Opaque, like the window it is copied into.
                auto layer = makeWindowPixels(device(getWidth()), device(getHeight()));
                juce::Graphics g(layer);
                g.addTransform(juce::AffineTransform::scale(scale));
                paintSectionPanel(g, variant, true);
                return layer;
            });
        layOutScenes({panelLayer, colours::singleSectionShadeStrength});
        return;
    }
    // A window of no area (below the resize limits, but a host may still ask) gets no backdrop.
    backdrop = getLocalBounds().isEmpty() ? juce::Image()
                                          : artworkLibrary->sized(variant, {getWidth(), getHeight()}, scale, [&] {
                                                return artwork::resampledInto(
                                                    backdropSource, makeWindowPixels(device(getWidth()), device(getHeight())));
                                            });
    layOutScenes({backdrop, colours::fullChainShadeStrength});

    const auto led = geometry::meterLedSize(device(meterArea.getWidth()), device(meterArea.getHeight()));
    meterLedOff = artwork::resampled(meterLedOffSource, led.x, led.y);
    meterLedOn = artwork::resampled(meterLedOnSource, led.x, led.y);
    meterPeakLed = artwork::resampled(meterPeakLedSource, led.x, led.y);
    meterPixels.prepare(meterArea, scale, backdrop, [this](juce::Graphics& g) { drawMeterPlate(g); }, meterLedOff,
                        meterLedOn, meterPeakLed);
    // Made when the badge first animates (see animateFullChainDisplays), not as the window opens.
    badgeLayers.clear();
}

float ZephaneEditor::deviceScale() const
{
    float scale = juce::Component::getApproximateScaleFactorForComponent(this) *
                  juce::Desktop::getInstance().getGlobalScaleFactor();
    if (auto* peer = getPeer())
        scale *= (float)peer->getPlatformScaleFactor();
    return scale;
}

void ZephaneEditor::followDeviceScale(float scale)
{
    if (!std::isfinite(scale) || scale <= 0.0f || std::abs(scale - preparedScale) < 0.001f)
        return;
    preparedScale = scale;
    prepareSizedArtwork();
    repaint();
}

void ZephaneEditor::setScaleFactor(float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor(newScale);
    followDeviceScale(deviceScale());
}

void ZephaneEditor::parentHierarchyChanged()
{
    followDeviceScale(deviceScale());
}

void ZephaneEditor::layOutSection(int section)
{
    const auto layout = geometry::layoutFor(variant, getWidth(), getHeight());
    const auto k = (size_t)dialOfSection(section);
    auto& dial = dials[k];
    dial.setTextBoxStyle(juce::Slider::TextBoxBelow, false, layout.textBox.x, layout.textBox.y);
    dial.setBounds(layout.dialBounds[k]);
    dial.knobArea = layout.knobAreas[k];
    dial.repaint(); // its kept picture too, where the knob moved within a dial of the same size
    embossValueText(dial, layout.valueFontHeight);
    sceneAreas = layout.sceneAreas;
    prepareSizedArtwork();
    backdropTiles.layOut(getLocalBounds(),
                         {sceneAreas[(size_t)section], dial.getBounds(),
                          designArea(geometry::plateArea(section))});
}

void ZephaneEditor::embossValueText(Dial& dial, float fontHeight)
{
    if (auto* label = dial.valueLabel.getComponent())
    {
        label->getProperties().set("zephane-percent", true);
        label->setFont(arialFont(fontHeight));
    }
}
