/*
 * Computes tanh over a block of floats by passing ever smaller groups through one shared
 * double-precision kernel. tanhBlock gives whole groups of eight to the AVX2 routine where it is
 * built in and supported, then takes groups of four, then pads the last one to three values to
 * four. Ops supplies the kernel's arithmetic, two doubles at a time with SSE2 or one without, and
 * must give the same bits either way.
 */
#include "Tanh.h"
#include "TanhKernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TANH_USE_SSE2 1
#else
#define TANH_USE_SSE2 0
#endif

namespace
{
using tanh_kernel::roundingShifter;

#if TANH_USE_SSE2
struct Ops
{
    using Lanes = __m128d;
    static Lanes splat(double v) { return _mm_set1_pd(v); }
    static Lanes add(Lanes a, Lanes b) { return _mm_add_pd(a, b); }
    static Lanes sub(Lanes a, Lanes b) { return _mm_sub_pd(a, b); }
    static Lanes mul(Lanes a, Lanes b) { return _mm_mul_pd(a, b); }
    static Lanes div(Lanes a, Lanes b) { return _mm_div_pd(a, b); }
    static Lanes lowest(Lanes a, Lanes b) { return _mm_min_pd(a, b); } // b when a is NaN
    static Lanes magnitude(Lanes a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
    // The OR can set a sign bit but not clear one, so a must come in non-negative.
    static Lanes withSignOf(Lanes a, Lanes s) { return _mm_or_pd(a, _mm_and_pd(_mm_set1_pd(-0.0), s)); }
    // 2^k for the integer k held in the low bits of `shifted` (a value plus roundingShifter).
    static Lanes powerOfTwo(Lanes shifted)
    {
        // Both numbers share an exponent, so subtracting their bits leaves k itself. Adding the
        // bias 1023 and shifting into the exponent field builds the power: k = 3 gives 1026 there,
        // which is 8.0.
        const __m128i k = _mm_sub_epi64(_mm_castpd_si128(shifted), _mm_castpd_si128(_mm_set1_pd(roundingShifter)));
        return _mm_castsi128_pd(_mm_slli_epi64(_mm_add_epi64(k, _mm_set1_epi64x(1023)), 52));
    }
};
#else
struct Ops
{
    using Lanes = double;
    static Lanes splat(double v) { return v; }
    static Lanes add(Lanes a, Lanes b) { return a + b; }
    static Lanes sub(Lanes a, Lanes b) { return a - b; }
    static Lanes mul(Lanes a, Lanes b) { return a * b; }
    static Lanes div(Lanes a, Lanes b) { return a / b; }
    // A NaN in a fails the comparison and yields b, as _mm_min_pd does, so the kernel carries on
    // with its saturation value.
    static Lanes lowest(Lanes a, Lanes b) { return a < b ? a : b; }
    static Lanes magnitude(Lanes a) { return a < 0.0 ? -a : (a == 0.0 ? 0.0 : a); }
    static Lanes withSignOf(Lanes a, Lanes s) { return std::signbit(s) ? -a : a; }
    static Lanes powerOfTwo(Lanes shifted)
    {
        std::int64_t bits, offset;
        std::memcpy(&bits, &shifted, sizeof bits);
        const double shifter = roundingShifter;
        std::memcpy(&offset, &shifter, sizeof offset);
        const std::int64_t scaled = (bits - offset + 1023) << 52;
        double result;
        std::memcpy(&result, &scaled, sizeof result);
        return result;
    }
};
#endif

inline void tanhFour(const float* in, float* out)
{
#if TANH_USE_SSE2
    const __m128 x = _mm_loadu_ps(in);
    const __m128d low = tanh_kernel::tanhLanes<Ops>(_mm_cvtps_pd(x));
    const __m128d high = tanh_kernel::tanhLanes<Ops>(_mm_cvtps_pd(_mm_movehl_ps(x, x)));
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
#else
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(tanh_kernel::tanhLanes<Ops>(static_cast<double>(in[i])));
#endif
}

// The same values eight at a time where the processor has AVX2 (the same operations per lane, so
// the same bits), chosen once at run time.
#if TELLERAN_TANH_AVX2
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
} // namespace

void tanhBlock(const float* in, float* out, int count) noexcept
{
    int i = 0;
#if TELLERAN_TANH_AVX2
    if (count >= 8 && hasAvx2())
        i = tanhBlockAvx2(in, out, count);
#endif
    for (; i + 4 <= count; i += 4)
        tanhFour(in + i, out + i);
    if (i < count)
    {
        // The spare lanes hold zero and their results are dropped. With count 13 and AVX2, eight
        // values go first, four next and one here.
        float inTail[4] = {}, outTail[4];
        for (int j = 0; i + j < count; ++j)
            inTail[j] = in[i + j];
        tanhFour(inTail, outTail);
        for (int j = 0; i + j < count; ++j)
            out[i + j] = outTail[j];
    }
}

float tanhFloat(float x) noexcept
{
    float out;
    // A single value skips both wider paths and goes through the padded tail.
    tanhBlock(&x, &out, 1);
    return out;
}
