#pragma once

#include <cmath>

// Tape is a memoryless saturator: a driven tanh whose drive and level grow with the amount "heat",
// cross-faded with what a plain tanh would take away, so it is transparent at 0 and fully
// saturating at 1. It relies on the oversampling to keep its harmonics from aliasing.
struct TapeSection
{
    // Terms shared by every channel of one oversampled frame.
    struct Frame
    {
        float K; // drive
        float M; // level
        float R; // share of the untreated residue
    };

    static Frame frame(float v) noexcept
    {
        return {1.0f + 0.85f * v, 1.0f + (0.68f - 0.14f * v) * v, 1.0f - v};
    }

    static float process(const Frame& f, float y) noexcept
    {
        // Multiplying by a precomputed M / K would round differently from tanh * M / K.
        return std::tanh(f.K * y) * f.M / f.K + (y - std::tanh(y)) * f.R;
    }
};
