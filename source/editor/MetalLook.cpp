#include "ZephaneEditor.h"

ZephaneEditor::MetalLook::~MetalLook() = default;

juce::Label* ZephaneEditor::MetalLook::createSliderTextBox(juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
    // A dial reaches its own text box through this record (the layout sets its font).
    if (auto* dial = dynamic_cast<Dial*>(&slider))
        dial->valueLabel = label;
    return label;
}

void ZephaneEditor::MetalLook::drawLabel(juce::Graphics& g, juce::Label& label)
{
    juce::LookAndFeel_V2::drawLabel(g, label);
}
