#include "editor/raster/Kernels.h"
#include "editor/raster/LayerSet.h"
#include "editor/raster/PixelOps.h"
#include "editor/raster/Simd.h"
#include "editor/raster/WideVectors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace raster
{
Affine Affine::inverted() const noexcept
{
    const float determinant = xx * yy - xy * yx;
    if (!(std::abs(determinant) > 1.0e-12f) || !std::isfinite(determinant))
        return {};
    const float i = 1.0f / determinant;
    Affine r;
    r.xx = yy * i;
    r.xy = -xy * i;
    r.yx = -yx * i;
    r.yy = xx * i;
    r.dx = -(r.xx * dx + r.xy * dy);
    r.dy = -(r.yx * dx + r.yy * dy);
    return r;
}

Affine Affine::placing(float w, float h, float x, float y, float width, float height) noexcept
{
    Affine a;
    a.xx = w > 0.0f ? width / w : 0.0f;
    a.yy = h > 0.0f ? height / h : 0.0f;
    a.dx = x;
    a.dy = y;
    return a;
}

Affine Affine::rotatedAbout(float angle, float cx, float cy) const noexcept
{
    const float c = std::cos(angle), s = std::sin(angle);
    // (p - centre) turned, then moved back.
    Affine r;
    r.xx = c * xx - s * yx;
    r.xy = c * xy - s * yy;
    r.dx = c * (dx - cx) - s * (dy - cy) + cx;
    r.yx = s * xx + c * yx;
    r.yy = s * xy + c * yy;
    r.dy = s * (dx - cx) + c * (dy - cy) + cy;
    return r;
}

namespace
{
// Where a canvas pixel's centre falls in the picture, with (0, 0) the centre of its first pixel.
struct Sampler
{
    const Texture& texture;

    // Whether a sample there touches the picture at all.
    bool touches(float u, float v) const noexcept
    {
        return u > -1.0f && v > -1.0f && u < (float)texture.width && v < (float)texture.height;
    }

    Pixel at(int x, int y) const noexcept
    {
        if (x < 0 || y < 0 || x >= texture.width || y >= texture.height)
            return 0;
        return texture.pixels[(std::ptrdiff_t)y * texture.stride + x];
    }

    // The four pixels around (u, v): top-left, top-right, bottom-left, bottom-right; outside the
    // picture they are transparent, which is what softens its edges.
    void around(int x, int y, Pixel (&quad)[4]) const noexcept
    {
        if (x >= 0 && y >= 0 && x + 1 < texture.width && y + 1 < texture.height)
        {
            const Pixel* p = texture.pixels + (std::ptrdiff_t)y * texture.stride + x;
            quad[0] = p[0];
            quad[1] = p[1];
            quad[2] = p[texture.stride];
            quad[3] = p[texture.stride + 1];
            return;
        }
        quad[0] = at(x, y);
        quad[1] = at(x + 1, y);
        quad[2] = at(x, y + 1);
        quad[3] = at(x + 1, y + 1);
    }
};

#if TELLERAN_RASTER_SSE2
using simd::narrowed;
using simd::over;
using simd::widened;

// The bilinear blend of two pixel pairs (top left and right in the low 64 bits of `topPair`, bottom
// ones in `bottomPair`) with 8-bit fractions fx, fy (0..256), times opacity/256.
inline __m128i bilinearPairs(__m128i topPair, __m128i bottomPair, int fx, int fy, int opacity) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(topPair, zero);
    const __m128i bottom = _mm_unpacklo_epi8(bottomPair, zero);
    const __m128i column = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16((short)(256 - fy))), _mm_mullo_epi16(bottom, _mm_set1_epi16((short)fy))),
        8);
    const __m128i weights = _mm_set_epi16((short)fx, (short)fx, (short)fx, (short)fx, (short)(256 - fx),
                                          (short)(256 - fx), (short)(256 - fx), (short)(256 - fx));
    const __m128i products = _mm_mullo_epi16(column, weights);
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
    return _mm_srli_epi16(_mm_mullo_epi16(sum, _mm_set1_epi16((short)opacity)), 8);
}

