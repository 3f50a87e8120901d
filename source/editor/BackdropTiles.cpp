#include "BackdropTiles.h"

#include "DevicePixels.h"

#include <algorithm>

void BackdropTiles::layOut(juce::Rectangle<int> window, const std::vector<juce::Rectangle<int>>& areas)
{
    pieces.clear();
    juce::RectangleList<int> remaining(window);
    for (const auto& area : areas)
    {
        // An area gets only what earlier ones left: with areas at x 0..60 and 40..100, the second
        // makes a tile of 60..100.
        juce::RectangleList<int> piece(remaining);
        if (piece.clipTo(area))
            for (const auto& r : piece)
                pieces.push_back(r);
        remaining.subtract(area);
    }
    remaining.consolidate();
    for (const auto& r : remaining)
        pieces.push_back(r);
}

void BackdropTiles::draw(juce::Graphics& g, const juce::Image& backdrop, float scale,
                         const juce::Rectangle<int>* covered, size_t coveredCount) const
{
    // The clip's bounds first: a tick repaints a few small areas, far from most tiles, and the clip
    // region's own test walks all its rectangles. (The bounds come rounded, hence the margin.)
    const auto nearClip = g.getClipBounds().expanded(1);
    for (const auto& tile : pieces)
        if (tile.intersects(nearClip) && g.clipRegionIntersects(tile))
        {
            // Neighbouring tiles may share a device pixel at a fractional scale; both copy the same.
            const auto source =
                (tile.toFloat() * scale).getSmallestIntegerContainer().getIntersection(backdrop.getBounds());
            const auto hidden = [&source](juce::Rectangle<int> over) { return over.contains(source); };
            if (!source.isEmpty() && std::none_of(covered, covered + coveredCount, hidden))
                drawDevicePixels(g, backdrop.getClippedImage(source), source.getX(), source.getY(), scale);
        }
}
