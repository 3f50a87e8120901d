#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// The gain-reduction meter: a column of 14 LEDs, the top one red.
namespace meter
{
inline constexpr int ledCount = 14;

// How many LEDs a reduction lights, fractional at the edge; none while the limiter is off.
inline float litLeds(float meterLevel, float limiterOn)
{
    return std::clamp(meterLevel * 2.1f, 0.0f, 1.0f) * (float)ledCount * limiterOn;
}

// Top-left pixel of LED i (0 the bottom) of the given size in the meter area m.
inline juce::Point<int> ledPosition(juce::Rectangle<float> m, int i, int ledWidth, int ledHeight)
{
    const float cx = m.getX() + m.getWidth() * 0.5f;
    const float innerH = std::max(0.0f, m.getHeight() - 2.0f * 0.07f * m.getHeight());
    const float bottom = m.getY() + 0.07f * m.getHeight() + innerH;
    const float step = innerH / (float)ledCount;
    return {juce::roundToInt(cx - (float)ledWidth * 0.5f),
            juce::roundToInt(bottom - ((float)i + 0.5f) * step - (float)ledHeight * 0.5f)};
}
} // namespace meter