inline __m128i bilinear(const Pixel (&q)[4], int fx, int fy, int opacity) noexcept
{
    return bilinearPairs(_mm_unpacklo_epi32(_mm_cvtsi32_si128((int)q[0]), _mm_cvtsi32_si128((int)q[1])),
                         _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)q[2]), _mm_cvtsi32_si128((int)q[3])), fx, fy,
                         opacity);
}
#endif

Pixel sampledPixel(const Pixel (&q)[4], int fx, int fy, std::uint32_t opacity) noexcept
{
#if TELLERAN_RASTER_SSE2
    return narrowed(bilinear(q, fx, fy, (int)opacity));
#else
    const auto lerp = [](Pixel a, Pixel b, std::uint32_t f) {
        return pixel::scaled(a, 256u - f) + pixel::scaled(b, f);
    };
    return pixel::scaled(lerp(lerp(q[0], q[1], (std::uint32_t)fx), lerp(q[2], q[3], (std::uint32_t)fx), (std::uint32_t)fy),
                         opacity);
#endif
}

// The canvas rows and columns the placed picture can reach, one pixel wider for its soft edge.
pixel::Span reach(const Canvas& canvas, const Texture& texture, const Affine& toCanvas) noexcept
{
    const float w = (float)texture.width, h = (float)texture.height;
    const Point corners[4] = {toCanvas.apply({0.0f, 0.0f}), toCanvas.apply({w, 0.0f}), toCanvas.apply({0.0f, h}),
                              toCanvas.apply({w, h})};
    float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const auto& c : corners)
    {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    return pixel::touched(canvas, left - 1.0f, top - 1.0f, right + 1.0f, bottom + 1.0f);
}

float discCoverage(const Disc& disc, float px, float py) noexcept
{
    if (disc.radius < 0.0f)
        return 1.0f;
    const float dx = px - disc.cx, dy = py - disc.cy;
    return std::clamp(disc.radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
}

struct Fraction
{
    int whole, eighths; // the integer part and the fraction in 1/256ths
};

Fraction split(float v) noexcept
{
    const float f = std::floor(v);
    return {(int)f, std::min(256, (int)((v - f) * 256.0f + 0.5f))};
}
} // namespace

void drawImage(const Canvas& canvas, const Texture& texture, const Affine& toCanvas, float opacity, Disc clip) noexcept
{
    const Layer layer{&texture, opacity};
    if (clip.radius < 0.0f)
    {
        drawImageLayers(canvas, &layer, 1, toCanvas);
        return;
    }
    const std::uint32_t alpha = pixel::opacity256(opacity);
    if (alpha == 0 || !texture.isValid())
        return;
    auto span = reach(canvas, texture, toCanvas);
    span.x0 = std::max(span.x0, (int)std::floor(clip.cx - clip.radius - 1.0f));
    span.x1 = std::min(span.x1, (int)std::ceil(clip.cx + clip.radius + 1.0f));
    span.y0 = std::max(span.y0, (int)std::floor(clip.cy - clip.radius - 1.0f));
    span.y1 = std::min(span.y1, (int)std::ceil(clip.cy + clip.radius + 1.0f));
    const Affine toTexture = toCanvas.inverted();
    const Sampler sampler{texture};
    for (int y = span.y0; y < span.y1; ++y)
    {
        auto* row = canvas.row(y);
        for (int x = span.x0; x < span.x1; ++x)
        {
            const float cx = (float)x + 0.5f, cy = (float)y + 0.5f;
            const float u = toTexture.xx * cx + toTexture.xy * cy + toTexture.dx - 0.5f;
            const float v = toTexture.yx * cx + toTexture.yy * cy + toTexture.dy - 0.5f;
            const float cover = discCoverage(clip, cx, cy);
            if (!sampler.touches(u, v) || cover <= 0.0f)
                continue;
            const auto fu = split(u), fv = split(v);
            Pixel quad[4];
            sampler.around(fu.whole, fv.whole, quad);
            const auto weight = (alpha * pixel::opacity256(cover)) >> 8;
            row[x] = pixel::over(row[x], sampledPixel(quad, fu.eighths, fv.eighths, weight));
        }
    }
}

