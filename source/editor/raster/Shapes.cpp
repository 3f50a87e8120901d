#include "editor/raster/Coverage.h"
#include "editor/raster/Kernels.h"
#include "editor/raster/PixelOps.h"
#include "editor/raster/Simd.h"
#include "editor/raster/WideVectors.h"

#include <algorithm>
#include <cmath>

namespace raster
{
namespace
{
// How much of the pixel x..x+1 the interval lo..hi covers.
float overlap(float x, float lo, float hi) noexcept
{
    // An interval that misses the pixel gives a negative difference, clamped to 0. Pixel 2 against
    // 2.25..2.75 gives 0.5.
    return std::clamp(std::min(x + 1.0f, hi) - std::max(x, lo), 0.0f, 1.0f);
}

// Coverage 0..1 of the pixel centred at (px, py) by the ellipse: its signed distance from the
// edge in pixels (exact for a circle; for an ellipse the implicit function over its gradient), so
// the edge blends over one pixel. Ellipses under a pixel across are sampled 4 x 4 instead, where
// that estimate fails.
struct EllipseCoverage
{
    float cx, cy, rx, ry;
    bool small, circle;

    EllipseCoverage(float x, float y, float w, float h) noexcept
        : cx(x + w * 0.5f), cy(y + h * 0.5f), rx(w * 0.5f), ry(h * 0.5f), small(std::min(w, h) < 1.0f),
          circle(w == h)
    {
    }

    // For the row of pixel centres at py: the pixels that may be touched (first, end) and those
    // certainly covered whole (insideFirst, insideEnd; empty near the top and bottom), clipped to
    // 0..width.
    struct Row
    {
        int first = 0, end = 0, insideFirst = 0, insideEnd = 0;
    };
    Row row(float py, int width) const noexcept
    {
        Row r;
        // Half the width, at this row, of the ellipse with both radii changed by `grow`; -1 where
        // the row misses it or a radius has shrunk to nothing. The negated test also rejects NaN.
        const auto half = [this, py](float grow) {
            const float ry2 = ry + grow, rx2 = rx + grow;
            if (!(ry2 > 0.0f && rx2 > 0.0f))
                return -1.0f;
            const float d = (py - cy) / ry2;
            return d * d < 1.0f ? rx2 * std::sqrt(1.0f - d * d) : -1.0f;
        };
        const auto clampX = [width](float v) { return std::clamp((int)std::floor(v), 0, width); };
        const float outer = half(1.0f);
        if (outer < 0.0f)
            return r;
        r.first = clampX(cx - outer);
        r.end = std::clamp((int)std::ceil(cx + outer), 0, width);
        // Shrinking by a pixel finds the centres far enough inside to need no edge formula. For a
        // circle of radius 5 centred at 10.5, the row through its centre has outer 6 and inner 4:
        // pixels 4..16 may be touched and 6..14 are whole.
        const float inner = small ? -1.0f : half(-1.0f);
        if (inner > 0.0f)
        {
            r.insideFirst = std::clamp((int)std::ceil(cx - inner - 0.5f), r.first, r.end);
            r.insideEnd = std::max(r.insideFirst, std::clamp((int)std::floor(cx + inner - 0.5f) + 1, r.first, r.end));
        }
        else
            r.insideFirst = r.insideEnd = r.first;
        return r;
    }

