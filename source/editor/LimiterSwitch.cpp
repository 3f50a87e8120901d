#include "ZephaneEditor.h"

void ZephaneEditor::LimiterSwitch::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    juce::ToggleButton::paintButton(g, highlighted, down);
}