namespace
{
// Picture positions in 16.16 fixed point, stepped along each row: the whole and fractional parts
// come out with a shift, and a row's steps drift by well under 1/100 of a pixel.
std::int32_t fixed(float v) noexcept
{
    return (std::int32_t)std::clamp(v * 65536.0f, -2.0e9f, 2.0e9f);
}

// Narrows from..to to the canvas columns at which a position that is `start` at column `origin`
// and moves by `step` per column stays within low..high (inclusive).
void within(int origin, std::int64_t start, std::int64_t step, std::int64_t low, std::int64_t high, int& from,
            int& to) noexcept
{
    if (step == 0)
    {
        if (start < low || start > high)
            to = from;
        return;
    }
    // Columns i (from 0) with low <= start + i * step <= high.
    const auto floorDiv = [](std::int64_t n, std::int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); };
    const auto ceilDiv = [&](std::int64_t n, std::int64_t d) { return -floorDiv(-n, d); };
    std::int64_t first, last;
    if (step > 0)
    {
        first = ceilDiv(low - start, step);
        last = floorDiv(high - start, step);
    }
    else
    {
        first = ceilDiv(high - start, step);
        last = floorDiv(low - start, step);
    }
    from = (int)std::clamp<std::int64_t>(origin + first, from, to);
    to = (int)std::clamp<std::int64_t>(origin + last + 1, from, to);
}

// The columns of a canvas row whose samples fall within `radius` of the picture's centre (cu, cv),
// the picture position moving by (du, dv) per column; a negative radius narrows nothing.
struct ReachedColumns
{
    float radius, cu, cv, du, dv;

    // Narrows first..last for the row whose column `origin` samples (u, v); false if none is left.
    bool narrow(int origin, float u, float v, int& first, int& last) const noexcept
    {
        if (radius < 0.0f)
            return first < last;
        // |(u, v) + i (du, dv) - centre| <= radius, a quadratic in the column offset i.
        const float a = du * du + dv * dv;
        const float ou = u - cu, ov = v - cv;
        const float b = 2.0f * (du * ou + dv * ov);
        const float c = ou * ou + ov * ov - radius * radius;
        if (!(a > 0.0f))
            return c <= 0.0f && first < last;
        const float discriminant = b * b - 4.0f * a * c;
        if (discriminant < 0.0f)
            return false;
        const float root = std::sqrt(discriminant);
        const float lowest = std::clamp((-b - root) / (2.0f * a), -1.0e9f, 1.0e9f);
        const float highest = std::clamp((-b + root) / (2.0f * a), -1.0e9f, 1.0e9f);
        first = std::max(first, origin + (int)std::floor(lowest) - 1);
        last = std::min(last, origin + (int)std::ceil(highest) + 2);
        return first < last;
    }
};

// The most a drawing reads in first (see fetchAhead): well within a core's own cache.
constexpr std::size_t fetchedAheadBytes = 512 * 1024;

// Reads one word of every cache line of the picture, in order, so that drawing it finds the picture
// near. A window's frame meets its pictures cold, 16 ms after the last: read in order they arrive at
// the memory's full speed, where the drawing would wait for them row by row (turned, each pixel in
// a new place). Prefetch hints did less: measured with the caches cold, the turned reels drew in
// 85 us with hints and 52 us with these reads.
void fetchAhead(const Texture& texture) noexcept
{
    constexpr int pixelsPerLine = 64 / (int)sizeof(Pixel);
    for (int y = 0; y < texture.height; ++y)
    {
        const volatile Pixel* row = texture.pixels + (std::ptrdiff_t)y * texture.stride;
        for (int x = 0; x < texture.width; x += pixelsPerLine)
            static_cast<void>(row[x]);
        static_cast<void>(row[texture.width - 1]);
    }
}

