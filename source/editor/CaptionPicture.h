#pragma once

#include <juce_graphics/juce_graphics.h>

// A line of text drawn once into device pixels and copied from there while its colour, place and
// scale hold: a caption over a scene is repainted with the scene every tick, and copying its few
// pixels costs a fraction of laying out and filling its glyphs again.
class CaptionPicture
{
public:
    // Draws `text` centred in `box`, as Graphics::drawText does, where `ink` (whole editor pixels)
    // holds every pixel the glyphs touch. A caption that is `steady` (its colour not fading) and
    // whose ink falls on whole device pixels comes from the picture; any other is drawn directly.
    void draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Rectangle<int> ink,
              const juce::Font& font, juce::Colour colour, bool steady);

    // Whether the last draw came from the picture.
    bool copied() const noexcept { return lastCopied; }

private:
    juce::Image pixels;
    juce::String drawnText;
    juce::Rectangle<int> drawnBox, drawnInk;
    juce::Font drawnFont;
    juce::Colour drawnColour;
    float drawnScale = 0.0f;
    bool lastCopied = false;
};
