#pragma once

#include <cmath>

// Coefficients of the one-pole smoothers and envelopes, state += (input - state) * coefficient.
// Worked out in double precision and stored as float, as every section uses them.
inline float onePoleCornerCoefficient(double cornerHz, double sampleRate) noexcept
{
    return static_cast<float>(1.0 - std::exp(-2.0 * M_PI * cornerHz / sampleRate));
}

inline float onePoleTimeCoefficient(double seconds, double sampleRate) noexcept
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (sampleRate * seconds)));
}
