#pragma once

#include "editor/raster/Canvas.h"

#include <cstdint>

namespace raster
{
// `colour` scaled by each pixel's coverage (0..256) and blended over the n pixels from `row`: the
// one inner loop every solid shape shares, vectorised.
void blendCovered(Pixel* row, const std::uint16_t* coverage, int n, Pixel colour) noexcept;

// Two colours blended over the same n pixels, the second over the first, each scaled by its own
// coverage: the same pixels as blendCovered with each in turn, in one pass.
void blendCoveredTwice(Pixel* row, const std::uint16_t* firstCoverage, Pixel firstColour,
                       const std::uint16_t* secondCoverage, Pixel secondColour, int n) noexcept;

// The widest row a shape blends in one go; longer rows are blended in pieces.
constexpr int coverageChunk = 512;

#if TELLERAN_RASTER_AVX2
// Call only where the processor has AVX2. Each works from the start of its row while a whole group
// remains and returns where it stopped, for the baseline to finish.
namespace avx2
{
int blendCovered(Pixel* row, const std::uint16_t* coverage, int n, Pixel colour) noexcept;
// A circle by its centre and radius, in its colour.
struct CircleAt
{
    float cx = 0.0f, cy = 0.0f, radius = 0.0f;
    Pixel colour = 0;
};
// The pixels x0..x1 by y0..y1 with the outer circle blended over them and the inner one, on rows
// innerFrom..innerTo, over that, as circleCoverage and blendCoveredTwice give them. Unlike the
// others it does the whole box itself, its rows' last pixels included.
void fillNestedCircles(const Canvas& canvas, int x0, int y0, int x1, int y1, const CircleAt& outer,
                       const CircleAt& inner, int innerFrom, int innerTo) noexcept;
// Coverage levels (0..256) of pixels firstPixel, firstPixel + 1, ... of a row whose centres lie dy
// below or above a circle's centre: its radius + 1/2 less their distance from it. Works to the
// row's end in eights, so it writes up to seven levels beyond it.
int circleCoverage(std::uint16_t* cover, int n, int firstPixel, float centreX, float dy, float radius) noexcept;
// The same pixels' levels of a radial gradient: 1 less their distance over `1 / perPixel`.
int radialCoverage(std::uint16_t* cover, int n, int firstPixel, float centreX, float dy, float perPixel) noexcept;
} // namespace avx2
#endif
} // namespace raster
