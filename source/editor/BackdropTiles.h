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
    // the same pixels as drawing the whole picture at once. A tile whose device pixels lie wholly
    // in one of the `coveredCount` areas at `covered` (device pixels an opaque picture paints next)
    // is left out.
    void draw(juce::Graphics& g, const juce::Image& backdrop, float scale,
              const juce::Rectangle<int>* covered = nullptr, size_t coveredCount = 0) const;

    const std::vector<juce::Rectangle<int>>& tiles() const { return pieces; }

private:
    std::vector<juce::Rectangle<int>> pieces;
};
