#pragma once

#include "editor/raster/Canvas.h"
#include "editor/scenes/ScenePicture.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

// The limiter's meter as a playing window repaints it every tick: the panel and the meter's plate
// beneath its LEDs drawn once in device pixels, and each tick the LEDs laid over a copy of them in
// turn, as the meter draws them, by the scenes' kernels, straight into the window's pixels where
// it can, or else into pixels of its own copied in one piece (not a fill and up to 28 pictures
// through the framework).
class MeterPixels
{
public:
    using Drawing = std::function<void(juce::Graphics&)>;

    // For the meter's area at `scale` device pixels per editor pixel over `panel` (the window's
    // backdrop in device pixels), the plate drawn by `drawPlate` in editor pixels, and the LED
    // pictures in device pixels. Where the area does not fall on whole device pixels, or a picture
    // is missing, it is not ready: the meter is drawn as it is.
    void prepare(juce::Rectangle<int> area, float scale, const juce::Image& panel, const Drawing& drawPlate,
                 const juce::Image& ledOff, const juce::Image& ledOn, const juce::Image& peakLed);
    bool ready() const { return canvas.pixels != nullptr; }
    // The device pixels the meter covers, every one of them opaque, when ready.
    juce::Rectangle<int> area() const { return deviceArea; }
    void clear() { *this = {}; }

    // The meter with its unlit LEDs at full strength and `lit` LEDs lit from the bottom (the last
    // one partly), drawn into the window (straight into its pixels where it can).
    void paint(juce::Graphics& g, float lit);

private:
    void lay(const raster::Canvas& target, float lit) const;

    juce::Image canvasImage, beneathImage;
    raster::Canvas canvas, beneath;
    ScenePicture off, on, peak;
    juce::Point<int> origin;
    juce::Rectangle<int> deviceArea;
    float scale = 1.0f;
};