    float at(float px, float py) const noexcept
    {
        if (small)
        {
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                {
                    // Samples lie at -0.375, -0.125, 0.125 and 0.375 from the pixel's centre on
                    // each axis, the middles of a 4 x 4 grid.
                    const float dx = (px - 0.375f + 0.25f * (float)i - cx) / rx;
                    const float dy = (py - 0.375f + 0.25f * (float)j - cy) / ry;
                    inside += dx * dx + dy * dy <= 1.0f ? 1 : 0;
                }
            return (float)inside * (1.0f / 16.0f);
        }
        if (circle)
        {
            const float dx = px - cx, dy = py - cy;
            // A centre exactly on the edge gets 0.5; half a pixel further in gives 1, half a pixel
            // further out 0.
            return std::clamp(rx + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        }
        const float dx = (px - cx) / rx, dy = (py - cy) / ry;
        // f is negative inside, 0 on the edge and positive outside. Dividing it by the length of
        // its gradient turns it into an approximate distance in pixels, which the circle's formula
        // would not give for unequal radii.
        const float f = dx * dx + dy * dy - 1.0f;
        const float gx = dx / rx, gy = dy / ry;
        const float gradient = 2.0f * std::sqrt(gx * gx + gy * gy);
        // The gradient vanishes only at the ellipse's centre, where there is no direction to the
        // edge to measure along.
        if (gradient <= 0.0f)
            return 1.0f;
        return std::clamp(0.5f - f / gradient, 0.0f, 1.0f);
    }
};
} // namespace

// The top byte of rgb is ignored and taken as opaque before scaling, so alpha and colour shrink
// together: 0xff8000 at 0.5 becomes 0x7f7f4000.
Pixel premultiplied(std::uint32_t rgb, float alpha) noexcept
{
    return pixel::scaled(rgb | 0xff000000u, pixel::opacity256(alpha));
}

void fill(const Canvas& canvas, Pixel colour) noexcept
{
    for (int y = 0; y < canvas.height; ++y)
        std::fill_n(canvas.row(y), canvas.width, colour);
}

void fillRect(const Canvas& canvas, float x0, float y0, float x1, float y1, Pixel colour) noexcept
{
    const auto span = pixel::touched(canvas, x0, y0, x1, y1);
    if (span.isEmpty() || colour == 0)
        return;
    for (int y = span.y0; y < span.y1; ++y)
    {
        const float rowCover = overlap((float)y, y0, y1);
        auto* row = canvas.row(y);
        for (int x = span.x0; x < span.x1; ++x)
        {
            const float cover = rowCover * overlap((float)x, x0, x1);
            row[x] = pixel::over(row[x], pixel::scaled(colour, pixel::opacity256(cover)));
        }
    }
}

#if TELLERAN_RASTER_SSE2
namespace
{
// A circle's coverage is its radius + 1/2 less the distance: 0 from a pixel beyond radius + 1 on,
// so each row is covered from where it enters that far, in groups of four (eight with AVX2) that
// may run past the row's end into the buffer's spare room, whose levels are never blended (and
// are 0: those pixels lie beyond radius + 1). Each pixel's distance is found on its own, so the
// same wherever a group starts.
struct CircleRow
{
    int first = 0, end = 0;
    bool isEmpty() const { return end <= first; }
};

CircleRow circleRow(const pixel::Span& span, float cx, float dy, float radius) noexcept
{
    const float outer = radius + 1.0f;
    const float reach = outer * outer - dy * dy;
    if (!(reach > 0.0f))
        return {};
    const float half = std::sqrt(reach);
    const int first = std::clamp((int)std::floor(cx - half), span.x0, span.x1);
    return {first, std::clamp((int)std::ceil(cx + half), first, span.x1)};
}

void circleCoverage(std::uint16_t* cover, int n, int from, float cx, float dy, float radius) noexcept
{
    int i = 0;
#if TELLERAN_RASTER_AVX2
    if (wideVectors())
        i = avx2::circleCoverage(cover, n, from, cx, dy, radius);
#endif
    const __m128 edge = _mm_set1_ps(radius + 0.5f), half = _mm_set1_ps(0.5f), centre = _mm_set1_ps(cx);
    const __m128 levels = _mm_set1_ps(256.0f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 dy2 = _mm_set1_ps(dy * dy);
    for (; i < n; i += 4)
    {
        const __m128i pixels = _mm_add_epi32(_mm_set1_epi32(from + i), _mm_set_epi32(3, 2, 1, 0));
        const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(pixels), half), centre);
        const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2));
        const __m128 c = _mm_min_ps(one, _mm_max_ps(zero, _mm_sub_ps(edge, d)));
        const __m128i whole = _mm_cvtps_epi32(_mm_mul_ps(c, levels));
        _mm_storel_epi64((__m128i*)(cover + i), _mm_packs_epi32(whole, whole));
    }
}

