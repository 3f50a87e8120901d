#pragma once

#include "editor/raster/Canvas.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// The scenes' colours, shared by their own drawing and the framework's.
namespace colours
{
inline const juce::Colour bodyGlow{0xffff991c};
inline const juce::Colour lampSocket{0xff362719};
inline const juce::Colour sheenPale{0xffffdf93}, sheenHot{0xffff3614};
inline const juce::Colour scopeLine{0xffffbd65}, scopeGlow{0xffff8a28}, scopeTrace{0xffffce72};
inline const juce::Colour densityHalo{0xffff8326}, densityWarm{0xffffcc73}, densityWhite{0xfffff0c7};
inline const juce::Colour offCaption{0xffa9a9a9};
// A switched-off section's plate is shaded with this colour at (1 - enabled) times the strength.
inline const juce::Colour plateShade{0xff454545};
constexpr float fullChainShadeStrength = 0.65f, singleSectionShadeStrength = 0.8f;
} // namespace colours

// The colour at an opacity as the framework stores it (alpha in 8 bits), premultiplied.
inline raster::Pixel sceneColour(juce::Colour colour, float alpha)
{
    return colour.withAlpha(std::clamp(alpha, 0.0f, 1.0f)).getPixelARGB().getNativeARGB();
}

// The same colour for the framework, with its alpha limited to 0..1 as the scenes' formulas need.
inline juce::Colour withSceneAlpha(juce::Colour colour, float alpha)
{
    return colour.withAlpha(std::clamp(alpha, 0.0f, 1.0f));
}
