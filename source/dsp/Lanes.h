#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TELLERAN_LANES_SSE2 1
#else
#define TELLERAN_LANES_SSE2 0
#endif

// Four floats worked on together. Each operation rounds every lane exactly as the same scalar
// operation would (no fused multiply-add, IEEE single precision), so code written once with these
// gives, lane by lane, the bits of the plain code it replaces. SSE2 on x86-64, plain arrays elsewhere.
namespace lanes
{
#if TELLERAN_LANES_SSE2
struct F4
{
    __m128 v;
};

inline F4 splat(float x) noexcept
{
    return {_mm_set1_ps(x)};
}
inline F4 make(float a, float b, float c, float d) noexcept
{
    return {_mm_setr_ps(a, b, c, d)};
}
inline F4 load(const float* p) noexcept
{
    return {_mm_loadu_ps(p)};
}
inline void store(float* p, F4 a) noexcept
{
    _mm_storeu_ps(p, a.v);
}
inline F4 operator+(F4 a, F4 b) noexcept
{
    return {_mm_add_ps(a.v, b.v)};
}
inline F4 operator-(F4 a, F4 b) noexcept
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline F4 operator*(F4 a, F4 b) noexcept
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline F4 operator/(F4 a, F4 b) noexcept
{
    return {_mm_div_ps(a.v, b.v)};
}
// std::max(a, b) is (a < b) ? b : a, which is maxps with the operands swapped; likewise min.
inline F4 max(F4 a, F4 b) noexcept
{
    return {_mm_max_ps(b.v, a.v)};
}
inline F4 min(F4 a, F4 b) noexcept
{
    return {_mm_min_ps(b.v, a.v)};
}
inline F4 abs(F4 a) noexcept
{
    return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)};
}
// Lanes where `keep` is set take a, the others b.
inline F4 select(F4 keep, F4 a, F4 b) noexcept
{
    return {_mm_or_ps(_mm_and_ps(keep.v, a.v), _mm_andnot_ps(keep.v, b.v))};
}
inline F4 greaterThan(F4 a, F4 b) noexcept
{
    return {_mm_cmpgt_ps(a.v, b.v)};
}
inline F4 lessThan(F4 a, F4 b) noexcept
{
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline F4 either(F4 a, F4 b) noexcept
{
    return {_mm_or_ps(a.v, b.v)};
}
inline F4 zeroUnless(F4 keep, F4 a) noexcept
{
    return {_mm_and_ps(keep.v, a.v)};
}
template <int i> inline float lane(F4 a) noexcept
{
    return _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(i, i, i, i)));
}
// Two floats from each of two places: lanes lo[0], lo[1], hi[0], hi[1]; and back.
inline F4 loadPairs(const float* lo, const float* hi) noexcept
{
    return {_mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(lo)),
                         reinterpret_cast<const __m64*>(hi))};
}
inline void storePairs(float* lo, float* hi, F4 a) noexcept
{
    _mm_storel_pi(reinterpret_cast<__m64*>(lo), a.v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(hi), a.v);
}
// Lanes 1, 1, 3, 3.
inline F4 oddLanesTwice(F4 a) noexcept
{
    return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 3, 1, 1))};
}
#else
struct F4
{
    float v[4];
};

template <typename Op> inline F4 each(F4 a, F4 b, Op op) noexcept
{
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
inline F4 splat(float x) noexcept
{
    return {{x, x, x, x}};
}
inline F4 make(float a, float b, float c, float d) noexcept
{
    return {{a, b, c, d}};
}
inline F4 load(const float* p) noexcept
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline void store(float* p, F4 a) noexcept
{
    std::memcpy(p, a.v, sizeof a.v);
}
inline F4 operator+(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return x + y; });
}
inline F4 operator-(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return x - y; });
}
inline F4 operator*(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return x * y; });
}
inline F4 operator/(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return x / y; });
}
inline F4 max(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return std::max(x, y); });
}
inline F4 min(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return std::min(x, y); });
}
inline F4 abs(F4 a) noexcept
{
    return {{std::abs(a.v[0]), std::abs(a.v[1]), std::abs(a.v[2]), std::abs(a.v[3])}};
}
inline float maskOf(bool b) noexcept
{
    const uint32_t bits = b ? 0xffffffffu : 0u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline bool isSet(float mask) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &mask, sizeof bits);
    return bits != 0;
}
inline F4 select(F4 keep, F4 a, F4 b) noexcept
{
    F4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = isSet(keep.v[i]) ? a.v[i] : b.v[i];
    return r;
}
inline F4 greaterThan(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return maskOf(x > y); });
}
inline F4 lessThan(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return maskOf(x < y); });
}
inline F4 either(F4 a, F4 b) noexcept
{
    return each(a, b, [](float x, float y) { return maskOf(isSet(x) || isSet(y)); });
}
inline F4 zeroUnless(F4 keep, F4 a) noexcept
{
    return select(keep, a, splat(0.0f));
}
template <int i> inline float lane(F4 a) noexcept
{
    return a.v[i];
}
inline F4 loadPairs(const float* lo, const float* hi) noexcept
{
    return {{lo[0], lo[1], hi[0], hi[1]}};
}
inline void storePairs(float* lo, float* hi, F4 a) noexcept
{
    lo[0] = a.v[0];
    lo[1] = a.v[1];
    hi[0] = a.v[2];
    hi[1] = a.v[3];
}
inline F4 oddLanesTwice(F4 a) noexcept
{
    return {{a.v[1], a.v[1], a.v[3], a.v[3]}};
}
#endif

// Lanes set where `v` is not within 1e-8 of zero: the framework's test for snapping a filter state
// to zero (a NaN snaps too).
inline F4 awayFromZero(F4 v) noexcept
{
    return either(lessThan(v, splat(-1.0e-8f)), greaterThan(v, splat(1.0e-8f)));
}

// A plain float in an expression with lanes stands for itself in every lane, so one expression
// serves both the plain and the vector code.
inline F4 operator+(F4 a, float b) noexcept
{
    return a + splat(b);
}
inline F4 operator+(float a, F4 b) noexcept
{
    return splat(a) + b;
}
inline F4 operator-(F4 a, float b) noexcept
{
    return a - splat(b);
}
inline F4 operator-(float a, F4 b) noexcept
{
    return splat(a) - b;
}
inline F4 operator*(F4 a, float b) noexcept
{
    return a * splat(b);
}
inline F4 operator*(float a, F4 b) noexcept
{
    return splat(a) * b;
}
inline F4 operator/(F4 a, float b) noexcept
{
    return a / splat(b);
}
inline F4 max(F4 a, float b) noexcept
{
    return max(a, splat(b));
}
inline F4 min(F4 a, float b) noexcept
{
    return min(a, splat(b));
}

// The same names for plain floats, with the standard library's meaning.
inline float max(float a, float b) noexcept
{
    return std::max(a, b);
}
inline float min(float a, float b) noexcept
{
    return std::min(a, b);
}
inline float abs(float a) noexcept
{
    return std::abs(a);
}

// std::clamp(v, lo, hi) for lo <= hi: max first, then min, as the standard library does it.
template <typename V> inline V clamp(V v, float lo, float hi) noexcept
{
    return min(max(v, lo), hi);
}
} // namespace lanes
