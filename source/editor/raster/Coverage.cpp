/*
 * Blends one or two solid colours into a row of pixels, weighting each pixel by its own coverage.
 * A shared index i hands the row from the widest loop to the narrowest, so each stage starts where
 * the one before it stopped. Without vector support in the build, the last loop of each function
 * does the whole row.
 */
#include "editor/raster/Coverage.h"
#include "editor/raster/PixelOps.h"
#include "editor/raster/Simd.h"
#include "editor/raster/WideVectors.h"

#include <cstring>

namespace raster
{
void blendCovered(Pixel* row, const std::uint16_t* coverage, int n, Pixel colour) noexcept
{
    int i = 0;
#if TELLERAN_RASTER_AVX2
    // With n = 7 this covers pixels 0 to 3 and returns 4, the pair loop takes 4 and 5, and the
    // last loop takes 6.
    if (wideVectors())
        i = avx2::blendCovered(row, coverage, n, colour);
#endif
#if TELLERAN_RASTER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i colours = _mm_unpacklo_epi8(_mm_set1_epi32((int)colour), zero); // the colour twice
    for (; i + 2 <= n; i += 2)
    {
        std::uint32_t pair;
        std::memcpy(&pair, coverage + i, sizeof pair);
        if (pair == 0)
            continue;
        const __m128i c = _mm_cvtsi32_si128((int)pair);
        const __m128i c2 = _mm_unpacklo_epi16(c, c);
        const __m128i cover = _mm_unpacklo_epi32(c2, c2); // four lanes of each pixel's coverage
        // Full coverage gives 255 * 256 = 65280, which fits a lane only as an unsigned value, so
        // the shift must be the logical one; it returns 255 exactly.
        const __m128i source = _mm_srli_epi16(_mm_mullo_epi16(colours, cover), 8);
        const __m128i destination = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(row + i)), zero);
        const __m128i blended = simd::over(destination, source);
        _mm_storel_epi64((__m128i*)(row + i), _mm_packus_epi16(blended, blended));
    }
#endif
    for (; i < n; ++i)
        if (coverage[i] != 0)
            row[i] = pixel::over(row[i], pixel::scaled(colour, coverage[i]));
}
void blendCoveredTwice(Pixel* row, const std::uint16_t* firstCoverage, Pixel firstColour,
                       const std::uint16_t* secondCoverage, Pixel secondColour, int n) noexcept
{
    // The baseline only: with AVX2, nested circles are blended in fillNestedCircles' own kernel.
    int i = 0;
#if TELLERAN_RASTER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstColours = _mm_unpacklo_epi8(_mm_set1_epi32((int)firstColour), zero);
    const __m128i secondColours = _mm_unpacklo_epi8(_mm_set1_epi32((int)secondColour), zero);
    // Reads exactly two coverages, so nothing past n is touched, and spreads levels a, b to a a a
    // a b b b b, matching the channel lanes.
    const auto lanes = [](const std::uint16_t* coverage) {
        std::uint32_t pair;
        std::memcpy(&pair, coverage, sizeof pair);
        const __m128i c = _mm_cvtsi32_si128((int)pair);
        const __m128i c2 = _mm_unpacklo_epi16(c, c);
        return _mm_unpacklo_epi32(c2, c2);
    };
    for (; i + 2 <= n; i += 2)
    {
        const __m128i first = lanes(firstCoverage + i), second = lanes(secondCoverage + i);
        // All sixteen bytes compare equal to zero only when both shapes miss both pixels.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(first, second), zero)) == 0xffff)
            continue;
        // A coverage of 0 leaves the pixel as it is, so both are blended throughout; the first
        // result stays within 0..255, as packing would leave it.
        const __m128i destination = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(row + i)), zero);
        const __m128i below = simd::over(destination, _mm_srli_epi16(_mm_mullo_epi16(firstColours, first), 8));
        const __m128i blended = simd::over(below, _mm_srli_epi16(_mm_mullo_epi16(secondColours, second), 8));
        _mm_storel_epi64((__m128i*)(row + i), _mm_packus_epi16(blended, blended));
    }
#endif
    for (; i < n; ++i)
    {
        if (firstCoverage[i] != 0)
            row[i] = pixel::over(row[i], pixel::scaled(firstColour, firstCoverage[i]));
        // Reads the pixel after the first colour has been written to it, so the two steps cannot
        // be swapped.
        if (secondCoverage[i] != 0)
            row[i] = pixel::over(row[i], pixel::scaled(secondColour, secondCoverage[i]));
    }
}
} // namespace raster
