/*
 * Draws the badge's parts once into images of its own and then blends those over each other from
 * bottom to top, with the caller's strengths applied at each paint.
 */
#include "editor/BadgeLayers.h"

#include "editor/DevicePixels.h"

#include <algorithm>

void BadgeLayers::prepare(juce::Rectangle<int> area, float newScale, const Drawing& draw)
{
    layers = {};
    scale = newScale;
    wasPrepared = true;
    const auto device = area.toFloat() * newScale;
    const auto whole = device.getSmallestIntegerContainer();
    // The layers are already empty here, so returning leaves ready() false. At scale 1.25 an x of
    // 4 gives 5 and passes, while 3 gives 3.75 and fails.
    if (area.isEmpty() || whole.toFloat() != device)
        return;
    origin = whole.getPosition();
    for (int part = 0; part < partCount; ++part)
    {
        auto& layer = layers[(size_t)part];
        layer = juce::Image(juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g(layer);
        g.addTransform(juce::AffineTransform::scale(newScale).translated((float)-origin.x, (float)-origin.y));
        draw(g, (Part)part);
    }
}

void BadgeLayers::paint(juce::Graphics& g, float glowAlpha, juce::Colour inkColour, float lampOpacity,
                        float haloOpacity) const
{
    if (!ready())
        return;
    const auto put = [&](Part part, float opacity) {
        if (opacity <= 0.0f)
            return;
        g.setOpacity(std::min(1.0f, opacity));
        drawDevicePixels(g, layers[(size_t)part], origin.x, origin.y, scale);
    };
    put(plate, 1.0f);
    put(glow, glowAlpha);
    // The colour replaces the opacity set for the glow, so the ink's strength is the colour's own
    // alpha.
    g.setColour(inkColour);
    drawDevicePixels(g, layers[ink], origin.x, origin.y, scale, true);
    put(lamp, lampOpacity);
    put(halo, haloOpacity);
    g.setOpacity(1.0f);
}
