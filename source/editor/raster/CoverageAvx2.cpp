// The solid shapes' inner loops eight coverages and four pixels at a time with AVX2. Compiled for
// AVX2 alone and run only where the processor has it (see WideVectors.h); like ImageDrawAvx2.cpp
// it calls no inline function of a shared header. Each loop does the baseline's arithmetic lane
// for lane, the positions found as the baseline finds them, so the same coverages.
#include "editor/raster/Coverage.h"

#include <immintrin.h>

#include <cstring>

namespace raster::avx2
{
namespace
{
// Eight pixels' horizontal offsets from a centre: the baseline's two groups of four, each from
// its own first pixel.
__m256 offsetsFrom(int firstPixel, float centreX)
{
    const __m256 steps = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 2.0f, 3.0f);
    const float low = (float)firstPixel + 0.5f - centreX, high = (float)(firstPixel + 4) + 0.5f - centreX;
    return _mm256_add_ps(_mm256_setr_m128(_mm_set1_ps(low), _mm_set1_ps(high)), steps);
}

// Eight pixels' horizontal offsets from a circle's centre, each found on its own (the pixel's
// centre less the circle's), so the same whatever pixel a group starts at.
__m256 pixelOffsets(int firstPixel, float centreX)
{
    const __m256i pixels = _mm256_add_epi32(_mm256_set1_epi32(firstPixel), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    return _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(pixels), _mm256_set1_ps(0.5f)), _mm256_set1_ps(centreX));
}

__m256i levelsOf(__m256 coverage)
{
    return _mm256_cvtps_epi32(_mm256_mul_ps(coverage, _mm256_set1_ps(256.0f)));
}

void storeLevels(std::uint16_t* cover, __m256 coverage)
{
    const __m256i whole = levelsOf(coverage);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cover),
                     _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1)));
}

// Four pixels' coverage levels, from four 16-bit lanes, over their four channel lanes each.
__m256i channelsOf(__m128i levels)
{
    return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(_mm_unpacklo_epi16(levels, levels)),
                                       _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
}

// Four pixels in 16-bit lanes: `colours` scaled by their levels, then source + destination x
// (256 - source alpha) / 256. A level of 0 leaves a pixel as it is, and the result stays within
// 0..255, so another colour can be blended over it before it is packed.
__m256i blendOver(__m256i destination, __m256i colours, __m256i levels)
{
    const __m256i source = _mm256_srli_epi16(_mm256_mullo_epi16(colours, levels), 8);
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xff), 0xff);
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), alpha);
    return _mm256_add_epi16(source, _mm256_srli_epi16(_mm256_mullo_epi16(destination, keep), 8));
}

__m256i loadFour(const Pixel* four)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(four)));
}

void storeFour(Pixel* four, __m256i pixels)
{
    const __m256i packed = _mm256_packus_epi16(pixels, _mm256_setzero_si256());
    // Pixels 0 and 1 sit in the low half's first eight bytes, 2 and 3 in the high half's.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(four), _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}
} // namespace

int circleCoverage(std::uint16_t* cover, int n, int firstPixel, float centreX, float dy, float radius) noexcept
{
    const __m256 dy2 = _mm256_set1_ps(dy * dy), edge = _mm256_set1_ps(radius + 0.5f);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    int i = 0;
    for (; i < n; i += 8)
    {
        const __m256 dx = pixelOffsets(firstPixel + i, centreX);
        const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), dy2));
        storeLevels(cover + i, _mm256_min_ps(one, _mm256_max_ps(zero, _mm256_sub_ps(edge, d))));
    }
    return i;
}

int radialCoverage(std::uint16_t* cover, int n, int firstPixel, float centreX, float dy, float perPixel) noexcept
{
    const __m256 dy2 = _mm256_set1_ps(dy * dy), scale = _mm256_set1_ps(perPixel), one = _mm256_set1_ps(1.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 dx = _mm256_mul_ps(offsetsFrom(firstPixel + i, centreX), scale);
        const __m256 t = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), dy2));
        storeLevels(cover + i, _mm256_max_ps(_mm256_sub_ps(one, t), _mm256_setzero_ps()));
    }
    return i;
}

