#pragma once

#include <cstdint>

// Triangular dither, 2 LSB peak to peak: the difference of two uniform numbers, so the
// quantisation error that follows carries no trace of the signal. One per channel, each seeded
// apart, so that the channels' noise is independent and a render repeats bit for bit.
class TpdfDither
{
public:
    TpdfDither(std::uint64_t seed, int channel)
        : state(seed ^ (0x9e3779b97f4a7c15ull * (std::uint64_t(channel) + 1)))
    {
        next(); // spreads a seed that differs in a few bits
    }

    // In LSB: -1 to 1, triangular.
    double operator()() { return uniform() - uniform(); }

private:
    // splitmix64: fast, and every output bit depends on every bit of the state.
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; } // [0, 1)

    std::uint64_t state;
};
