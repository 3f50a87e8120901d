#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The backdrop blitted piece by piece. The window is cut into disjoint tiles along the areas the
// editor repaints, so a repaint of one area copies its own tile under a one-rectangle clip
// instead of clipping the whole window's picture against a fragmented repaint region.
class BackdropTiles
{
public:
    // Cuts `window` along `areas`, earlier areas first; the tiles cover the window exactly once.
    void layOut(juce::Rectangle<int> window, const std::vector<juce::Rectangle<int>>& areas);

    // Draws `backdrop`, the window's picture in device pixels of `scale`, where the clip needs it:
    // the same pixels as drawing the whole picture at once.
    void draw(juce::Graphics& g, const juce::Image& backdrop, float scale) const;

    const std::vector<juce::Rectangle<int>>& tiles() const { return pieces; }

private:
    std::vector<juce::Rectangle<int>> pieces;
};
