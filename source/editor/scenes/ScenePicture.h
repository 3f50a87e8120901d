#pragma once

#include "editor/raster/Canvas.h"

#include <juce_graphics/juce_graphics.h>

// A picture as a scene draws it: the framework's image for the exact drawing, and a view of the
// same pixels, premultiplied ARGB, for the scene's own raster path.
struct ScenePicture
{
    ScenePicture() = default;
    explicit ScenePicture(const juce::Image& source);

    juce::Image image;
    raster::Texture texture;
};
