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
} // namespace raster
