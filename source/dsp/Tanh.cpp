#include "Tanh.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TANH_USE_SSE2 1
#else
#define TANH_USE_SSE2 0
#endif

namespace
{
// Beyond 10 the float result is 1.
constexpr double saturation = 10.0;
constexpr double inverseLn2 = 1.4426950408889634074;
// ln 2 split so that k * ln2High is exact for the k that occur here (0 to 29).
constexpr double ln2High = 6.93147180369123816490e-01;
constexpr double ln2Low = 1.90821492927058770002e-10;
// Adding this rounds to an integer held in the low mantissa bits.
constexpr double roundingShifter = 6755399441055744.0; // 1.5 * 2^52

// e^r - 1 on |r| <= ln2 / 2: Taylor terms to r^12, below 1e-15 relative.
constexpr double c2 = 1.0 / 2, c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120, c6 = 1.0 / 720, c7 = 1.0 / 5040,
                 c8 = 1.0 / 40320, c9 = 1.0 / 362880, c10 = 1.0 / 3628800, c11 = 1.0 / 39916800,
                 c12 = 1.0 / 479001600;

#if TANH_USE_SSE2
using Lanes = __m128d;
inline Lanes splat(double v)
{
    return _mm_set1_pd(v);
}
inline Lanes add(Lanes a, Lanes b)
{
    return _mm_add_pd(a, b);
}
inline Lanes sub(Lanes a, Lanes b)
{
    return _mm_sub_pd(a, b);
}
inline Lanes mul(Lanes a, Lanes b)
{
    return _mm_mul_pd(a, b);
}
inline Lanes div(Lanes a, Lanes b)
{
    return _mm_div_pd(a, b);
}
inline Lanes lowest(Lanes a, Lanes b)
{
    return _mm_min_pd(a, b);
} // b when a is NaN
inline Lanes magnitude(Lanes a)
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), a);
}
inline Lanes withSignOf(Lanes a, Lanes s)
{
    return _mm_or_pd(a, _mm_and_pd(_mm_set1_pd(-0.0), s));
}
// 2^k for the integer k held in the low bits of `shifted` (a value plus roundingShifter).
inline Lanes powerOfTwo(Lanes shifted)
{
    const __m128i k =
        _mm_sub_epi64(_mm_castpd_si128(shifted), _mm_castpd_si128(_mm_set1_pd(roundingShifter)));
    return _mm_castsi128_pd(_mm_slli_epi64(_mm_add_epi64(k, _mm_set1_epi64x(1023)), 52));
}
#else
using Lanes = double;
inline Lanes splat(double v)
{
    return v;
}
inline Lanes add(Lanes a, Lanes b)
{
    return a + b;
}
inline Lanes sub(Lanes a, Lanes b)
{
    return a - b;
}
inline Lanes mul(Lanes a, Lanes b)
{
    return a * b;
}
inline Lanes div(Lanes a, Lanes b)
{
    return a / b;
}
inline Lanes lowest(Lanes a, Lanes b)
{
    return a < b ? a : b;
}
inline Lanes magnitude(Lanes a)
{
    return a < 0.0 ? -a : (a == 0.0 ? 0.0 : a);
}
inline Lanes withSignOf(Lanes a, Lanes s)
{
    return std::signbit(s) ? -a : a;
}
inline Lanes powerOfTwo(Lanes shifted)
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
#endif

inline Lanes tanhLanes(Lanes x)
{
    const Lanes a = lowest(magnitude(x), splat(saturation));
    const Lanes twoA = add(a, a);

    // 2|x| = k ln2 + r
    const Lanes shifted = add(mul(twoA, splat(inverseLn2)), splat(roundingShifter));
    const Lanes k = sub(shifted, splat(roundingShifter));
    const Lanes r = sub(sub(twoA, mul(k, splat(ln2High))), mul(k, splat(ln2Low)));

    // q = e^r - 1, evaluated in two interleaved halves to shorten the dependency chain.
    const Lanes r2 = mul(r, r);
    Lanes even = splat(c12);
    for (double c : {c10, c8, c6, c4, c2})
        even = add(splat(c), mul(r2, even));
    Lanes odd = splat(c11);
    for (double c : {c9, c7, c5, c3})
        odd = add(splat(c), mul(r2, odd));
    const Lanes q = add(r, mul(r2, add(even, mul(r, odd))));

    // expm1(2|x|) = 2^k (1 + q) - 1, without cancellation when k is 0.
    const Lanes scale = powerOfTwo(shifted);
    const Lanes m = add(sub(scale, splat(1.0)), mul(scale, q));
    return withSignOf(div(m, add(m, splat(2.0))), x);
}

inline void tanhFour(const float* in, float* out)
{
#if TANH_USE_SSE2
    const __m128 x = _mm_loadu_ps(in);
    const __m128d low = tanhLanes(_mm_cvtps_pd(x));
    const __m128d high = tanhLanes(_mm_cvtps_pd(_mm_movehl_ps(x, x)));
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
#else
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(tanhLanes(static_cast<double>(in[i])));
#endif
}
} // namespace

void tanhBlock(const float* in, float* out, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        tanhFour(in + i, out + i);
    if (i < count)
    {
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
    tanhBlock(&x, &out, 1);
    return out;
}
