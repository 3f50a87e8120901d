/*
 * Draws a caption either directly or by copying a stored picture of it, which is made again when
 * the text, geometry, font, colour or scale differs from the stored one's.
 */
#include "editor/CaptionPicture.h"

#include "editor/DevicePixels.h"

#include <cmath>

void CaptionPicture::draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                          juce::Rectangle<int> ink, const juce::Font& font, juce::Colour colour, bool steady)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = ink.toFloat() * scale;
    const auto whole = [](float v) { return std::floor(v) == v; };
    // At scale 1.5 an ink x of 10 lands on 15 and can be copied; 11 lands on 16.5, so the text is
    // drawn directly. An empty ink would give a picture without pixels.
    lastCopied = steady && !ink.isEmpty() && whole(device.getX()) && whole(device.getY()) &&
                 whole(device.getWidth()) && whole(device.getHeight());
    if (!lastCopied)
    {
        g.setColour(colour);
        g.setFont(font);
        g.drawText(text, box, juce::Justification::centred, true);
        return;
    }

    if (pixels.isNull() || text != drawnText || box != drawnBox || ink != drawnInk || font != drawnFont ||
        colour != drawnColour || scale != drawnScale)
    {
        // The glyphs keep their place within the device pixels: the ink's corner is a whole one.
        pixels = juce::Image(juce::Image::ARGB, (int)device.getWidth(), (int)device.getHeight(), true,
                             juce::SoftwareImageType());
        juce::Graphics p(pixels);
        p.addTransform(juce::AffineTransform::translation((float)-ink.getX(), (float)-ink.getY()).scaled(scale));
        p.setColour(colour);
        p.setFont(font);
        p.drawText(text, box, juce::Justification::centred, true);
        drawnText = text;
        drawnBox = box;
        drawnInk = ink;
        drawnFont = font;
        drawnColour = colour;
        drawnScale = scale;
    }
    // The colour's alpha is already in the picture, so an opacity left on the graphics must not be
    // applied on top.
    g.setOpacity(1.0f);
    drawDevicePixels(g, pixels, (int)device.getX(), (int)device.getY(), scale);
}
