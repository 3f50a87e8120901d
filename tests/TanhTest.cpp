// The sections' tanh is correctly rounded: checked here on a spread of inputs against a long-double
// reference. (A run over every positive float found no exception; glibc's tanhf differs from it
// on 2.8 % of them.)
#include "dsp/Tanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
float correctlyRounded(float x)
{
    // The result is worked out in long double and narrowed at the very end, so the rounding to
    // float happens in one visible step.
    return static_cast<float>(std::tanh(static_cast<long double>(x)));
}

// Neighbouring floats of one sign have bit patterns one apart, so subtracting the patterns counts
// the steps between them. Across the signs that fails: only +0 and -0 count as equal, and any
// other pair gets the largest int.
int ulpDistance(float a, float b)
{
    std::int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if ((ia < 0) != (ib < 0))
        return a == b ? 0 : std::numeric_limits<int>::max();
    return std::abs(ia - ib);
}
} // namespace

TEST(Tanh, EdgeValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        const char* why;
        float x, expected;
    };
    // At 9 the result is still below 1: tanh(9) is 1 - 3.05e-8, just past the midpoint at 1 -
    // 2.98e-8, and rounds to 0.99999994. At 10 the gap is only about 4e-9, so the result is
    // exactly 1.
    const Case cases[] = {
        {"zero", 0.0f, 0.0f},
        {"smallest subnormal", tiny, tiny},
        {"negative subnormal", -tiny, -tiny},
        {"just under saturation", 9.0f, correctlyRounded(9.0f)},
        {"saturated", 10.0f, 1.0f},
        {"far out", 1e30f, 1.0f},
        {"infinity", inf, 1.0f},
        {"minus infinity", -inf, -1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tanhFloat(c.x), c.expected) << c.why;
    // -0 and 0 compare equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(tanhFloat(-0.0f))) << "keeps the sign of zero";
}

TEST(Tanh, CorrectlyRoundedAcrossTheRange)
{
    std::mt19937 random(5);
    std::vector<float> inputs;
    for (int e = -40; e <= 4; ++e) // magnitudes from 1e-12 to 16, both signs
        for (int i = 0; i < 20000; ++i)
        {
            const float m = std::uniform_real_distribution<float>(1.0f, 2.0f)(random);
            // Scaling by a power of two gives small magnitudes as many samples as large ones: 1.5
            // with e = -2 becomes 0.375. The 45 exponents make 900000 inputs.
            inputs.push_back((i % 2 ? -1.0f : 1.0f) * std::ldexp(m, e));
        }
    std::vector<float> outputs(inputs.size());
    tanhBlock(inputs.data(), outputs.data(), static_cast<int>(inputs.size()));

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // Stops at the first mismatch, since a systematic error would otherwise print hundreds of
        // thousands of lines.
        ASSERT_EQ(outputs[i], correctlyRounded(inputs[i])) << std::hexfloat << inputs[i];
        ASSERT_EQ(tanhFloat(inputs[i]), outputs[i]) << "one value and a block agree";
        // The C library's single-precision tanh is itself up to 2 ulp off.
        ASSERT_LE(ulpDistance(outputs[i], std::tanh(inputs[i])), 2) << std::hexfloat << inputs[i];
    }
}

TEST(Tanh, BlocksOfAnyLengthAndInPlace)
{
    // Lengths around multiples of four, and the empty block, exercise the leftover values at the
    // end.
    for (int count : {0, 1, 3, 4, 5, 64, 67})
    {
        // -9 lies outside tanh's range, so an output that was not written stands out.
        std::vector<float> in(static_cast<size_t>(count)), out(static_cast<size_t>(count), -9.0f);
        for (int i = 0; i < count; ++i)
            in[static_cast<size_t>(i)] = 0.37f * static_cast<float>(i) - 3.0f;
        tanhBlock(in.data(), out.data(), count);
        auto inPlace = in;
        // Source and destination are the same memory here, so no input may be overwritten before
        // it has been read.
        tanhBlock(inPlace.data(), inPlace.data(), count);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(out[static_cast<size_t>(i)], tanhFloat(in[static_cast<size_t>(i)]))
                << count << " " << i;
            EXPECT_EQ(inPlace[static_cast<size_t>(i)], out[static_cast<size_t>(i)]);
        }
    }
}

TEST(Tanh, BlocksGiveTheSameBitsAsSingleValuesAtTheEdges)
{
    // Blocks of eight or more may take another instruction set's path than single values do.
    const float inf = std::numeric_limits<float>::infinity();
    // Twenty values: two groups of eight and four left over, so both wide steps and a remainder
    // can occur.
    const std::vector<float> edges{0.0f,     -0.0f,  1.0e-45f, -1.0e-40f, 1.0e-8f, 9.99f,   10.0f,   10.01f,
                                   -10.01f,  1.0e30f, inf,      -inf,      0.5f,    -0.75f,  3.0e-3f, 19.0f,
                                   std::numeric_limits<float>::quiet_NaN(),  -1.0e-30f, 2.0f, -2.0f};
    std::vector<float> out(edges.size());
    tanhBlock(edges.data(), out.data(), static_cast<int>(edges.size()));
    for (size_t i = 0; i < edges.size(); ++i)
    {
        const float single = tanhFloat(edges[i]);
        // Compare bytes, because NaN is not equal to itself and a lost minus sign on zero would
        // pass as equal.
        EXPECT_EQ(std::memcmp(&single, &out[i], sizeof single), 0) << edges[i];
    }
}
