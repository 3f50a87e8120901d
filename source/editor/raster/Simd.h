#pragma once

#include "editor/raster/Canvas.h"

// The kernels' vector arithmetic: SSE2 wherever the processor is x86-64, plain code elsewhere.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TELLERAN_RASTER_SSE2 1

namespace raster::simd
{
// Channels as 16-bit lanes: the low four lanes hold one pixel.
inline __m128i widened(Pixel p) noexcept
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)p), _mm_setzero_si128());
}

inline Pixel narrowed(__m128i v) noexcept
{
    return (Pixel)_mm_cvtsi128_si32(_mm_packus_epi16(v, v));
}

// source + destination x (256 - source alpha) / 256, for the one or two pixels held in 16-bit lanes.
inline __m128i over(__m128i destination, __m128i source) noexcept
{
    const __m128i alpha =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), alpha);
    return _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(destination, keep), 8));
}
} // namespace raster::simd
#endif
