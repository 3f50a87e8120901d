#include "editor/raster/Coverage.h"
#include "editor/raster/Kernels.h"
#include "editor/raster/PixelOps.h"
#include "editor/raster/Simd.h"
#include "editor/raster/StrokeSegment.h"
#include "editor/raster/WideVectors.h"

#include <algorithm>
#include <cmath>

namespace raster
{
// The stroke is the union of each segment's rectangle and, at each interior point, the round join
// on the outer side of the turn: the part of a disc there beyond the end of the segment coming in
// and before the start of the one going out. The line's ends get no disc, so they end square.
// The line's distance at a pixel is the nearest of these, so where they overlap the stroke is no
// denser; the squared distances are gathered first, then each stroke's coverage follows from the
// same distance.
void strokePolyline(const Canvas& canvas, const Point* points, int count, const Stroke* strokes, int strokeCount,
                    std::vector<float>& distances) noexcept
{
    if (count < 2 || strokeCount <= 0 || distances.size() < (size_t)canvas.width * (size_t)canvas.height)
        return;
    float reach = 0.0f;
    for (int k = 0; k < strokeCount; ++k)
        reach = std::max(reach, strokes[k].width * 0.5f + 1.0f);
    float left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (int n = 1; n < count; ++n)
    {
        left = std::min(left, points[n].x);
        right = std::max(right, points[n].x);
        top = std::min(top, points[n].y);
        bottom = std::max(bottom, points[n].y);
    }
    const auto all = pixel::touched(canvas, left - reach, top - reach, right + reach, bottom + reach);
    if (all.isEmpty())
        return;
    const auto rowOf = [&](int y) { return distances.data() + (size_t)y * (size_t)canvas.width; };
    const float far = reach * reach;
    for (int y = all.y0; y < all.y1; ++y)
        std::fill(rowOf(y) + all.x0, rowOf(y) + all.x1, far);

    const float none = far;
    for (int n = 0; n + 1 < count; ++n)
    {
        const Point a = points[n], b = points[n + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float lengthSquared = dx * dx + dy * dy;
        const float perLength = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
        // The joins at this segment's ends: before a, where the segment before it ends, and
        // beyond b, before the next one starts. A line's own ends have none.
        const bool joinBefore = n > 0, joinBeyond = n + 2 < count;
        const float beforeX = joinBefore ? a.x - points[n - 1].x : 0.0f, beforeY = joinBefore ? a.y - points[n - 1].y : 0.0f;
        const float beyondX = joinBeyond ? points[n + 2].x - b.x : 0.0f, beyondY = joinBeyond ? points[n + 2].y - b.y : 0.0f;
        auto span = pixel::touched(canvas, std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                                   std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
        // A segment's span is a few pixels wide: taken in whole groups of eight within the row, it
        // runs in the vectors alone. The columns it gains lie beyond the segment's reach, where
        // their distance lowers nothing.
        if (const int groups = (span.x1 - span.x0 + 7) & ~7; groups <= canvas.width)
        {
            span.x1 = std::min(canvas.width, span.x0 + groups);
            span.x0 = span.x1 - groups;
        }
#if TELLERAN_RASTER_AVX2
        const bool wide = wideVectors();
        const StrokeSegment segment{dx, dy, perLength, beforeX, beforeY, beyondX, beyondY, joinBefore, joinBeyond, none};
#endif
        for (int y = span.y0; y < span.y1; ++y)
        {
            float* row = rowOf(y);
            const float py = (float)y + 0.5f - a.y;
            const float px0 = (float)span.x0 + 0.5f - a.x;
            const int end = span.x1 - span.x0;
            int i = 0;
#if TELLERAN_RASTER_AVX2
            if (wide)
                i = avx2::segmentDistances(row + span.x0, end, px0, py, segment);
#endif
#if TELLERAN_RASTER_SSE2
            const __m128 vdx = _mm_set1_ps(dx), vdy = _mm_set1_ps(dy), vpy = _mm_set1_ps(py);
            const __m128 per = _mm_set1_ps(perLength), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
            const __m128 pyDy = _mm_mul_ps(vpy, vdy), missing = _mm_set1_ps(none);
            const __m128 beforeOk = joinBefore ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : zero;
            const __m128 beyondOk = joinBeyond ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : zero;
            const __m128 bx = _mm_set1_ps(beforeX), by = _mm_set1_ps(beforeY);
            const __m128 nx = _mm_set1_ps(beyondX), ny = _mm_set1_ps(beyondY);
            const __m128 pyBefore = _mm_mul_ps(vpy, by), pyBeyond = _mm_mul_ps(_mm_sub_ps(vpy, vdy), ny);
            for (; i + 4 <= end; i += 4)
            {
                const __m128 px = _mm_add_ps(_mm_set1_ps(px0 + (float)i), _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f));
                const __m128 t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(px, vdx), pyDy), per);
                const __m128 tc = _mm_min_ps(one, _mm_max_ps(zero, t));
                const __m128 ex = _mm_sub_ps(px, _mm_mul_ps(tc, vdx)), ey = _mm_sub_ps(vpy, _mm_mul_ps(tc, vdy));
                const __m128 d2 = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey));
                // Before a: only inside the join, past the previous segment's end.
                const __m128 pastPrevious = _mm_cmpge_ps(_mm_add_ps(_mm_mul_ps(px, bx), pyBefore), zero);
                // Beyond b: only inside the join, short of the next segment's start.
                const __m128 shortOfNext =
                    _mm_cmple_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(px, vdx), nx), pyBeyond), zero);
                const __m128 before = _mm_cmplt_ps(t, zero), beyond = _mm_cmpgt_ps(t, one);
                const __m128 barred = _mm_or_ps(_mm_andnot_ps(_mm_and_ps(beforeOk, pastPrevious), before),
                                                _mm_andnot_ps(_mm_and_ps(beyondOk, shortOfNext), beyond));
                const __m128 d = _mm_or_ps(_mm_and_ps(barred, missing), _mm_andnot_ps(barred, d2));
                float* at = row + span.x0 + i;
                _mm_storeu_ps(at, _mm_min_ps(_mm_loadu_ps(at), d));
            }
