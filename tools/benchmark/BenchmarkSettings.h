#pragma once

#include <algorithm>
#include <vector>

// What every audio figure runs at, and how the repetitions of a figure become one number.
namespace bench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// On a shared machine the fastest of several repetitions is the steadiest figure.
inline double fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
} // namespace bench
