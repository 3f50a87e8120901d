/*
 * Supplies the small vectors the meter computes with: `Floats` looks for peaks in four
 * neighbouring frames, `Doubles` runs two channels through one filter. The preprocessor picks one
 * of two implementations with the same names and signatures, so callers need no conditions of
 * their own. A change to one branch has to be repeated in the other, including how it treats NaN,
 * or readings will depend on the target.
 */
#pragma once

// Four float lanes and two double lanes: SSE2 where the target has it, plain arrays elsewhere.
// Both do the same operations in the same order, so the meter reads the same either way.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define LOUDNESS_METER_SSE2 1
#include <emmintrin.h>
#endif

#include <cmath>

namespace meter
{
#if LOUDNESS_METER_SSE2

struct Floats
{
    __m128 v;

    static Floats load(const float* p) { return {_mm_loadu_ps(p)}; }
    static Floats all(float x) { return {_mm_set1_ps(x)}; }
    static Floats zero() { return {_mm_setzero_ps()}; }
    // Lanes from `count` on are zero.
    Floats first(int count) const
    {
        // Row `count` has that many leading lanes with all bits set, and the AND keeps their
        // floats bit for bit: `first(2)` of {a, b, c, d} is {a, b, 0, 0}. `count` must lie in 0 to
        // 4, since it indexes the table directly.
        alignas(16) static const int masks[5][4] = {
            {0, 0, 0, 0}, {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};
        return {_mm_and_ps(v, _mm_load_ps(reinterpret_cast<const float*>(masks[count])))};
    }
    float largest() const
    {
        // Folds the upper two lanes onto the lower two, then lane 1 onto lane 0: {1, 5, 3, 2}
        // becomes {3, 5, ...} and then 5.
        const __m128 pairs = _mm_max_ps(v, _mm_movehl_ps(v, v));
        return _mm_cvtss_f32(_mm_max_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
    }
};

inline Floats operator+(Floats a, Floats b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline Floats operator-(Floats a, Floats b)
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline Floats operator*(Floats a, Floats b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline Floats abs(Floats a)
{
    // Clearing the sign bit gives the magnitude without a comparison.
    return {_mm_and_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)))};
}
// a where a > b, else b: a NaN in `a` leaves `b`.
inline Floats max(Floats a, Floats b)
{
    // The operands are not interchangeable: a NaN in `b` stays. Running maxima therefore go second
    // and fresh values first.
    return {_mm_max_ps(a.v, b.v)};
}

struct Doubles
{
    __m128d v;

    static Doubles all(double x) { return {_mm_set1_pd(x)}; }
    static Doubles zero() { return {_mm_setzero_pd()}; }
    // The conversion widens the lower two floats; the two zeros merely fill the register.
    static Doubles of(float a, float b) { return {_mm_cvtps_pd(_mm_setr_ps(a, b, 0.0f, 0.0f))}; }
    // Frames n..n+3 of two channels as four pairs {a[i], b[i]}.
    static void fourPairs(const float* a, const float* b, Doubles (&out)[4])
    {
        // Interleaving gives low = {a0, b0, a1, b1} and high = {a2, b2, a3, b3}. The conversion to
        // double reads the lower half of a register, so the upper halves are moved down first.
        // Neither pointer needs alignment, but four floats must be readable at each.
        const __m128 x = _mm_loadu_ps(a), y = _mm_loadu_ps(b);
        const __m128 low = _mm_unpacklo_ps(x, y), high = _mm_unpackhi_ps(x, y);
        out[0] = {_mm_cvtps_pd(low)};
        out[1] = {_mm_cvtps_pd(_mm_movehl_ps(low, low))};
        out[2] = {_mm_cvtps_pd(high)};
        out[3] = {_mm_cvtps_pd(_mm_movehl_ps(high, high))};
    }
    double lane(int i) const { return i == 0 ? _mm_cvtsd_f64(v) : _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
    // Magnitudes under the smallest normal double become zero.
    Doubles flushed(double smallest) const
    {
        // The comparison is false for NaN, so a NaN lane becomes zero as well, while infinities
        // pass.
        const __m128d magnitude = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)));
        return {_mm_and_pd(v, _mm_cmpge_pd(magnitude, _mm_set1_pd(smallest)))};
    }
};

inline Doubles operator+(Doubles a, Doubles b)
{
    return {_mm_add_pd(a.v, b.v)};
}
inline Doubles operator-(Doubles a, Doubles b)
{
    return {_mm_sub_pd(a.v, b.v)};
}
inline Doubles operator*(Doubles a, Doubles b)
{
    return {_mm_mul_pd(a.v, b.v)};
}

#else

struct Floats
{
    float v[4];

    static Floats load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static Floats all(float x) { return {{x, x, x, x}}; }
    static Floats zero() { return all(0.0f); }
    Floats first(int count) const
    {
        Floats out = *this;
        for (int i = count; i < 4; ++i)
            out.v[i] = 0.0f;
        return out;
    }
    float largest() const
    {
        // Compares lanes 0 with 2 and 1 with 3 first, the same pairing as the SSE2 version.
        const float a = v[0] > v[2] ? v[0] : v[2], b = v[1] > v[3] ? v[1] : v[3];
        return a > b ? a : b;
    }
};

// The operands arrive by value, so `a` can hold the result without touching the caller's vector.
#define LOUDNESS_METER_LANEWISE(T, N, op)                                                                    \
    inline T operator op(T a, T b)                                                                           \
    {                                                                                                        \
        for (int i = 0; i < N; ++i)                                                                          \
            a.v[i] = a.v[i] op b.v[i];                                                                       \
        return a;                                                                                            \
    }
LOUDNESS_METER_LANEWISE(Floats, 4, +)
LOUDNESS_METER_LANEWISE(Floats, 4, -)
LOUDNESS_METER_LANEWISE(Floats, 4, *)

inline Floats abs(Floats a)
{
    for (float& x : a.v)
        x = std::fabs(x);
    return a;
}
inline Floats max(Floats a, Floats b)
{
    // On a tie or a NaN on either side the comparison fails and `b` is taken, as the SSE2
    // instruction does.
    for (int i = 0; i < 4; ++i)
        a.v[i] = a.v[i] > b.v[i] ? a.v[i] : b.v[i];
    return a;
}

struct Doubles
{
    double v[2];

    static Doubles all(double x) { return {{x, x}}; }
    static Doubles zero() { return all(0.0); }
    static Doubles of(float a, float b) { return {{a, b}}; }
    static void fourPairs(const float* a, const float* b, Doubles (&out)[4])
    {
        for (int i = 0; i < 4; ++i)
            out[i] = of(a[i], b[i]);
    }
    double lane(int i) const { return v[i]; }
    Doubles flushed(double smallest) const
    {
        Doubles out = *this;
        // Written as "keep if large enough" so that a NaN fails the test and becomes zero, as in
        // the SSE2 version.
        for (double& x : out.v)
            x = std::fabs(x) >= smallest ? x : 0.0;
        return out;
    }
};

LOUDNESS_METER_LANEWISE(Doubles, 2, +)
LOUDNESS_METER_LANEWISE(Doubles, 2, -)
LOUDNESS_METER_LANEWISE(Doubles, 2, *)
#undef LOUDNESS_METER_LANEWISE

#endif
} // namespace meter
