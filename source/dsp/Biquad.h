#pragma once

#include <array>
#include <cmath>

// A second-order filter in transposed direct form II, processed sample by sample. The designs and
// the per-sample arithmetic are those of juce::dsp::IIR (single precision, a0 normalised to 1), so
// a section built on it sounds exactly like one built on the framework's filter, without the
// framework's reference-counted coefficient objects on the audio path.
struct Biquad
{
    // b0, b1, b2, a1, a2
    std::array<float, 5> coefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 2> state{0.0f, 0.0f};

    float processSample(float x) noexcept
    {
        const auto& c = coefficients;
        const float y = c[0] * x + state[0];
        state[0] = c[1] * x - c[3] * y + state[1];
        state[1] = c[2] * x - c[4] * y;
        return y;
    }

    void reset() noexcept { state = {0.0f, 0.0f}; }
};

namespace biquad_design
{
constexpr float pi = 3.141592653589793238f;
constexpr float inverseRootTwo = 0.70710678118654752440f;

inline std::array<float, 5> lowPass(double sampleRate, float frequency, float q = inverseRootTwo) noexcept
{
    const float n = 1.0f / std::tan(pi * frequency / static_cast<float>(sampleRate));
    const float nSquared = n * n;
    const float invQ = 1.0f / q;
    const float c1 = 1.0f / (1.0f + invQ * n + nSquared);
    return {c1, c1 * 2.0f, c1, c1 * 2.0f * (1.0f - nSquared), c1 * (1.0f - invQ * n + nSquared)};
}

inline std::array<float, 5> highPass(double sampleRate, float frequency, float q = inverseRootTwo) noexcept
{
    const float n = std::tan(pi * frequency / static_cast<float>(sampleRate));
    const float nSquared = n * n;
    const float invQ = 1.0f / q;
    const float c1 = 1.0f / (1.0f + invQ * n + nSquared);
    return {c1, c1 * -2.0f, c1, c1 * 2.0f * (nSquared - 1.0f), c1 * (1.0f - invQ * n + nSquared)};
}

// Unity gain at the centre frequency.
inline std::array<float, 5> bandPass(double sampleRate, float frequency, float q = inverseRootTwo) noexcept
{
    const float n = 1.0f / std::tan(pi * frequency / static_cast<float>(sampleRate));
    const float nSquared = n * n;
    const float invQ = 1.0f / q;
    const float c1 = 1.0f / (1.0f + invQ * n + nSquared);
    return {c1 * n * invQ, 0.0f, -c1 * n * invQ, c1 * 2.0f * (1.0f - nSquared),
            c1 * (1.0f - invQ * n + nSquared)};
}
} // namespace biquad_design
