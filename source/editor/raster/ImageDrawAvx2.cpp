// The layered picture drawing four pixels at a time with AVX2. This file alone is compiled for
// AVX2 and runs only where the processor has it (ImageDraw.cpp checks); it calls no inline function
// of a shared header, so no AVX2 code can stand in for one the rest of the program uses.
#include "editor/raster/LayerSet.h"

#include <immintrin.h>

namespace raster::avx2
{
namespace
{
// Four pixels' channels in 16-bit lanes, pixel i in lanes 4i .. 4i + 3.
__m256i widenedFour(__m128i pixels)
{
    return _mm256_cvtepu8_epi16(pixels);
}

// source + destination x (256 - source alpha) / 256, per pixel.
__m256i over(__m256i destination, __m256i source)
{
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xff), 0xff);
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), alpha);
    return _mm256_add_epi16(source, _mm256_srli_epi16(_mm256_mullo_epi16(destination, keep), 8));
}

// a (256 - f) + b f, over 256.
__m256i mix(__m256i a, __m256i b, __m256i f, __m256i rest)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, rest), _mm256_mullo_epi16(b, f)), 8);
}

// Each of four 8-bit fractions (in 32-bit lanes) spread over its pixel's four channel lanes.
__m256i perChannel(__m128i fractions)
{
    const __m128i doubled = _mm_or_si128(fractions, _mm_slli_epi32(fractions, 16));
    return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(doubled), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
}

// The pairs of pixels (left, right) at four places, as 64-bit lanes.
__m256i pairsOf(const Pixel* a, const Pixel* b, const Pixel* c, const Pixel* d)
{
    const auto pair = [](const Pixel* q) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)); };
    return _mm256_setr_m128i(_mm_unpacklo_epi64(pair(a), pair(b)), _mm_unpacklo_epi64(pair(c), pair(d)));
}

template <int count>
int drawLayers(Pixel* row, int x, int end, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv,
               const LayerSet& set)
{
    const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i uSteps = _mm_mullo_epi32(_mm_set1_epi32(du), steps);
    const __m128i vSteps = _mm_mullo_epi32(_mm_set1_epi32(dv), steps);
    const __m128i low8 = _mm_set1_epi32(255);
    const __m256i whole = _mm256_set1_epi16(256);
    // Loaded pairs (left, right) of four pixels, parted into the four lefts and the four rights.
    const __m256i parted = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    for (; x + 4 <= end; x += 4, u += 4 * du, v += 4 * dv)
    {
        const __m128i us = _mm_add_epi32(_mm_set1_epi32(u), uSteps);
        const __m128i vs = _mm_add_epi32(_mm_set1_epi32(v), vSteps);
        const __m256i fx = perChannel(_mm_and_si128(_mm_srli_epi32(us, 8), low8));
        const __m256i fy = perChannel(_mm_and_si128(_mm_srli_epi32(vs, 8), low8));
        const __m256i fxRest = _mm256_sub_epi16(whole, fx), fyRest = _mm256_sub_epi16(whole, fy);

        __m256i stack = _mm256_setzero_si256();
        for (int k = 0; k < count; ++k)
        {
            const Texture& t = *set.textures[k];
            const Pixel* p[4];
            for (int i = 0; i < 4; ++i)
                p[i] = t.pixels + (std::ptrdiff_t)((v + i * dv) >> 16) * t.stride + ((u + i * du) >> 16);
            const __m256i top = _mm256_permutevar8x32_epi32(pairsOf(p[0], p[1], p[2], p[3]), parted);
            const __m256i bottom = _mm256_permutevar8x32_epi32(
                pairsOf(p[0] + t.stride, p[1] + t.stride, p[2] + t.stride, p[3] + t.stride), parted);
            // Down each column first, then across, as the baseline does.
            const __m256i left = mix(widenedFour(_mm256_castsi256_si128(top)),
                                     widenedFour(_mm256_castsi256_si128(bottom)), fy, fyRest);
            const __m256i right = mix(widenedFour(_mm256_extracti128_si256(top, 1)),
                                      widenedFour(_mm256_extracti128_si256(bottom, 1)), fy, fyRest);
            const __m256i sample = _mm256_srli_epi16(
                _mm256_mullo_epi16(mix(left, right, fx, fxRest), _mm256_set1_epi16((short)set.alphas[k])), 8);
            stack = k == 0 ? sample : over(stack, sample);
        }
        const __m256i destination = widenedFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
        const __m256i packed = _mm256_packus_epi16(over(destination, stack), _mm256_setzero_si256());
        // Pixels 0 and 1 sit in the low half's first eight bytes, 2 and 3 in the high half's.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    return x;
}
} // namespace

int drawAcross(Pixel* row, int x, int end, std::int32_t u, std::int32_t du, const Pixel* mixed,
               std::uint32_t alpha) noexcept
{
    const __m128i uSteps = _mm_mullo_epi32(_mm_set1_epi32(du), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i low8 = _mm_set1_epi32(255);
    const __m256i whole = _mm256_set1_epi16(256), opacity = _mm256_set1_epi16((short)alpha);
    const __m256i parted = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    for (; x + 4 <= end; x += 4, u += 4 * du)
    {
        const __m128i us = _mm_add_epi32(_mm_set1_epi32(u), uSteps);
        const __m256i fx = perChannel(_mm_and_si128(_mm_srli_epi32(us, 8), low8));
        const __m256i pairs = _mm256_permutevar8x32_epi32(
            pairsOf(mixed + (u >> 16), mixed + ((u + du) >> 16), mixed + ((u + 2 * du) >> 16),
                    mixed + ((u + 3 * du) >> 16)),
            parted);
        const __m256i sample = _mm256_srli_epi16(
            _mm256_mullo_epi16(mix(widenedFour(_mm256_castsi256_si128(pairs)),
                                   widenedFour(_mm256_extracti128_si256(pairs, 1)), fx, _mm256_sub_epi16(whole, fx)),
                               opacity),
            8);
        const __m256i destination = widenedFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
        const __m256i packed = _mm256_packus_epi16(over(destination, sample), _mm256_setzero_si256());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
    return x;
}

int drawInside(Pixel* row, int x, int end, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv,
               const LayerSet& set) noexcept
{
    switch (set.used)
    {
        case 1: return drawLayers<1>(row, x, end, u, v, du, dv, set);
        case 2: return drawLayers<2>(row, x, end, u, v, du, dv, set);
        case 3: return drawLayers<3>(row, x, end, u, v, du, dv, set);
        case 4: return drawLayers<4>(row, x, end, u, v, du, dv, set);
        case 5: return drawLayers<5>(row, x, end, u, v, du, dv, set);
        case 6: return drawLayers<6>(row, x, end, u, v, du, dv, set);
        default: return x;
    }
}
} // namespace raster::avx2
