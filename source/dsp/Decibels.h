#pragma once

#include <cmath>

// Decibels to linear gain, silent at or below -100 dB; the same single-precision arithmetic as
// juce::Decibels::decibelsToGain<float> with its default floor, so results match it bit for bit.
inline float decibelsToGain(float decibels) noexcept
{
    return decibels > -100.0f ? std::pow(10.0f, decibels * 0.05f) : 0.0f;
}