// Pixels whose four neighbours all lie inside every picture: no bounds to check.
template <int count>
void drawInside(Pixel* row, int x, int end, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv,
                const LayerSet& set) noexcept
{
    for (; x < end; ++x, u += du, v += dv)
    {
        const int x0 = u >> 16, y0 = v >> 16;
        const int fx = (u >> 8) & 255, fy = (v >> 8) & 255;
#if TELLERAN_RASTER_SSE2
        __m128i stack = _mm_setzero_si128();
        for (int k = 0; k < count; ++k)
        {
            const Texture& t = *set.textures[k];
            const Pixel* p = t.pixels + (std::ptrdiff_t)y0 * t.stride + x0;
            const __m128i sample = bilinearPairs(_mm_loadl_epi64((const __m128i*)p),
                                                 _mm_loadl_epi64((const __m128i*)(p + t.stride)), fx, fy,
                                                 (int)set.alphas[k]);
            stack = k == 0 ? sample : over(stack, sample);
        }
        row[x] = narrowed(over(widened(row[x]), stack));
#else
        Pixel stack = 0;
        for (int k = 0; k < count; ++k)
        {
            Pixel quad[4];
            Sampler{*set.textures[k]}.around(x0, y0, quad);
            stack = pixel::over(stack, sampledPixel(quad, fx, fy, set.alphas[k]));
        }
        row[x] = pixel::over(row[x], stack);
#endif
    }
}

// Pixels on the pictures' edges: neighbours outside them count as transparent.
void drawEdge(Pixel* row, int x, int end, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv,
              const LayerSet& set) noexcept
{
    const Texture& first = *set.textures[0];
    const std::int32_t uLow = -65536, vLow = -65536, uHigh = first.width * 65536, vHigh = first.height * 65536;
    for (; x < end; ++x, u += du, v += dv)
    {
        if (u <= uLow || v <= vLow || u >= uHigh || v >= vHigh)
            continue;
        const int x0 = u >> 16, y0 = v >> 16;
        const int fx = (u >> 8) & 255, fy = (v >> 8) & 255;
        Pixel stack = 0;
        for (int k = 0; k < set.used; ++k)
        {
            Pixel quad[4];
            Sampler{*set.textures[k]}.around(x0, y0, quad);
            stack = pixel::over(stack, sampledPixel(quad, fx, fy, set.alphas[k]));
        }
        row[x] = pixel::over(row[x], stack);
    }
}
#if TELLERAN_RASTER_SSE2
// The columns c0 .. c1 (inclusive) of two picture rows mixed down, `fy` of 256 from the top one to
// the bottom one, per channel as the resampling's first step mixes them: what a canvas row of an
// upright picture reads, once for the whole row.
void mixDown(const Pixel* top, const Pixel* bottom, int c0, int c1, int fy, Pixel* out) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_set1_epi16((short)(256 - fy)), lower = _mm_set1_epi16((short)fy);
    const auto mixed = [&](__m128i t, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, upper), _mm_mullo_epi16(b, lower)), 8);
    };
    int c = c0;
    for (; c + 4 <= c1 + 1; c += 4)
    {
        const __m128i t = _mm_loadu_si128((const __m128i*)(top + c)), b = _mm_loadu_si128((const __m128i*)(bottom + c));
        const __m128i low = mixed(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i high = mixed(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128((__m128i*)(out + (c - c0)), _mm_packus_epi16(low, high));
    }
    for (; c <= c1; ++c)
        out[c - c0] = narrowed(mixed(widened(top[c]), widened(bottom[c])));
}

// Pixels of an upright picture inside it, from its two rows mixed down: each pixel mixes across
// only, with drawInside's arithmetic (a pair mixed down with itself is the pair).
void drawAcross(Pixel* row, int x, int end, std::int32_t u, std::int32_t du, const Pixel* mixed,
                std::uint32_t alpha) noexcept
{
    for (; x < end; ++x, u += du)
    {
        const __m128i pair = _mm_loadl_epi64((const __m128i*)(mixed + (u >> 16)));
        const __m128i sample = bilinearPairs(pair, pair, (u >> 8) & 255, 0, (int)alpha);
        row[x] = narrowed(over(widened(row[x]), sample));
    }
}
#endif

// A placement that puts each picture pixel on a canvas pixel, unscaled and upright: every
// sample falls on a pixel's centre, so its neighbours weigh nothing. The picture's origin on the
// canvas, if so.
bool onWholePixels(const Affine& toTexture, int& x, int& y) noexcept
{
    if (toTexture.xx != 1.0f || toTexture.yy != 1.0f || toTexture.xy != 0.0f || toTexture.yx != 0.0f ||
        std::floor(toTexture.dx) != toTexture.dx || std::floor(toTexture.dy) != toTexture.dy ||
        !(std::abs(toTexture.dx) < 1.0e6f && std::abs(toTexture.dy) < 1.0e6f))
        return false;
    x = -(int)toTexture.dx;
    y = -(int)toTexture.dy;
    return true;
}

// The pictures at (x0, y0) pixel for pixel, with the arithmetic of the resampling kernels where a
// sample falls on a pixel's centre: the same pixels, without the resampling.
void layOnWholePixels(const Canvas& canvas, const LayerSet& set, int x0, int y0) noexcept
{
    const Texture& first = *set.textures[0];
    const int left = std::max(0, x0), right = std::min(canvas.width, x0 + first.width);
    const int top = std::max(0, y0), bottom = std::min(canvas.height, y0 + first.height);
    for (int y = top; y < bottom; ++y)
    {
        auto* out = canvas.row(y);
        const std::ptrdiff_t at = y - y0;
        int x = left, end = right;
        if (set.used == 1 && first.rows != nullptr)
        {
            x = std::max(x, x0 + first.rows[at].first);
            end = std::min(end, x0 + first.rows[at].end);
        }
        if (x < end)
            stackRow(set, at, x - x0, end - x0, out + x, true);
    }
}
} // namespace

