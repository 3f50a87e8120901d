#pragma once

// Rate and test signals shared by the section tests, which run the sections at 4 x 48 kHz.
#include <cmath>
#include <cstdint>

namespace section_signals
{
constexpr double fs4 = 4 * 48000.0;
constexpr int oneSecond = 192000;
constexpr double twoPi = 6.283185307179586;

// Deterministic white noise in [-1, 1).
inline float noise(int n)
{
    auto h = static_cast<std::uint32_t>(n) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h >> 8) / 8388608.0f - 1.0f;
}

// Two sines, a mid tone over a low one (`upperHz` sets the upper tone).
inline float twoTones(int n, double upperHz = 1000.0)
{
    return 0.3f * static_cast<float>(std::sin(twoPi * upperHz * n / fs4)) +
           0.2f * static_cast<float>(std::sin(twoPi * 70.0 * n / fs4));
}
} // namespace section_signals
