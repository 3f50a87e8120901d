#pragma once

#include "editor/DesignLayout.h"
#include "processor/SectionTable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The window's geometry as plain functions of the variant and the window size, so the layout can
// be checked without a window.
namespace geometry
{
// The limiter's threshold and release faders.
inline constexpr int faderCount = 2;

// A section's plate in design units.
constexpr design::Area plateArea(int section)
{
    return {design::plateX[section], design::plateY, design::plateWidth[section], design::plateHeight};
}

// A design rectangle in editor pixels. The full chain stretches the 2048 x 683 panel over the
// window; a single-section product scales uniformly around its own plate, centred, top at 14 %.
juce::Rectangle<int> designToEditor(int variant, int width, int height, design::Area area);

// The size of one meter LED picture for a meter area of mw x mh pixels; never below 1 x 1.
juce::Point<int> meterLedSize(int meterWidth, int meterHeight);

// Where resized() puts everything, in editor pixels except the knob squares, which are in each
// dial's own coordinates. Empty where the layout has no such element.
struct Layout
{
    std::array<juce::Rectangle<int>, numDials> dialBounds;
    std::array<juce::Rectangle<float>, numDials> knobAreas;
    std::array<juce::Rectangle<int>, numSections> sceneAreas;
    juce::Rectangle<int> limiterSwitch;
    std::array<juce::Rectangle<int>, faderCount> faders;
    juce::Rectangle<int> meterArea, limiterPanelArea;
    juce::Point<int> meterLed;
    // The single-section dial's text box size (the full chain keeps the set-up size).
    juce::Point<int> textBox;
    // Height of the embossed value texts of the section dials.
    float valueFontHeight = 0.0f;
    // The full chain's gain readouts: their box and font scaled as the panel is.
    juce::Point<int> gainTextBox;
    float gainFontHeight = 0.0f;
};

Layout layoutFor(int variant, int width, int height);
} // namespace geometry
