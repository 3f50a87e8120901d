// The stroked line's two inner loops eight pixels at a time with AVX2. Compiled for AVX2 alone and
// run only where the processor has it (see WideVectors.h); it calls no inline function of a shared
// header. The positions are found in fours from their own first pixel, as the baseline finds them.
#include "editor/raster/StrokeSegment.h"

#include <immintrin.h>

namespace raster::avx2
{
// Positions are relative to a. Each pixel is projected onto the segment, measured to the nearest
// point on it, and barred if it lies past an end without belonging to a join there.
int segmentDistances(float* row, int end, float px0, float py, const StrokeSegment& s) noexcept
{
    const __m256 vdx = _mm256_set1_ps(s.dx), vdy = _mm256_set1_ps(s.dy), vpy = _mm256_set1_ps(py);
    const __m256 per = _mm256_set1_ps(s.perLength), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 pyDy = _mm256_mul_ps(vpy, vdy), missing = _mm256_set1_ps(s.none);
    const __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    const __m256 beforeOk = s.joinBefore ? all : zero, beyondOk = s.joinBeyond ? all : zero;
    const __m256 bx = _mm256_set1_ps(s.beforeX), by = _mm256_set1_ps(s.beforeY);
    const __m256 nx = _mm256_set1_ps(s.beyondX), ny = _mm256_set1_ps(s.beyondY);
    const __m256 pyBefore = _mm256_mul_ps(vpy, by), pyBeyond = _mm256_mul_ps(_mm256_sub_ps(vpy, vdy), ny);
    const __m256 steps = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 2.0f, 3.0f);
    int i = 0;
    for (; i + 8 <= end; i += 8)
    {
        const __m256 px = _mm256_add_ps(
            _mm256_setr_m128(_mm_set1_ps(px0 + (float)i), _mm_set1_ps(px0 + (float)(i + 4))), steps);
        // The projection as a fraction of the segment: 0 at a, 1 at b. For a point perLength is 0,
        // so t is 0 throughout, the distance is taken from a and neither end test applies.
        const __m256 t = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(px, vdx), pyDy), per);
        const __m256 tc = _mm256_min_ps(one, _mm256_max_ps(zero, t));
        const __m256 ex = _mm256_sub_ps(px, _mm256_mul_ps(tc, vdx)), ey = _mm256_sub_ps(vpy, _mm256_mul_ps(tc, vdy));
        const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(ex, ex), _mm256_mul_ps(ey, ey));
        // The sign of the dot product with the incoming direction tells the side: with (beforeX,
        // beforeY) = (1, 0), pixels with px >= 0 are past the previous segment's end.
        const __m256 pastPrevious = _mm256_cmp_ps(_mm256_add_ps(_mm256_mul_ps(px, bx), pyBefore), zero, _CMP_GE_OQ);
        const __m256 shortOfNext =
            _mm256_cmp_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(px, vdx), nx), pyBeyond), zero, _CMP_LE_OQ);
        const __m256 before = _mm256_cmp_ps(t, zero, _CMP_LT_OQ), beyond = _mm256_cmp_ps(t, one, _CMP_GT_OQ);
        const __m256 barred = _mm256_or_ps(_mm256_andnot_ps(_mm256_and_ps(beforeOk, pastPrevious), before),
                                           _mm256_andnot_ps(_mm256_and_ps(beyondOk, shortOfNext), beyond));
        // Barred lanes take `none`, the value strokePolyline first fills the rows with, so the
        // minimum below leaves the stored distance alone.
        const __m256 d = _mm256_or_ps(_mm256_and_ps(barred, missing), _mm256_andnot_ps(barred, d2));
        _mm256_storeu_ps(row + i, _mm256_min_ps(_mm256_loadu_ps(row + i), d));
    }
    // A row of 21 stops at 16; the caller's narrower loops finish the other five.
    return i;
}

int strokeCoverage(std::uint16_t* cover, const float* distances, int n, float half) noexcept
{
    const __m256 halfWidth = _mm256_set1_ps(half), within = _mm256_set1_ps(half * half);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 levels = _mm256_set1_ps(256.0f), rounding = _mm256_set1_ps(0.5f);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 d2 = _mm256_loadu_ps(distances + i);
        const __m256 c = _mm256_max_ps(zero, _mm256_min_ps(one, _mm256_sub_ps(halfWidth, _mm256_sqrt_ps(d2))));
        // Adding 0.5 and truncating matches opacity256. A half of 1.5 at squared distance 1 gives
        // coverage 0.5, level 128.
        const __m256i level = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(d2, within, _CMP_LT_OQ)),
                                               _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(c, levels), rounding)));
        // Packing the two 128-bit halves keeps the pixels in order; the 256-bit pack works within
        // each half and would interleave them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cover + i),
                         _mm_packs_epi32(_mm256_castsi256_si128(level), _mm256_extracti128_si256(level, 1)));
    }
    return i;
}
} // namespace raster::avx2
