#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel's lettering: "Arial" where the system has it, otherwise Liberation Sans, which has
// Arial's metrics. The framework matches family names exactly, and without this an unknown name
// falls back to a face that has no bold.
juce::Font arialFont(float height, bool bold = true);