void drawImageLayers(const Canvas& canvas, const Layer* layers, int count, const Affine& toCanvas) noexcept
{
    LayerSet set{};
    for (int k = 0; k < std::min(count, 6); ++k)
        if (layers[k].texture != nullptr && layers[k].texture->isValid() && pixel::opacity256(layers[k].opacity) > 0)
        {
            set.alphas[set.used] = pixel::opacity256(layers[k].opacity);
            set.textures[set.used++] = layers[k].texture;
        }
    if (set.used == 0)
        return;
    const int w = set.textures[0]->width, h = set.textures[0]->height;
    for (int k = 1; k < set.used; ++k)
        if (set.textures[k]->width != w || set.textures[k]->height != h)
            return;

    using Inside = void (*)(Pixel*, int, int, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            const LayerSet&) noexcept;
    constexpr Inside insideFor[] = {drawInside<1>, drawInside<1>, drawInside<2>, drawInside<3>,
                                    drawInside<4>, drawInside<5>, drawInside<6>};
    const Inside inside = insideFor[set.used];

    const auto span = reach(canvas, *set.textures[0], toCanvas);
    const Affine toTexture = toCanvas.inverted();
    if (int x0, y0; onWholePixels(toTexture, x0, y0))
        return layOnWholePixels(canvas, set, x0, y0);
    // Pictures that fit well within a core's own cache are read in first, where the drawing reads
    // all of them: a larger one would only push out what the drawing needs, and one shrunk to less
    // than half its size is read only at every few rows (a lamp of 192 pixels drawn at 22).
    std::size_t bytes = 0;
    for (int k = 0; k < set.used; ++k)
        bytes += (std::size_t)set.textures[k]->height * (std::size_t)set.textures[k]->stride * sizeof(Pixel);
    const bool readWhole =
        std::hypot(toTexture.xx, toTexture.yx) <= 2.0f && std::hypot(toTexture.xy, toTexture.yy) <= 2.0f;
    if (readWhole && bytes <= fetchedAheadBytes)
        for (int k = 0; k < set.used; ++k)
            fetchAhead(*set.textures[k]);
    const std::int32_t du = fixed(toTexture.xx), dv = fixed(toTexture.yx);
    // Beyond every picture's reach a sample's four pixels are all transparent: such pixels are left
    // as they are, which is what drawing them would do. The margin covers the four pixels' spread.
    float reachAll = 0.0f;
    for (int k = 0; k < set.used && reachAll >= 0.0f; ++k)
        reachAll = set.textures[k]->reach < 0.0f ? -1.0f : std::max(reachAll, set.textures[k]->reach);
    const ReachedColumns reached{reachAll < 0.0f ? -1.0f : reachAll + 1.5f, 0.5f * (float)(w - 1),
                                 0.5f * (float)(h - 1), toTexture.xx, toTexture.yx};
    // A picture drawn upright, alone, with its rows' extents known: each canvas row reads one pair
    // of picture rows, so it need only cover their columns that are not transparent.
    const bool upright = set.used == 1 && dv == 0 && toTexture.xy == 0.0f;
    const RowExtent* extents = upright ? set.textures[0]->rows : nullptr;
#if TELLERAN_RASTER_SSE2
    std::array<Pixel, 1024> mixedRow;
#endif
    for (int y = span.y0; y < span.y1; ++y)
    {
        auto* row = canvas.row(y);
        const float cx = (float)span.x0 + 0.5f, cy = (float)y + 0.5f;
        const float rowU = toTexture.xx * cx + toTexture.xy * cy + toTexture.dx - 0.5f;
        const float rowV = toTexture.yx * cx + toTexture.yy * cy + toTexture.dy - 0.5f;
        const std::int32_t u = fixed(rowU), v = fixed(rowV);
        int first = span.x0, last = span.x1;
        if (!reached.narrow(span.x0, rowU, rowV, first, last))
            continue;
        if (extents != nullptr)
        {
            const int y0 = v >> 16;
            RowExtent used{w, 0};
            for (const int r : {y0, y0 + 1})
                if (r >= 0 && r < h && extents[r].first < extents[r].end)
                    used = {std::min(used.first, extents[r].first), std::max(used.end, extents[r].end)};
            if (used.first >= used.end)
                continue;
            // A pixel reads columns x0 and x0 + 1: it sees the extent while x0 runs first - 1 .. end - 1.
            within(span.x0, u, du, (std::int64_t)(used.first - 1) * 65536, (std::int64_t)used.end * 65536 - 1, first,
                   last);
            if (first >= last)
                continue;
        }
        // Where the whole 2 x 2 neighbourhood is inside: 0 <= whole part <= size - 2.
        int from = first, to = last;
        within(span.x0, u, du, 0, (std::int64_t)(w - 1) * 65536 - 1, from, to);
        within(span.x0, v, dv, 0, (std::int64_t)(h - 1) * 65536 - 1, from, to);
        const auto at = [&](int x) { return std::pair{u + du * (x - span.x0), v + dv * (x - span.x0)}; };
        const auto [uf, vf] = at(first);
        if (from >= to)
        {
            drawEdge(row, first, last, uf, vf, du, dv, set);
            continue;
        }
        drawEdge(row, first, from, uf, vf, du, dv, set);
        const auto [ui, vi] = at(from);
        int x = from;
#if TELLERAN_RASTER_SSE2
        if (upright)
        {
            // The row's samples all read the same two picture rows: mixed down once, each pixel
            // then only mixes across.
            const Texture& t = *set.textures[0];
            const int y0 = vi >> 16, fy = (vi >> 8) & 255;
            const std::int32_t uEnd = ui + du * (to - 1 - from);
            const int c0 = std::min(ui, uEnd) >> 16, c1 = (std::max(ui, uEnd) >> 16) + 1;
            if (c1 - c0 < (int)mixedRow.size())
            {
                const Pixel* top = t.pixels + (std::ptrdiff_t)y0 * t.stride;
                const Pixel* mixed = top;
                std::int32_t u0 = ui;
                if (fy != 0)
                {
                    mixDown(top, top + t.stride, c0, c1, fy, mixedRow.data());
                    mixed = mixedRow.data();
                    u0 = ui - c0 * 65536;
                }
#if TELLERAN_RASTER_AVX2
                if (wideVectors())
                    x = avx2::drawAcross(row, from, to, u0, du, mixed, set.alphas[0]);
#endif
                drawAcross(row, x, to, u0 + du * (x - from), du, mixed, set.alphas[0]);
                x = to;
            }
        }
#endif
#if TELLERAN_RASTER_AVX2
        if (x < to && wideVectors())
            x = avx2::drawInside(row, from, to, ui, vi, du, dv, set);
#endif
        const auto [ux, vx] = at(x);
        inside(row, x, to, ux, vx, du, dv, set);
        const auto [ue, ve] = at(to);
        drawEdge(row, to, last, ue, ve, du, dv, set);
    }
}
} // namespace raster