void fillCircle(const Canvas& canvas, const pixel::Span& span, float cx, float cy, float radius, Pixel colour) noexcept
{
    alignas(16) std::uint16_t cover[coverageChunk + 8];
    for (int py = span.y0; py < span.y1; ++py)
    {
        const float dy = (float)py + 0.5f - cy;
        const auto r = circleRow(span, cx, dy, radius);
        for (int from = r.first; from < r.end; from += coverageChunk)
        {
            const int n = std::min(coverageChunk, r.end - from);
            circleCoverage(cover, n, from, cx, dy, radius);
            blendCovered(canvas.row(py) + from, cover, n, colour);
        }
    }
}
} // namespace
#endif

void fillEllipse(const Canvas& canvas, float x, float y, float w, float h, Pixel colour) noexcept
{
    // Written as a negation so that NaN sizes are turned away along with zero and negative ones.
    if (!(w > 0.0f && h > 0.0f) || colour == 0)
        return;
    const auto span = pixel::touched(canvas, x, y, x + w, y + h);
    const EllipseCoverage ellipse(x, y, w, h);
#if TELLERAN_RASTER_SSE2
    // Circles under a pixel across stay on the general path, whose 4 x 4 sampling they need.
    if (ellipse.circle && !ellipse.small)
    {
        fillCircle(canvas, span, ellipse.cx, ellipse.cy, ellipse.rx, colour);
        return;
    }
#endif
    alignas(16) std::uint16_t cover[coverageChunk + 8];
    for (int py = span.y0; py < span.y1; ++py)
    {
        const float cy = (float)py + 0.5f;
        // The span limits only the rows here; the columns come from the ellipse itself, clipped to
        // the canvas.
        const auto r = ellipse.row(cy, canvas.width);
        for (int from = r.first; from < r.end; from += coverageChunk)
        {
            const int n = std::min(coverageChunk, r.end - from);
            for (int i = 0; i < n; ++i)
            {
                const int px = from + i;
                cover[i] = px >= r.insideFirst && px < r.insideEnd
                               ? 256
                               : (std::uint16_t)pixel::opacity256(ellipse.at((float)px + 0.5f, cy));
            }
            blendCovered(canvas.row(py) + from, cover, n, colour);
        }
    }
}

void fillNestedCircles(const Canvas& canvas, const Circle& outer, const Circle& inner) noexcept
{
#if TELLERAN_RASTER_SSE2
    // As fillEllipse takes them: each circle's centre and radius from its square.
    const EllipseCoverage o(outer.x, outer.y, outer.side, outer.side), in(inner.x, inner.y, inner.side, inner.side);
    const auto span = pixel::touched(canvas, outer.x, outer.y, outer.x + outer.side, outer.y + outer.side);
    const auto innerSpan = pixel::touched(canvas, inner.x, inner.y, inner.x + inner.side, inner.y + inner.side);
    // Where every pixel the inner one touches is one the outer one's rows reach.
    const bool nested = outer.side >= 1.0f && inner.side >= 1.0f && outer.colour != 0 && inner.colour != 0 &&
                        std::hypot(in.cx - o.cx, in.cy - o.cy) + in.rx <= o.rx &&
                        span.x1 - span.x0 <= coverageChunk;
#if TELLERAN_RASTER_AVX2
    if (nested && wideVectors())
    {
        avx2::fillNestedCircles(canvas, span.x0, span.y0, span.x1, span.y1, {o.cx, o.cy, o.rx, outer.colour},
                                {in.cx, in.cy, in.rx, inner.colour}, innerSpan.y0, innerSpan.y1);
        return;
    }
#endif
    if (nested)
    {
        alignas(16) std::uint16_t outerCover[coverageChunk + 8], innerCover[coverageChunk + 8];
        for (int py = span.y0; py < span.y1; ++py)
        {
            const float dy = (float)py + 0.5f - o.cy;
            const auto r = circleRow(span, o.cx, dy, o.rx);
            if (r.isEmpty())
                continue; // and so is the inner one's, which lies inside it
            const int n = r.end - r.first;
            auto* row = canvas.row(py) + r.first;
            circleCoverage(outerCover, n, r.first, o.cx, dy, o.rx);
            if (py < innerSpan.y0 || py >= innerSpan.y1)
            {
                blendCovered(row, outerCover, n, outer.colour);
                continue;
            }
            // Over the outer one's row the inner one's levels are its own, 0 beyond its reach.
            circleCoverage(innerCover, n, r.first, in.cx, (float)py + 0.5f - in.cy, in.rx);
            blendCoveredTwice(row, outerCover, outer.colour, innerCover, inner.colour, n);
        }
        return;
    }
#endif
    fillEllipse(canvas, outer.x, outer.y, outer.side, outer.side, outer.colour);
    fillEllipse(canvas, inner.x, inner.y, inner.side, inner.side, inner.colour);
}

