/*
 * Builds the meter's fixed background once in prepare, then composes each frame from it in paint.
 * Both of paint's routes go through lay, which starts from the stored background, so no frame
 * depends on the one before. A non-null canvas marks the object as ready, and paint draws nothing
 * without it.
 */
#include "editor/MeterPixels.h"

#include "editor/DevicePixels.h"
#include "editor/MeterGeometry.h"
#include "editor/WindowPixels.h"
#include "editor/raster/Kernels.h"

#include <algorithm>
#include <cstring>

void MeterPixels::prepare(juce::Rectangle<int> area, float newScale, const juce::Image& panel,
                          const Drawing& drawPlate, const juce::Image& ledOff, const juce::Image& ledOn,
                          const juce::Image& peakLed)
{
    // Clearing first means that each early return below leaves the meter not ready instead of
    // holding pictures for an old size or scale.
    clear();
    const auto device = area.toFloat() * newScale;
    const auto whole = device.getSmallestIntegerContainer();
    // An area starting at x = 10 passes at scale 1.5 (15) but fails at 1.25 (12.5).
    if (area.isEmpty() || whole.toFloat() != device || !panel.isValid() || !ledOff.isValid() || !ledOn.isValid() ||
        !peakLed.isValid() || !panel.getBounds().contains(whole))
        return;
    scale = newScale;
    origin = whole.getPosition();
    deviceArea = whole;
    // The pixels beneath, premultiplied and opaque as the window's are: the panel, then the plate.
    beneathImage = juce::Image(juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g(beneathImage);
        // The panel is already in device pixels, so it goes in before the scale that the plate's
        // editor coordinates need.
        g.drawImageAt(panel, -origin.x, -origin.y);
        g.addTransform(juce::AffineTransform::scale(newScale).translated((float)-origin.x, (float)-origin.y));
        drawPlate(g);
    }
    off = ScenePicture(ledOff);
    on = ScenePicture(ledOn);
    peak = ScenePicture(peakLed);
    canvasImage = makeWindowPixels(whole.getWidth(), whole.getHeight());
    beneath = canvasOf(beneathImage);
    canvas = canvasOf(canvasImage);
    if (beneath.pixels == nullptr || !off.texture.isValid() || !on.texture.isValid() || !peak.texture.isValid())
        canvas = {};
}

void MeterPixels::paint(juce::Graphics& g, float lit)
{
    if (!ready())
        return;
    g.setOpacity(1.0f);
    if (DirectPixels window(g, canvasImage, origin.x, origin.y, scale); window)
        return lay(window.canvas(), lit);
    lay(canvas, lit);
    drawDevicePixels(g, canvasImage, origin.x, origin.y, scale);
}

void MeterPixels::lay(const raster::Canvas& target, float lit) const
{
    // The target sets how much is copied, so it must not be larger than the background.
    for (int y = 0; y < target.height; ++y)
        std::memcpy(target.row(y), beneath.row(y), (size_t)target.width * sizeof(raster::Pixel));
    const auto place = [this](const raster::Texture& t, juce::Point<int> at) {
        return raster::Affine::placing((float)t.width, (float)t.height, (float)(at.x - origin.x),
                                       (float)(at.y - origin.y), (float)t.width, (float)t.height);
    };
    for (int i = 0; i < meter::ledCount; ++i)
    {
        const auto at = meter::ledPosition(deviceArea.toFloat(), i, off.texture.width, off.texture.height);
        raster::drawImage(target, off.texture, place(off.texture, at), 1.0f);
        // With lit at 7.35, LEDs 0 to 6 are laid at full strength, LED 7 at 0.35 and the rest stay
        // unlit.
        if (lit - (float)i > 0.0f)
        {
            const auto& led = i == meter::ledCount - 1 ? peak.texture : on.texture;
            raster::drawImage(target, led, place(led, at), std::min(1.0f, lit - (float)i));
        }
    }
}
