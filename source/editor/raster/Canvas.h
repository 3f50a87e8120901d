#pragma once

#include <cstdint>

// The scenes' own raster path: pictures and targets as plain views of premultiplied ARGB pixels
// (one 32-bit word per pixel, alpha in the top byte, as the framework lays out its ARGB images),
// and the few drawing operations the scenes need. Knows nothing of the framework.
namespace raster
{
using Pixel = std::uint32_t;

// A target: `stride` pixels from one row to the next.
struct Canvas
{
    Pixel* pixels = nullptr;
    int width = 0, height = 0, stride = 0;

    Pixel* row(int y) const noexcept { return pixels + (std::ptrdiff_t)y * stride; }
};

// The columns of one row of a picture that are not wholly transparent: first .. end - 1.
struct RowExtent
{
    int first = 0, end = 0;
};

// A picture to draw from; `rows`, where given, holds each row's extent, and `reach`, where not
// negative, the distance from the picture's centre in its own pixels beyond which every pixel is
// transparent, so a drawing, upright or turned, can skip what is transparent.
struct Texture
{
    const Pixel* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    const RowExtent* rows = nullptr;
    float reach = -1.0f;

    bool isValid() const noexcept { return pixels != nullptr && width > 0 && height > 0; }
};

struct Point
{
    float x = 0.0f, y = 0.0f;
};

// x' = xx x + xy y + dx,  y' = yx x + yy y + dy.
struct Affine
{
    float xx = 1.0f, xy = 0.0f, dx = 0.0f;
    float yx = 0.0f, yy = 1.0f, dy = 0.0f;

    Point apply(Point p) const noexcept { return {xx * p.x + xy * p.y + dx, yx * p.x + yy * p.y + dy}; }
    // The identity for a transform that cannot be inverted: nothing sensible can be drawn with it.
    Affine inverted() const noexcept;

    // The picture's rectangle (0, 0, w, h) stretched onto (x, y, width, height), turned by `angle`
    // radians clockwise about (cx, cy).
    static Affine placing(float w, float h, float x, float y, float width, float height) noexcept;
    Affine rotatedAbout(float angle, float cx, float cy) const noexcept;
};

// A colour given as 0..255 channels and an opacity 0..1, premultiplied and packed.
Pixel premultiplied(std::uint32_t rgb, float alpha) noexcept;

// Every pixel of the canvas set to `colour`.
void fill(const Canvas& canvas, Pixel colour) noexcept;
} // namespace raster
