#pragma once

// Whether two runs of samples are the same bit for bit, which is what "unchanged" means for audio
// here: a NaN matches itself, -0 does not match +0. Framework-free, for the DSP tests too.
#include <cstddef>
#include <cstring>
#include <vector>

inline bool sameBits(const float* a, const float* b, std::size_t count)
{
    return count == 0 || std::memcmp(a, b, count * sizeof(float)) == 0;
}

inline bool sameBits(float a, float b)
{
    return sameBits(&a, &b, 1);
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && sameBits(a.data(), b.data(), a.size());
}
