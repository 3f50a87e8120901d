#pragma once

#include "editor/raster/Canvas.h"

#include <algorithm>
#include <cmath>

// One pixel at a time, two channels per multiply: the kernels' arithmetic outside their
// vectorised inner loops. Opacities are 0..256.
namespace raster::pixel
{
inline Pixel scaled(Pixel p, std::uint32_t opacity) noexcept
{
    const std::uint32_t rb = (((p & 0x00ff00ffu) * opacity) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = (((p >> 8) & 0x00ff00ffu) * opacity) & 0xff00ff00u;
    return rb | ag;
}

inline Pixel over(Pixel destination, Pixel source) noexcept
{
    return source + scaled(destination, 256u - (source >> 24));
}

inline std::uint32_t opacity256(float opacity) noexcept
{
    if (!(opacity > 0.0f))
        return 0;
    return opacity >= 1.0f ? 256u : (std::uint32_t)(opacity * 256.0f + 0.5f);
}

// The canvas pixels x0..x1 by y0..y1 (inclusive-exclusive) that a shape with this float bounding
// box can touch.
struct Span
{
    int x0, y0, x1, y1;
    bool isEmpty() const noexcept { return x0 >= x1 || y0 >= y1; }
};

inline Span touched(const Canvas& canvas, float left, float top, float right, float bottom) noexcept
{
    const auto lo = [](float v, int limit) {
        return std::isfinite(v) ? std::clamp((int)std::floor(v), 0, limit) : 0;
    };
    const auto hi = [](float v, int limit) {
        return std::isfinite(v) ? std::clamp((int)std::ceil(v), 0, limit) : 0;
    };
    return {lo(left, canvas.width), lo(top, canvas.height), hi(right, canvas.width), hi(bottom, canvas.height)};
}
} // namespace raster::pixel
