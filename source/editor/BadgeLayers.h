#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// The maker's badge as a playing window repaints it every tick: each of its parts drawn once, in
// device pixels, so that a tick only lays them over each other at the moment's strengths (its glow,
// its ink's colour, its lamp). Laying drawn parts over each other gives the pixels of drawing them
// in turn; the glow's gradient and the ink scale with their alpha and colour as a picture does.
class BadgeLayers
{
public:
    // The parts, each drawn in editor pixels as the badge draws them: the plate, the glow at full
    // strength, the ink (logo and name) in opaque white, the lamp unlit and its halo.
    enum Part
    {
        plate,
        glow,
        ink,
        lamp,
        halo,
        partCount
    };
    using Drawing = std::function<void(juce::Graphics&, Part)>;

    // Draws every part for the badge's area at `scale` device pixels per editor pixel. Where the
    // area's corners do not fall on whole device pixels there are no layers: the badge is drawn as
    // it is.
    void prepare(juce::Rectangle<int> area, float scale, const Drawing& draw);
    bool ready() const { return layers[plate].isValid(); }
    // Whether prepare has run since the last clear (ready or not).
    bool prepared() const { return wasPrepared; }
    // Lets go of the layers, as for a new size or scale.
    void clear() { *this = {}; }

    // The badge at these strengths; the graphics' opacity is left at 1.
    void paint(juce::Graphics& g, float glowAlpha, juce::Colour inkColour, float lampOpacity,
               float haloOpacity) const;

private:
    std::array<juce::Image, partCount> layers;
    juce::Point<int> origin;
    float scale = 1.0f;
    bool wasPrepared = false;
};
