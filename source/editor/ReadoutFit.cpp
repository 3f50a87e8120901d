#include "ReadoutFit.h"

#include <algorithm>

namespace
{
juce::Label* readoutOf(juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}
} // namespace

void fitReadout(juce::Slider& slider, float fontHeight)
{
    auto* label = readoutOf(slider);
    if (label == nullptr)
        return;
    // The framework's label keeps 5 pixels clear at either side, which a small box cannot spare.
    label->setBorderSize({0, 1, 0, 1});
    auto font = label->getFont().withHeight(fontHeight);
    float widest = 0.0f;
    for (const auto value : {slider.getMinimum(), slider.getMaximum(), slider.getValue()})
        widest = std::max(widest, font.getStringWidthFloat(slider.getTextFromValue(value)));
    const auto room = (float)(label->getWidth() - 2);
    // Glyph widths do not scale quite in proportion: a little to spare.
    if (widest > room && room > 0.0f)
        font = font.withHeight(0.95f * fontHeight * room / widest);
    label->setFont(font);
}
