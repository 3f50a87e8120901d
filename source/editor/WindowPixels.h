#pragma once

#include <juce_graphics/juce_graphics.h>

// An opaque image whose pixels are RGB in four bytes (the fourth unused), cleared to black:
// the 32-bit words the scenes' kernels write, with nothing to convert. The framework draws an
// opaque image into a window by setting its pixels, where it blends an ARGB image's one by one,
// and into a window whose own pixels have this layout (X11 without shared memory) by copying rows.
juce::Image makeWindowPixels(int width, int height);
