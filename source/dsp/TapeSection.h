#pragma once

#include "Tanh.h"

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
        return tanhFloat(f.K * y) * f.M / f.K + (y - tanhFloat(y)) * f.R;
    }

    // The same step over a run of frames (those with runs[i] set), the tanh values worked out
    // together.
    static constexpr int maxRun = 64;

    static void processRun(const Frame* frames, const bool* runs, float* y, int count) noexcept
    {
        float driven[maxRun], plain[maxRun];
        for (int i = 0; i < count; ++i)
        {
            driven[i] = frames[i].K * y[i];
            plain[i] = y[i];
        }
        tanhBlock(driven, driven, count);
        tanhBlock(plain, plain, count);
        for (int i = 0; i < count; ++i)
            if (runs[i])
                y[i] = driven[i] * frames[i].M / frames[i].K + (y[i] - plain[i]) * frames[i].R;
    }
};
