#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few seconds of stereo material to hear a product on when no file is given: a drum pattern,
// a bass line and a sung-vowel-like tone, the same on every run.
juce::AudioBuffer<float> makeDemoSignal(double sampleRate, double seconds);
