#pragma once

#include "Biquad.h"
#include "ChannelState.h"
#include "OnePole.h"

#include <array>
#include <cmath>

// Body thickens the low end: it adds a softly saturated low-passed copy of the signal and takes
// away part of the band around 410 Hz, both in proportion to the amount "weight".
struct BodySection
{
    // Terms shared by every channel of one oversampled frame.
    struct Frame
    {
        float m;
        float kSat;
        float kCut;
    };

    static Frame frame(float m) noexcept { return {m, 0.37f + 0.11f * m, 0.6f - 0.1f * m}; }

    float bodyEnvelopeCoeff = 0.0f;
    std::array<Biquad, 2> bodyBandPass;

    // fs4 is the oversampled rate the section runs at.
    void prepare(double fs4) noexcept
    {
        bodyEnvelopeCoeff = onePoleCornerCoefficient(135.0, fs4);
        for (auto& filter : bodyBandPass)
        {
            filter.coefficients = biquad_design::bandPass(fs4, 410.0f, 1.35f);
            filter.reset();
        }
    }

    float process(const Frame& f, ChannelState& state, int channel, float y) noexcept
    {
        // The envelope follows the signed signal: a low-passed copy, not a level.
        state.bodyEnvelope += (y - state.bodyEnvelope) * bodyEnvelopeCoeff;
        const float band = bodyBandPass[static_cast<size_t>(channel)].processSample(y);
        return y + f.m * (f.kSat * std::tanh(3.0f * state.bodyEnvelope) - f.kCut * band);
    }
};
