/*
 * Lays pictures of one size over each other pixel for pixel, without resampling. stackLayers
 * gathers the layers that would show into a LayerSet, then takes each target row's column range
 * from columnsWithin and has stackRow write it. stackRow turns its run-time flag into a template
 * argument, so the pixel loops don't test it.
 */
#include "editor/raster/Kernels.h"
#include "editor/raster/LayerSet.h"
#include "editor/raster/PixelOps.h"
#include "editor/raster/Simd.h"

#include <algorithm>
#include <cmath>

namespace raster
{
namespace
{
// The columns of row y within `reach` of the centre, as the layered drawing measures it.
void columnsWithin(const Canvas& target, float reach, int y, int& first, int& end) noexcept
{
    first = 0;
    end = target.width;
    if (reach < 0.0f)
        return;
    const float dy = (float)y - 0.5f * (float)(target.height - 1);
    const float squared = reach * reach - dy * dy;
    if (squared < 0.0f)
    {
        // With first still 0, this makes the row's range empty.
        end = 0;
        return;
    }
    const float half = std::sqrt(squared), centre = 0.5f * (float)(target.width - 1);
    // Rounded outward with a spare column or more each side: in a 16 x 16 target with reach 2, row
    // 7 gives half = 1.94 about centre 7.5, so columns 4 to 11.
    first = std::clamp((int)std::floor(centre - half) - 1, 0, target.width);
    end = std::clamp((int)std::ceil(centre + half) + 2, first, target.width);
}
template <bool overWhatIsThere>
void stackRowPixels(const LayerSet& layers, std::ptrdiff_t row, int x, int end, Pixel* out) noexcept
{
    // The rows and opacities in arrays of its own, which the pixels written cannot alias.
    const int used = layers.used;
    const Pixel* rows[6];
    std::uint32_t alphas[6];
    for (int k = 0; k < used; ++k)
    {
        rows[k] = layers.textures[k]->pixels + row * layers.textures[k]->stride;
        alphas[k] = layers.alphas[k];
    }
    int i = 0;
#if TELLERAN_RASTER_SSE2
    // Two pixels at a time, with the arithmetic of a sample that falls on a pixel's centre.
    const __m128i zero = _mm_setzero_si128();
    // An odd last pixel is left to the scalar loop below.
    for (; x + 2 <= end; x += 2, i += 2)
    {
        __m128i stack = zero;
        for (int k = 0; k < used; ++k)
        {
            const __m128i wide = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(rows[k] + x)), zero);
            // The largest product, 255 x 256 = 65280, still fits an unsigned 16-bit lane, so the
            // shift must be the logical one.
            const __m128i layer = _mm_srli_epi16(_mm_mullo_epi16(wide, _mm_set1_epi16((short)alphas[k])), 8);
            stack = k == 0 ? layer : simd::over(stack, layer);
        }
        if constexpr (overWhatIsThere)
            stack = simd::over(_mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)(out + i)), zero), stack);
        _mm_storel_epi64((__m128i*)(out + i), _mm_packus_epi16(stack, stack));
    }
#endif
    for (; x < end; ++x, ++i)
    {
        Pixel stack = 0;
        for (int k = 0; k < used; ++k)
        {
            const auto layer = pixel::scaled(rows[k][x], alphas[k]);
            stack = k == 0 ? layer : pixel::over(stack, layer);
        }
        out[i] = overWhatIsThere ? pixel::over(out[i], stack) : stack;
    }
}
} // namespace

void stackRow(const LayerSet& set, std::ptrdiff_t row, int x, int end, Pixel* out, bool overWhatIsThere) noexcept
{
    if (overWhatIsThere)
        stackRowPixels<true>(set, row, x, end, out);
    else
        stackRowPixels<false>(set, row, x, end, out);
}

void stackLayers(const Canvas& target, const Layer* layers, int count, float reach) noexcept
{
    LayerSet set{};
    for (int k = 0; k < std::min(count, 6); ++k)
    {
        const auto* t = layers[k].texture;
        const auto alpha = pixel::opacity256(layers[k].opacity);
        // Skipped layers leave no gap: used counts only those kept, and the first kept becomes the
        // lowest.
        if (t == nullptr || !t->isValid() || alpha == 0)
            continue;
        // Sizes are compared before any row is written, so a mismatch leaves the target untouched.
        if (t->width != target.width || t->height != target.height)
            return;
        set.textures[set.used] = t;
        set.alphas[set.used++] = alpha;
    }
    // With no layer kept, the stack stays 0 and the pixels in reach are cleared to transparent.
    for (int y = 0; y < target.height; ++y)
    {
        int first, end;
        columnsWithin(target, reach, y, first, end);
        stackRow(set, y, first, end, target.row(y) + first, false);
    }
}
} // namespace raster
