#pragma once

#include "editor/raster/Canvas.h"

#include <vector>

// What the scenes draw, each blended over the canvas (source over) and clipped to it. Coordinates
// are canvas pixels with (0, 0) the top-left corner of the top-left pixel; edges are anti-aliased
// by the pixels' coverage.
namespace raster
{
// The rectangle x0..x1 by y0..y1 in a solid colour.
void fillRect(const Canvas& canvas, float x0, float y0, float x1, float y1, Pixel colour) noexcept;

// An ellipse inside the rectangle x, y, w, h in a solid colour.
void fillEllipse(const Canvas& canvas, float x, float y, float w, float h, Pixel colour) noexcept;

// A circle in the square x, y, side by side, and a second one drawn over it that lies inside it (a
// dot in its halo): the same pixels as fillEllipse with each in turn, in one pass over their rows.
struct Circle
{
    float x = 0.0f, y = 0.0f, side = 0.0f;
    Pixel colour = 0;
};
void fillNestedCircles(const Canvas& canvas, const Circle& outer, const Circle& inner) noexcept;

// An ellipse filled with a circular gradient about `centre`: `inner` there, fading to nothing at
// `radius` and beyond, as a radial gradient whose outer colour is the inner one made transparent.
void fillRadialEllipse(const Canvas& canvas, float x, float y, float w, float h, Point centre, float radius,
                       Pixel inner) noexcept;

// A disc that clips a picture: pixels outside it are not drawn, pixels on its edge in part.
struct Disc
{
    float cx = 0.0f, cy = 0.0f, radius = -1.0f; // a negative radius clips nothing
};

// A picture placed by `toCanvas` (picture pixels to canvas pixels), resampled bilinearly and
// drawn at `opacity`.
void drawImage(const Canvas& canvas, const Texture& texture, const Affine& toCanvas, float opacity,
               Disc clip = {}) noexcept;

// Up to six pictures of the same size and placement drawn one over the other, the first lowest,
// each at its own opacity: one pass over the canvas with every picture sampled at the same place.
struct Layer
{
    const Texture* texture = nullptr;
    float opacity = 0.0f;
};
void drawImageLayers(const Canvas& canvas, const Layer* layers, int count, const Affine& toCanvas) noexcept;

// Pictures of the target's own size laid one over the other, the first lowest, each at its own
// opacity, pixel for pixel, replacing what the target held: a layered drawing mixed once, so that
// it is resampled as one picture. Where `reach` is not negative, only pixels within it of the
// target's centre are written (beyond it every picture is transparent); the rest are left as they are.
void stackLayers(const Canvas& target, const Layer* layers, int count, float reach = -1.0f) noexcept;

// Whether the pictures may be drawn with the processor's wider vectors (AVX2) where it has them:
// the same pixels either way, faster. Tests turn it off to hold one against the other.
void allowWideVectors(bool allowed) noexcept;

// A polyline stroked with round joins and butt ends, once for each stroke given (each `width`
// pixels wide, in its colour, drawn in order): one distance from the line serves them all.
// `distances` is working space of at least one float per canvas pixel (sized with the canvas, so
// drawing allocates nothing); with less, nothing is drawn.
struct Stroke
{
    float width = 0.0f;
    Pixel colour = 0;
};
void strokePolyline(const Canvas& canvas, const Point* points, int count, const Stroke* strokes, int strokeCount,
                    std::vector<float>& distances) noexcept;
} // namespace raster
