#pragma once

#include "editor/raster/Canvas.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

// The pixels of an image kept in 4-byte pixels, as the kernels write them; none for another layout.
raster::Canvas canvasOf(const juce::Image& image);

// A picture as a scene draws it: the framework's image for the exact drawing, and a view of the
// same pixels, premultiplied ARGB, with where each row is not transparent, for the scene's own
// raster path.
struct ScenePicture
{
    // Whether a drawing will want each row's extent (pictures drawn upright can skip what is
    // transparent; turned ones use the picture's reach instead, and need not keep them).
    enum class Rows
    {
        found,
        skipped
    };

    ScenePicture() = default;
    explicit ScenePicture(const juce::Image& source, Rows rows = Rows::found);

    juce::Image image;
    raster::Texture texture;
    std::shared_ptr<const std::vector<raster::RowExtent>> rows;
};
