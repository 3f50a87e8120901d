#pragma once

// Whether the kernels' AVX2 versions may run: the processor has AVX2 and no test has turned them
// off (allowWideVectors). Each AVX2 version gives the very pixels of its baseline.
namespace raster
{
bool wideVectors() noexcept;
} // namespace raster
