#pragma once

#include "ChannelState.h"
#include "Decibels.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>

// Density raises low-level material more than loud material, emphasises the content above about
// 4.1 kHz and lifts loud peaks at high settings, then pulls its own level back by up to 3.72 dB.
struct DensitySection
{
    // Terms shared by every channel of one oversampled frame.
    struct Frame
    {
        float t;
        float drive;
        float edge;
        float lift;
        float makeup;
    };

    static Frame frame(float t) noexcept
    {
        const float L = t * std::sqrt(t);
        const float N = std::clamp((t - 0.36f) / 0.14f, 0.0f, 1.0f);
        const float I = std::clamp((t - 0.5f) * 4.0f, 0.0f, 1.0f);
        const float H = std::max(t - 0.4f, 0.0f);
        return {t, L * (1.33f + 0.43f * N * (1.0f - 0.8f * I)) * (1.0f - 0.44f * H), L * (0.12f + 0.58f * N),
                0.44f * L * N, decibelsToGain(-6.2f * H)};
    }

    float densityLowpassCoeff = 0.0f;

    // fs4 is the oversampled rate the section runs at.
    void prepare(double fs4) noexcept { densityLowpassCoeff = onePoleCornerCoefficient(4100.0, fs4); }

    // The channel is not needed (the only state is in ChannelState); it keeps the call shape of the
    // other stateful sections.
    float process(const Frame& f, ChannelState& state, int /*channel*/, float s) noexcept
    {
        // The added term fades out towards full scale and is gone from |s| = 1 on.
        const float w = std::max(1.0f - std::abs(s), 0.0f);
        state.densityLowpass += (s - state.densityLowpass) * densityLowpassCoeff;
        const float shaped = s + f.drive * s * w * w;
        const float peak = std::clamp((std::abs(shaped) - 0.27f) / 0.3f, 0.0f, 1.0f);
        // The low-pass follows the unshaped input, so the emphasis also carries what the shaping added.
        const float emphasised = shaped + f.edge * (shaped - state.densityLowpass);
        return emphasised * (1.0f + f.lift * peak) * f.makeup;
    }
};
