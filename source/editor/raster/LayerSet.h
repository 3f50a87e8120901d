#pragma once

#include "editor/raster/Canvas.h"

#include <cstddef>
#include <cstdint>

// The pictures of one layered drawing (all of one size), each with its opacity in 0..256, as both
// the baseline kernel and its AVX2 version read them.
namespace raster
{
struct LayerSet
{
    const Texture* textures[6];
    std::uint32_t alphas[6];
    int used;
};

// Columns x .. end - 1 of picture row `row` of every layer stacked, the first lowest, with the
// arithmetic of a sample that falls on a pixel's centre, into out[0 .. end - x - 1]: replacing
// what is there, or blended over it.
void stackRow(const LayerSet& set, std::ptrdiff_t row, int x, int end, Pixel* out, bool overWhatIsThere) noexcept;

#if TELLERAN_RASTER_AVX2
namespace avx2
{
// Draws the pixels x, x + 1, ... of a row four at a time while four remain before `end`, each with
// its 2 x 2 neighbourhood inside every picture, the position (16.16) being (u, v) at x and moving
// by (du, dv) per pixel; returns the first pixel it left. The same arithmetic as the baseline, lane
// for lane, so the same pixels. Call only where the processor has AVX2.
int drawInside(Pixel* row, int x, int end, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv,
               const LayerSet& set) noexcept;
// The same for one picture drawn upright, from `mixed`: its two picture rows already mixed down
// for this canvas row, so each pixel only mixes across, with the same arithmetic.
int drawAcross(Pixel* row, int x, int end, std::int32_t u, std::int32_t du, const Pixel* mixed,
               std::uint32_t alpha) noexcept;
} // namespace avx2
#endif
} // namespace raster
