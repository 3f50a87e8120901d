#pragma once

#include <algorithm>
#include <cmath>

// What the chain and the display analysis make of a host's sample before using it. A non-finite
// sample becomes silence; a finite but absurd one (a float can hold 3e38) is held at +120 dBFS,
// far above any real signal, so that no gain, filter or square downstream can overflow and poison
// a state until the next prepare.
namespace input_cleaning
{
inline constexpr float ceiling = 1.0e6f;

inline float clean(float v) noexcept
{
    return std::isfinite(v) ? std::clamp(v, -ceiling, ceiling) : 0.0f;
}
} // namespace input_cleaning