void fillRadialEllipse(const Canvas& canvas, float x, float y, float w, float h, Point centre, float radius,
                       Pixel inner) noexcept
{
    if (!(w > 0.0f && h > 0.0f && radius > 0.0f) || inner == 0)
        return;
    const auto span = pixel::touched(canvas, x, y, x + w, y + h);
    const EllipseCoverage ellipse(x, y, w, h);
    // Offsets are measured in radii, so the distance t runs from 0 at the gradient's centre to 1
    // at its end. That centre need not be the ellipse's.
    const float perPixel = 1.0f / radius;
    alignas(16) std::uint16_t cover[coverageChunk + 8];
    for (int py = span.y0; py < span.y1; ++py)
    {
        const float cy = (float)py + 0.5f;
        const float dy = (cy - centre.y) * perPixel;
        const auto r = ellipse.row(cy, canvas.width);
        for (int from = r.first; from < r.end; from += coverageChunk)
        {
            const int n = std::min(coverageChunk, r.end - from);
            // The gradient: 1 - distance / radius, nothing beyond the radius.
            int i = 0;
#if TELLERAN_RASTER_AVX2
            if (wideVectors())
                i = avx2::radialCoverage(cover, n, from, centre.x, dy, perPixel);
#endif
#if TELLERAN_RASTER_SSE2
            const __m128 dy2 = _mm_set1_ps(dy * dy), scale = _mm_set1_ps(perPixel), one = _mm_set1_ps(1.0f);
            const __m128 steps = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f), levels = _mm_set1_ps(256.0f);
            for (; i < n; i += 4)
            {
                const __m128 dx = _mm_mul_ps(
                    _mm_add_ps(_mm_set1_ps((float)(from + i) + 0.5f - centre.x), steps), scale);
                const __m128 t = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2));
                // With radius 10, a pixel 2.5 away has t = 0.25 and level 192. The maximum with
                // zero keeps pixels beyond the radius from going negative.
                const __m128 level = _mm_mul_ps(_mm_max_ps(_mm_sub_ps(one, t), _mm_setzero_ps()), levels);
                const __m128i whole = _mm_cvtps_epi32(level);
                _mm_storel_epi64((__m128i*)(cover + i), _mm_packs_epi32(whole, whole));
            }
#else
            for (; i < n; ++i)
            {
                const float dx = ((float)(from + i) + 0.5f - centre.x) * perPixel;
                cover[i] = (std::uint16_t)pixel::opacity256(1.0f - std::sqrt(dx * dx + dy * dy));
            }
#endif
            // Times the ellipse's own coverage along its edge.
            for (int k = 0; k < n; ++k)
            {
                const int px = from + k;
                // Both factors are 0..256, so the shift brings the product back to that range:
                // gradient 192 at edge coverage 128 gives 96.
                if (px < r.insideFirst || px >= r.insideEnd)
                    cover[k] = (std::uint16_t)(((std::uint32_t)cover[k] *
                                                pixel::opacity256(ellipse.at((float)px + 0.5f, cy))) >> 8);
                // Jumps over the whole pixels, whose levels already stand: with from 100 and an
                // inside run of 104..120, k goes from 4 to 19 and the increment lands on pixel
                // 120. The second condition demands a non-empty run; without it k would step back
                // by one and the loop would never end.
                if (px == r.insideFirst && r.insideEnd - k - from > 0)
                    k = r.insideEnd - from - 1;
            }
            // Colour and gradient meet only here, so `inner` fades by coverage alone and its own
            // channels stay unchanged until the blend.
            blendCovered(canvas.row(py) + from, cover, n, inner);
        }
    }
}
} // namespace raster
