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

void ZephaneEditor::MetalLook::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float minSliderPos, float maxSliderPos,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
{
    juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                           slider);
}

void ZephaneEditor::MetalLook::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                juce::Slider& slider)
{
    juce::LookAndFeel_V4::drawRotarySlider(g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                           slider);
}
