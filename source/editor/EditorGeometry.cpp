/*
 * Maps the design tables to editor pixels and assembles them into one Layout for a variant and
 * window size. Rectangles from the tables go through designToEditor, which picks one of two
 * scalings; knob squares are then shifted into their dial's coordinates. Text sizes come straight
 * from the window or panel scale. The two variants fill different fields, and the rest keep their
 * empty defaults.
 */
#include "EditorGeometry.h"

#include "processor/SectionTable.h"

#include <algorithm>

namespace geometry
{
namespace
{
using namespace design;

juce::Rectangle<float> relativeTo(juce::Rectangle<int> square, juce::Rectangle<int> dial)
{
    // Both rectangles are already rounded, so the knob stays on whole pixels within its dial.
    return square.withPosition(square.getX() - dial.getX(), square.getY() - dial.getY()).toFloat();
}
} // namespace

juce::Rectangle<int> designToEditor(int variant, int width, int height, design::Area a)
{
    const float W = (float)width;
    const float H = (float)height;
    if (isFullChain(variant))
    {
        // 0x1p-11f is 1 / 2048, the design width, and has to change with it.
        const float sx = W * 0x1p-11f;
        const float sy = H / (float)design::height;
        // Position and size are rounded separately, so a right or bottom edge can differ by a
        // pixel from the rounded design edge.
        return {juce::roundToInt((float)a.x * sx), juce::roundToInt((float)a.y * sy),
                juce::roundToInt((float)a.w * sx), juce::roundToInt((float)a.h * sy)};
    }

    // The variant indexes the plate tables here, so it must be a section number, 0 to 4.
    const int plateWidth = design::plateWidth[variant];
    // The tighter fit wins: for Body in a 400 x 600 window, 344 / 229 = 1.50 and 414 / 364 = 1.14,
    // so k is 1.14.
    const float k = std::min(W * 0.86f / (float)plateWidth, H * 0.69f / (float)design::plateHeight);
    const int half = plateWidth / 2;
    return {juce::roundToInt((float)(a.x - design::plateX[variant] - half) * k + W * 0.5f),
            juce::roundToInt((float)(a.y - design::plateY) * k + H * 0.14f), juce::roundToInt((float)a.w * k),
            juce::roundToInt((float)a.h * k)};
}

juce::Point<int> meterLedSize(int meterWidth, int meterHeight)
{
    const float mw = (float)meterWidth;
    const float mh = (float)meterHeight;
    // A 61 x 281 meter gives 61 * 0.58 * 1.2, rounded to 42, by 281 * 0.86 / 14 * 1.9, rounded to
    // 33.
    const int w = juce::roundToInt(std::max(0.0f, mw - 2.0f * 0.21f * mw) * 1.2f);
    const int h = juce::roundToInt(std::max(0.0f, mh - 2.0f * 0.07f * mh) / 14.0f * 1.9f);
    return {std::max(1, w), std::max(1, h)};
}

Layout layoutFor(int variant, int width, int height)
{
    const auto area = [&](design::Area a) { return designToEditor(variant, width, height, a); };
    Layout layout;

    if (isFullChain(variant))
    {
        layout.dialBounds[0] = area(gainDialAreas[0]);
        layout.dialBounds[1] = area(gainDialAreas[1]);
        for (int s = 0; s < numSections; ++s)
            layout.dialBounds[(size_t)dialOfSection(s)] =
                area({dialCentreX[s] - dialWidth / 2, sectionDialTop, dialWidth, sectionDialHeight});
        // Needs the dial bounds set above, since it subtracts them. At design size the Body knob
        // lands at (434 - 403, 402 - 402) = (31, 0).
        for (size_t k = 0; k < layout.dialBounds.size(); ++k)
            layout.knobAreas[k] = relativeTo(area(design::knobDesignAreas[k]), layout.dialBounds[k]);
        for (size_t s = 0; s < layout.sceneAreas.size(); ++s)
            layout.sceneAreas[s] = area(design::sceneDesignAreas[s]);
        layout.limiterSwitch = area(design::limiterSwitch);
        layout.faders[0] = area(design::faderAreas[0]);
        layout.faders[1] = area(design::faderAreas[1]);
        layout.meterArea = area(design::meterArea);
        layout.limiterPanelArea = area(design::limiterPanel);
        layout.meterLed = meterLedSize(layout.meterArea.getWidth(), layout.meterArea.getHeight());
        layout.valueFontHeight = 0.037f * (float)height;
        const float sy = (float)height / (float)design::height;
        // The box takes the dial's whole width; its height and font follow the vertical scale
        // alone.
        layout.gainTextBox = {layout.dialBounds[0].getWidth(), juce::roundToInt((float)dialReadout.h * sy)};
        layout.gainFontHeight = readoutFontHeight * sy;
        return layout;
    }

    const int k = dialOfSection(variant);
    const auto knob = design::knobDesignAreas[k];
    const auto square = area(knob);
    // Centred on the knob itself, not on dialCentreX: for Body that is 434 + 47 = 481, not 482.
    const auto dial =
        area({knob.x + knob.w / 2 - dialWidth / 2, knob.y - 5, dialWidth, singleDialBottom - knob.y});
    layout.dialBounds[(size_t)k] = dial;
    layout.knobAreas[(size_t)k] = relativeTo(square, dial);
    layout.sceneAreas[(size_t)variant] = area(design::sceneDesignAreas[variant]);
    // Taken from the window size, not from the plate's uniform scale.
    layout.textBox = {juce::roundToInt(0.34f * (float)width), juce::roundToInt(0.047f * (float)height)};
    layout.valueFontHeight = 0.039f * (float)height;
    return layout;
}
} // namespace geometry
