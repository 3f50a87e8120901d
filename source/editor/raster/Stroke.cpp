#include "editor/raster/Coverage.h"
#include "editor/raster/Kernels.h"
#include "editor/raster/PixelOps.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TELLERAN_RASTER_SSE2 1
#endif

namespace raster
{
// Each segment is a capsule, so the joins come out round; the line's distance at a pixel is the
// nearest segment's, so where segments overlap the stroke is no denser. The squared distances are
// gathered first (a loop the compiler vectorises), then each stroke's coverage follows from the
// same distance. The ends are cut square across the first and last segments' directions, capsules
// included: a short end segment would otherwise let its neighbour's round end show past it. (So a
// line that curls back behind its own start is cut there too; the scenes draw none.)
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

    for (int n = 0; n + 1 < count; ++n)
    {
        const Point a = points[n], b = points[n + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float lengthSquared = dx * dx + dy * dy;
        const float perLength = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
        const auto span = pixel::touched(canvas, std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                                         std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
        for (int y = span.y0; y < span.y1; ++y)
        {
            float* row = rowOf(y);
            const float py = (float)y + 0.5f - a.y;
            const float px0 = (float)span.x0 + 0.5f - a.x;
            const int end = span.x1 - span.x0;
            int i = 0;
#if TELLERAN_RASTER_SSE2
            const __m128 vdx = _mm_set1_ps(dx), vdy = _mm_set1_ps(dy), vpy = _mm_set1_ps(py);
            const __m128 per = _mm_set1_ps(perLength), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
            const __m128 pyDy = _mm_mul_ps(vpy, vdy);
            for (; i + 4 <= end; i += 4)
            {
                const __m128 px = _mm_add_ps(_mm_set1_ps(px0 + (float)i), _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f));
                const __m128 t = _mm_min_ps(one, _mm_max_ps(zero, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(px, vdx), pyDy), per)));
                const __m128 ex = _mm_sub_ps(px, _mm_mul_ps(t, vdx)), ey = _mm_sub_ps(vpy, _mm_mul_ps(t, vdy));
                const __m128 d2 = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey));
                float* at = row + span.x0 + i;
                _mm_storeu_ps(at, _mm_min_ps(_mm_loadu_ps(at), d2));
            }
#endif
            for (; i < end; ++i)
            {
                const float px = px0 + (float)i;
                const float t = std::min(1.0f, std::max(0.0f, (px * dx + py * dy) * perLength));
                const float ex = px - t * dx, ey = py - t * dy;
                const float d2 = ex * ex + ey * ey;
                row[span.x0 + i] = std::min(row[span.x0 + i], d2);
            }
        }
    }

    // The end lines, as distances along the end segments' directions (0 at the end point).
    struct EndLine
    {
        Point at, direction;
        float beyond(float x, float y) const { return (x - at.x) * direction.x + (y - at.y) * direction.y; }
    };
    const auto endLine = [](Point from, Point to) {
        const float dx = to.x - from.x, dy = to.y - from.y, length = std::sqrt(dx * dx + dy * dy);
        return length > 0.0f ? EndLine{to, {dx / length, dy / length}} : EndLine{to, {0.0f, 0.0f}};
    };
    const auto start = endLine(points[1], points[0]), end = endLine(points[count - 2], points[count - 1]);

    std::uint16_t cover[coverageChunk];
    for (int y = all.y0; y < all.y1; ++y)
    {
        const float* row = rowOf(y);
        const float cy = (float)y + 0.5f;
        for (int from = all.x0; from < all.x1; from += coverageChunk)
        {
            const int n = std::min(coverageChunk, all.x1 - from);
            for (int k = 0; k < strokeCount; ++k)
            {
                const float half = strokes[k].width * 0.5f + 0.5f;
                for (int i = 0; i < n; ++i)
                {
                    const int x = from + i;
                    const float d2 = row[x];
                    if (d2 >= half * half)
                    {
                        cover[i] = 0;
                        continue;
                    }
                    const float cx = (float)x + 0.5f;
                    const float cut = std::clamp(0.5f - start.beyond(cx, cy), 0.0f, 1.0f) *
                                      std::clamp(0.5f - end.beyond(cx, cy), 0.0f, 1.0f);
                    cover[i] = (std::uint16_t)pixel::opacity256(std::min(1.0f, half - std::sqrt(d2)) * cut);
                }
                blendCovered(canvas.row(y) + from, cover, n, strokes[k].colour);
            }
        }
    }
}
} // namespace raster