int blendCovered(Pixel* row, const std::uint16_t* coverage, int n, Pixel colour) noexcept
{
    // The colour four times, its channels in 16-bit lanes.
    const __m256i colours = _mm256_cvtepu8_epi16(_mm_set1_epi32((int)colour));
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        std::uint64_t four;
        std::memcpy(&four, coverage + i, sizeof four);
        if (four == 0)
            continue;
        storeFour(row + i, blendOver(loadFour(row + i), colours, channelsOf(_mm_cvtsi64_si128((long long)four))));
    }
    return i;
}

void fillNestedCircles(const Canvas& canvas, int x0, int y0, int x1, int y1, const CircleAt& outer,
                       const CircleAt& inner, int innerFrom, int innerTo) noexcept
{
    const __m256i outerColours = _mm256_cvtepu8_epi16(_mm_set1_epi32((int)outer.colour));
    const __m256i innerColours = _mm256_cvtepu8_epi16(_mm_set1_epi32((int)inner.colour));
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 outerEdge = _mm256_set1_ps(outer.radius + 0.5f), innerEdge = _mm256_set1_ps(inner.radius + 0.5f);
    const auto cover = [zero, one](__m256 dx, __m256 dy2, __m256 edge) {
        const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), dy2));
        return _mm256_min_ps(one, _mm256_max_ps(zero, _mm256_sub_ps(edge, d)));
    };
    const auto blendFour = [&](Pixel* four, __m128i outerLevels, __m128i innerLevels) {
        const __m256i below = blendOver(loadFour(four), outerColours, channelsOf(outerLevels));
        storeFour(four, blendOver(below, innerColours, channelsOf(innerLevels)));
    };
    for (int py = y0; py < y1; ++py)
    {
        const float outerDy = (float)py + 0.5f - outer.cy, innerDy = (float)py + 0.5f - inner.cy;
        const __m256 outerDy2 = _mm256_set1_ps(outerDy * outerDy), innerDy2 = _mm256_set1_ps(innerDy * innerDy);
        const bool innerRow = py >= innerFrom && py < innerTo;
        Pixel* row = canvas.pixels + (std::ptrdiff_t)py * canvas.stride;
        for (int x = x0; x < x1; x += 8)
        {
            // Each circle's coverage as its own rows find it; beyond radius + 1/2 it is 0.
            const __m256i o = levelsOf(cover(pixelOffsets(x, outer.cx), outerDy2, outerEdge));
            const __m256i in = innerRow ? levelsOf(cover(pixelOffsets(x, inner.cx), innerDy2, innerEdge))
                                        : _mm256_setzero_si256();
            const __m128i outerLevels = _mm_packs_epi32(_mm256_castsi256_si128(o), _mm256_extracti128_si256(o, 1));
            const __m128i innerLevels = _mm_packs_epi32(_mm256_castsi256_si128(in), _mm256_extracti128_si256(in, 1));
            if (_mm_testz_si128(_mm_or_si128(outerLevels, innerLevels), _mm_or_si128(outerLevels, innerLevels)))
                continue;
            for (int half = 0; half < 2; ++half)
            {
                const int from = x + 4 * half, n = x1 - from < 4 ? x1 - from : 4;
                if (n <= 0)
                    break;
                const __m128i ol = half == 0 ? outerLevels : _mm_unpackhi_epi64(outerLevels, outerLevels);
                const __m128i il = half == 0 ? innerLevels : _mm_unpackhi_epi64(innerLevels, innerLevels);
                if (n == 4)
                    blendFour(row + from, ol, il);
                else
                {
                    // The row's last pixels, blended in a copy so that nothing past them is touched.
                    Pixel four[4] = {};
                    std::memcpy(four, row + from, (size_t)n * sizeof(Pixel));
                    blendFour(four, ol, il);
                    std::memcpy(row + from, four, (size_t)n * sizeof(Pixel));
                }
            }
        }
    }
}
} // namespace raster::avx2
