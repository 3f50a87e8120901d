#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing pictures into the window.

// Draws a picture prepared in device pixels with its top-left corner at device pixel (x, y), on a
// display of `scale` device pixels per editor pixel. At the scale it was prepared for this is a
// plain copy of its pixels; at scale 1 it is drawImageAt. `asMask` fills its alpha with the
// current colour instead.
inline void drawDevicePixels(juce::Graphics& g, const juce::Image& image, int x, int y, float scale,
                             bool asMask = false)
{
    g.drawImageTransformed(image, juce::AffineTransform::translation((float)x, (float)y).scaled(1.0f / scale),
                           asMask);
}

// Draws a picture stretched over an area in editor pixels; a null picture draws nothing.
inline void drawInto(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid())
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
}
