#pragma once

#include <juce_graphics/juce_graphics.h>

// An opaque image laid out as the window's own pixels are on Linux and Windows: RGB in four bytes
// (the fourth unused, and 255 as we write it). The framework draws such an image into the window
// untransformed as a copy of each row, where an ARGB image is blended pixel by pixel and a
// three-byte RGB one converted pixel by pixel.
juce::Image makeWindowPixels(int width, int height);

// An RGB `source` copied into such an image; any other image as it is.
juce::Image asWindowPixels(const juce::Image& source);
