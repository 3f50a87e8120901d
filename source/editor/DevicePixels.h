#pragma once

#include "editor/raster/Canvas.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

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

// The window's own pixels beneath a picture of its size that drawDevicePixels would copy to
// (x, y), where that copy would set them as they are (the software renderer, a whole-pixel
// place, all of it inside the clip, 32-bit pixels): what is drawn into them is what the copy
// would have set, without the picture. Empty otherwise; drawn into, it must be wholly, with
// opaque pixels.
class DirectPixels
{
public:
    DirectPixels(juce::Graphics& g, const juce::Image& picture, int x, int y, float scale)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&g.getInternalContext());
        if (renderer == nullptr || !picture.isValid())
            return;
        juce::Point<int> at;
        target = renderer->getTargetForDirectDrawing(juce::AffineTransform::translation((float)x, (float)y).scaled(1.0f / scale),
                                                     picture.getWidth(), picture.getHeight(), at);
        if (!target.isValid() || !(target.getFormat() == juce::Image::ARGB || target.getFormat() == juce::Image::RGB))
            return;
        pixels.emplace(target, at.x, at.y, picture.getWidth(), picture.getHeight(), juce::Image::BitmapData::readWrite);
        if (pixels->pixelStride != (int)sizeof(raster::Pixel) || pixels->lineStride % (int)sizeof(raster::Pixel) != 0)
            pixels.reset();
    }

    explicit operator bool() const { return pixels.has_value(); }
    raster::Canvas canvas() const
    {
        return {reinterpret_cast<raster::Pixel*>(pixels->data), pixels->width, pixels->height,
                pixels->lineStride / (int)sizeof(raster::Pixel)};
    }

private:
    juce::Image target;
    std::optional<juce::Image::BitmapData> pixels;
};

// Draws a picture stretched over an area in editor pixels; a null picture draws nothing.
inline void drawInto(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid())
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
}
