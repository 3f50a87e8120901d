#include "ZephaneEditor.h"

#include "editor/EditorGeometry.h"
#include "editor/PanelFont.h"
#include "processor/SectionTable.h"

juce::Rectangle<int> ZephaneEditor::designArea(int x, int y, int w, int h) const
{
    return geometry::designToEditor(variant, getWidth(), getHeight(), {x, y, w, h});
}

void ZephaneEditor::resized()
{
    if (isFullChain(variant))
        layOutFullChain();
    else
        layOutSection(variant);
}

void ZephaneEditor::layOutFullChain()
{
    const auto layout = geometry::layoutFor(variant, getWidth(), getHeight());
    // A window of no area (below the resize limits, but a host may still ask) gets no backdrop:
    // the framework cannot make an image of zero size.
    backdrop = backdropSource.isValid() && !getLocalBounds().isEmpty()
                   ? backdropSource.rescaled(getWidth(), getHeight(), juce::Graphics::highResamplingQuality)
                   : juce::Image();

    for (size_t k = 0; k < dials.size(); ++k)
    {
        dials[k].setBounds(layout.dialBounds[k]);
        dials[k].knobArea = layout.knobAreas[k];
        if (sectionOfDial((int)k) >= 0)
            embossValueText(dials[k], layout.valueFontHeight);
    }
    sceneAreas = layout.sceneAreas;
    limiterSwitch.setBounds(layout.limiterSwitch);
    faders[0].setBounds(layout.faders[0]);
    faders[1].setBounds(layout.faders[1]);
    meterArea = layout.meterArea;
    limiterPanelArea = layout.limiterPanelArea;

    const auto led = layout.meterLed;
    const auto atLedSize = [led](const juce::Image& source) {
        return source.isValid() ? source.rescaled(led.x, led.y, juce::Graphics::highResamplingQuality) : juce::Image();
    };
    meterLedOff = atLedSize(meterLedOffSource);
    meterLedOn = atLedSize(meterLedOnSource);
    meterPeakLed = atLedSize(meterPeakLedSource);
}

void ZephaneEditor::layOutSection(int section)
{
    const auto layout = geometry::layoutFor(variant, getWidth(), getHeight());
    const auto k = (size_t)dialOfSection(section);
    auto& dial = dials[k];
    dial.setTextBoxStyle(juce::Slider::TextBoxBelow, false, layout.textBox.x, layout.textBox.y);
    dial.setBounds(layout.dialBounds[k]);
    dial.knobArea = layout.knobAreas[k];
    embossValueText(dial, layout.valueFontHeight);
    sceneAreas = layout.sceneAreas;
}

void ZephaneEditor::embossValueText(Dial& dial, float fontHeight)
{
    if (auto* label = dial.valueLabel.getComponent())
    {
        label->getProperties().set("zephane-percent", true);
        label->setFont(arialFont(fontHeight));
    }
}
