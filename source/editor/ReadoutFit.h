#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider's value readout shows its whole value in its box at every window size: its font is at
// most `fontHeight` high, and smaller where the widest value the slider can show would not fit the
// box's width. Call after the slider's bounds are set, since they size the box.
void fitReadout(juce::Slider& slider, float fontHeight);
