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
// Overload, DC and subnormal input that must leave a section finite, with a bound for its output.
struct HostileInput
{
    const char* name;
    float (*input)(int);
    float bound;
};

inline const HostileInput hostileInputs[] = {
    {"loud noise", [](int n) { return 1e6f * noise(n); }, 1e7f},
    {"loud positive DC", [](int) { return 1e6f; }, 1e7f},
    {"loud negative DC", [](int) { return -1e6f; }, 1e7f},
    {"subnormal noise", [](int n) { return 1e-40f * noise(n); }, 1e-30f},
    {"smallest subnormal", [](int n) { return n % 2 ? 1.4e-45f : -1.4e-45f; }, 1e-30f},
};
} // namespace section_signals