#endif
            for (; i < end; ++i)
            {
                const float px = px0 + (float)i;
                const float t = (px * dx + py * dy) * perLength;
                if (t < 0.0f && !(joinBefore && px * beforeX + py * beforeY >= 0.0f))
                    continue;
                if (t > 1.0f && !(joinBeyond && (px - dx) * beyondX + (py - dy) * beyondY <= 0.0f))
                    continue;
                const float tc = std::min(1.0f, std::max(0.0f, t));
                const float ex = px - tc * dx, ey = py - tc * dy;
                row[span.x0 + i] = std::min(row[span.x0 + i], ex * ex + ey * ey);
            }
        }
    }

    std::uint16_t cover[coverageChunk];
    for (int y = all.y0; y < all.y1; ++y)
    {
        const float* row = rowOf(y);
        for (int from = all.x0; from < all.x1; from += coverageChunk)
        {
            const int n = std::min(coverageChunk, all.x1 - from);
            for (int k = 0; k < strokeCount; ++k)
            {
                const float half = strokes[k].width * 0.5f + 0.5f;
                int i = 0;
#if TELLERAN_RASTER_AVX2
                if (wideVectors())
                    i = avx2::strokeCoverage(cover, row + from, n, half);
#endif
#if TELLERAN_RASTER_SSE2
                // As below, four at a time: the clamped coverage rounds to the same level.
                const __m128 halfWidth = _mm_set1_ps(half), within = _mm_set1_ps(half * half);
                const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
                const __m128 levels = _mm_set1_ps(256.0f), rounding = _mm_set1_ps(0.5f);
                for (; i + 4 <= n; i += 4)
                {
                    const __m128 d2 = _mm_loadu_ps(row + from + i);
                    const __m128 c = _mm_max_ps(zero, _mm_min_ps(one, _mm_sub_ps(halfWidth, _mm_sqrt_ps(d2))));
                    const __m128i level = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(d2, within)),
                                                        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, levels), rounding)));
                    _mm_storel_epi64((__m128i*)(cover + i), _mm_packs_epi32(level, level));
                }
#endif
                for (; i < n; ++i)
                {
                    const int x = from + i;
                    const float d2 = row[x];
                    if (d2 >= half * half)
                    {
                        cover[i] = 0;
                        continue;
                    }
                    cover[i] = (std::uint16_t)pixel::opacity256(std::min(1.0f, half - std::sqrt(d2)));
                }
                blendCovered(canvas.row(y) + from, cover, n, strokes[k].colour);
            }
        }
    }
}
} // namespace raster
