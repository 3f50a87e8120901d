#pragma once

#include "editor/raster/Canvas.h"

#include <cstdint>

namespace raster
{
// `colour` scaled by each pixel's coverage (0..256) and blended over the n pixels from `row`: the
// one inner loop every solid shape shares, vectorised.
void blendCovered(Pixel* row, const std::uint16_t* coverage, int n, Pixel colour) noexcept;

// The widest row a shape blends in one go; longer rows are blended in pieces.
constexpr int coverageChunk = 512;
} // namespace raster
