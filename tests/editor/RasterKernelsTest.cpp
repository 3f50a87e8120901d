// The scenes' pixel kernels where they take short cuts: what they skip must be what drawing would
// have left as it was.
#include "editor/raster/Kernels.h"
#include "editor/raster/PixelOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A soft disc of `radius` in a square picture of `size` pixels, premultiplied, transparent beyond.
std::vector<raster::Pixel> softDisc(int size, float radius, std::uint32_t rgb)
{
    std::vector<raster::Pixel> pixels((size_t)(size * size), 0);
    const float c = 0.5f * (float)(size - 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = std::hypot((float)x - c, (float)y - c);
            // The edge is a ramp one pixel wide: with a radius of 17, alpha is 1 up to a distance
            // of 16, 0.5 at 16.5 and 0 from 17 on. So the radius is a true reach, and the tests
            // may hand it to the kernels as such.
            const float alpha = std::clamp(radius - d, 0.0f, 1.0f);
            pixels[(size_t)(y * size + x)] = raster::premultiplied(rgb, alpha);
        }
    return pixels;
}

TEST(RasterKernels, ATurnedPicturesTransparentSurroundIsSkippedWithoutChangingAPixel)
{
    constexpr int size = 48;
    const auto a = softDisc(size, 17.0f, 0xffc070), b = softDisc(size, 20.0f, 0x4080ff);
    // A reach of -1 stands for an unknown one, so the whole picture has to be drawn; that run is
    // the yardstick for the one told the disc's radius.
    const auto texture = [&](const std::vector<raster::Pixel>& p, float reach) {
        return raster::Texture{p.data(), size, size, size, nullptr, reach};
    };
    const struct
    {
        float angle, scale, x, y;
    } placements[] = {{0.0f, 1.0f, 10.0f, 12.0f}, {0.7854f, 1.0f, 9.3f, 11.6f}, {2.1f, 1.7f, -20.0f, 4.0f},
                      {-0.4f, 0.6f, 50.0f, 60.0f}, {3.0f, 2.5f, 30.0f, -40.0f}};
    for (const auto& p : placements)
    {
        SCOPED_TRACE(p.angle);
        std::vector<raster::Pixel> skipping(96 * 96), drawingAll(96 * 96);
        // Both canvases start with the same opaque, scattered values, so a pixel wrongly written
        // or left out shows as a difference.
        for (size_t i = 0; i < skipping.size(); ++i)
            skipping[i] = drawingAll[i] = 0xff000000u | (std::uint32_t)(i * 2654435761u >> 8);
        // The square is turned about its own centre, 24 being half of 48 before scaling. The last
        // placement has a side of 120 from (30, -40), so its centre is (90, 20) and much of it
        // lies off the 96 x 96 canvas.
        const auto place = raster::Affine::placing((float)size, (float)size, p.x, p.y, size * p.scale, size * p.scale)
                               .rotatedAbout(p.angle, p.x + 24.0f * p.scale, p.y + 24.0f * p.scale);
        // The two reaches differ, 17 and 20, so skipping by the smaller one for the whole stack
        // would lose the outer ring of the second disc.
        const auto ta = texture(a, 17.0f), tb = texture(b, 20.0f), ua = texture(a, -1.0f), ub = texture(b, -1.0f);
        const raster::Layer known[] = {{&ta, 0.8f}, {&tb, 0.5f}}, unknown[] = {{&ua, 0.8f}, {&ub, 0.5f}};
        raster::drawImageLayers({skipping.data(), 96, 96, 96}, known, 2, place);
        raster::drawImageLayers({drawingAll.data(), 96, 96, 96}, unknown, 2, place);
        EXPECT_EQ(skipping, drawingAll);
        // The single picture goes over the result of the layers, which is the same on both
        // canvases if the check above held.
        raster::drawImage({skipping.data(), 96, 96, 96}, ta, place, 1.0f);
        raster::drawImage({drawingAll.data(), 96, 96, 96}, ua, place, 1.0f);
        EXPECT_EQ(skipping, drawingAll);
    }
}

TEST(RasterKernels, TheWideVectorsDrawTheSamePixelsAsTheBaseline)
{
    // Five pictures of one size with every channel different, layered one to five deep, placed
    // upright, turned and stretched, over a canvas whose rows leave every remainder of four.
    constexpr int size = 40;
    std::vector<std::vector<raster::Pixel>> pictures;
    for (std::uint32_t k = 0; k < 5; ++k)
    {
        auto& p = pictures.emplace_back(softDisc(size, 14.0f + 1.5f * (float)k, 0x3060a0 + 0x251307 * k));
        // Each pixel is made opaque and then scaled by a factor from 160 to 256 that varies along
        // the row, so alpha changes from pixel to pixel and, unlike in the plain discs, the
        // surround is not transparent.
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = raster::pixel::scaled(p[i] | 0xff000000u, 256 - (std::uint32_t)((i * 37 + k * 11) % 97));
    }
    const struct
    {
        float angle, scale, x, y;
    } placements[] = {{0.0f, 1.0f, 7.0f, 5.0f}, {0.0f, 1.37f, 3.2f, 2.9f}, {0.61f, 1.0f, 20.0f, 8.5f},
                      {2.4f, 0.8f, 11.0f, 30.0f}, {-1.2f, 2.2f, -9.0f, -4.0f}};
    for (int width : {61, 62, 63, 64})
        for (const auto& p : placements)
            for (int count = 1; count <= 5; ++count)
            {
                SCOPED_TRACE(testing::Message() << "width " << width << ", angle " << p.angle << ", " << count
                                                << " layers");
                std::vector<raster::Texture> textures;
                std::vector<raster::Layer> layers;
                for (int k = 0; k < count; ++k)
                    textures.push_back({pictures[(size_t)k].data(), size, size, size, nullptr, -1.0f});
                // A second loop, because each layer keeps a pointer into textures: growing that
                // vector while layers already point into it could move its elements and leave them
                // dangling.
                for (int k = 0; k < count; ++k)
                    layers.push_back({&textures[(size_t)k], 1.0f - 0.17f * (float)k});
                const auto place =
                    raster::Affine::placing((float)size, (float)size, p.x, p.y, size * p.scale, size * p.scale)
                        .rotatedAbout(p.angle, p.x + 20.0f * p.scale, p.y + 20.0f * p.scale);
                std::vector<raster::Pixel> wide((size_t)(width * 70)), baseline(wide.size());
                for (size_t i = 0; i < wide.size(); ++i)
                    wide[i] = baseline[i] = 0xff000000u | (std::uint32_t)(i * 2654435761u >> 8);
                raster::drawImageLayers({wide.data(), width, 70, width}, layers.data(), count, place);
                // The switch stays as it was last set, so it is turned back on before the
                // assertion, which leaves the test at once on failure; otherwise later tests would
                // run with the wide vectors off.
                raster::allowWideVectors(false);
                raster::drawImageLayers({baseline.data(), width, 70, width}, layers.data(), count, place);
                raster::allowWideVectors(true);
                ASSERT_EQ(wide, baseline);
            }
}
TEST(RasterKernels, TheSolidShapesWideVectorsDrawTheSamePixelsAsTheBaseline)
{
    // Dots to a wide glow, circles and ellipses, and a line zigzagging through each shape's box with
    // a wide and a thin stroke, at whole and fractional places, partly off the canvas, over rows of
    // every remainder of eight.
    const struct
    {
        float x, y, w, h;
    } shapes[] = {{3.0f, 4.0f, 2.6f, 2.6f},   {10.3f, 7.7f, 8.9f, 8.9f},  {-6.2f, 11.4f, 31.0f, 31.0f},
                  {20.5f, -3.5f, 57.3f, 57.3f}, {5.1f, 2.2f, 44.0f, 23.5f}, {30.7f, 9.9f, 0.8f, 0.8f}};
    for (int width : {61, 64, 67, 70})
        for (const auto& e : shapes)
        {
            SCOPED_TRACE(testing::Message() << "width " << width << ", shape at " << e.x << ", " << e.y);
            std::vector<raster::Pixel> wide((size_t)(width * 60)), baseline(wide.size());
            for (size_t i = 0; i < wide.size(); ++i)
                wide[i] = baseline[i] = 0xff000000u | (std::uint32_t)(i * 2654435761u >> 8);
            const auto draw = [&](std::vector<raster::Pixel>& pixels) {
                const raster::Canvas canvas{pixels.data(), width, 60, width};
                raster::fillEllipse(canvas, e.x, e.y, e.w, e.h, raster::premultiplied(0xffd080, 0.7f));
                // The glow's centre is not the ellipse's: for the shape at (20.5, -3.5) with a
                // side of 57.3 it lies at about (43.4, 28.0) with a radius of 34.4, which just
                // reaches the right edge.
                raster::fillRadialEllipse(canvas, e.x, e.y, e.w, e.h, {e.x + 0.4f * e.w, e.y + 0.55f * e.h},
                                          0.6f * e.w, raster::premultiplied(0x60a0ff, 0.45f));
                std::vector<raster::Point> zigzag;
                // Over k the height goes 0, 0.9, 0.3, 0, 0.3, 0.9 of the box and then repeats, so
                // the segments differ in slope and the line keeps returning to the box's top.
                for (int k = 0; k < 12; ++k)
                    zigzag.push_back({e.x + e.w * (float)k / 11.0f, e.y + (k % 3 == 0 ? 0.0f : e.h * (k % 2 ? 0.9f : 0.3f))});
                const raster::Stroke strokes[] = {{5.3f, raster::premultiplied(0xff9040, 0.3f)},
                                                  {1.7f, raster::premultiplied(0xfff0d0, 0.9f)}};
                // One distance for each canvas pixel, made anew for each run so that neither sees
                // values the other left.
                std::vector<float> distances(pixels.size());
                raster::strokePolyline(canvas, zigzag.data(), (int)zigzag.size(), strokes, 2, distances);
            };
            draw(wide);
            raster::allowWideVectors(false);
            draw(baseline);
            raster::allowWideVectors(true);
            ASSERT_EQ(wide, baseline);
        }
}

TEST(RasterKernels, NestedCirclesAreTheOuterFilledAndThenTheInner)
{
    // A dot in its halo at whole and fractional places, off centre, touching its edge, off the
    // canvas, under a pixel, wider than one blended chunk, and not inside at all.
    const struct
    {
        raster::Circle outer, inner;
    } cases[] = {
        {{10.3f, 7.7f, 13.7f}, {13.9f, 11.3f, 6.5f}},    {{20.0f, 20.0f, 16.0f}, {24.0f, 24.0f, 8.0f}},
        {{4.2f, 5.1f, 30.0f}, {12.6f, 9.4f, 7.0f}},      {{5.0f, 5.0f, 20.0f}, {5.0f, 12.0f, 6.0f}},
        {{-6.2f, 40.4f, 31.0f}, {3.0f, 49.6f, 12.6f}},   {{50.5f, -3.5f, 17.3f}, {54.1f, 0.1f, 10.1f}},
        {{30.7f, 9.9f, 2.2f}, {31.3f, 10.5f, 0.8f}},     {{-300.0f, -280.0f, 640.0f}, {10.0f, 10.0f, 20.0f}},
        {{10.0f, 10.0f, 12.0f}, {18.0f, 18.0f, 8.0f}},
    };
    const auto halo = raster::premultiplied(0xff9040, 0.3f), dot = raster::premultiplied(0xfff0d0, 0.9f);
    for (bool wide : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (wide ? "wide" : "baseline") << ", outer at " << c.outer.x << ", "
                                            << c.outer.y);
            raster::allowWideVectors(wide);
            std::vector<raster::Pixel> once(67 * 60), inTurn(once.size());
            for (size_t i = 0; i < once.size(); ++i)
                once[i] = inTurn[i] = 0xff000000u | (std::uint32_t)(i * 2654435761u >> 8);
            const raster::Canvas a{once.data(), 67, 60, 67}, b{inTurn.data(), 67, 60, 67};
            raster::fillNestedCircles(a, {c.outer.x, c.outer.y, c.outer.side, halo},
                                      {c.inner.x, c.inner.y, c.inner.side, dot});
            raster::fillEllipse(b, c.outer.x, c.outer.y, c.outer.side, c.outer.side, halo);
            raster::fillEllipse(b, c.inner.x, c.inner.y, c.inner.side, c.inner.side, dot);
            EXPECT_EQ(once, inTurn);
        }
    raster::allowWideVectors(true);
}

TEST(RasterKernels, APictureOnWholePixelsIsLaidAsResamplingDrawsIt)
{
    // On whole pixels, unscaled and upright, a picture is laid pixel for pixel; nudged up and left
    // by a 4096th of a pixel it is resampled with its neighbours weighing nothing: the same pixels, over a
    // patterned canvas, one to three layers deep, partly off the canvas on every side.
    constexpr int size = 23, width = 50, height = 40;
    std::vector<std::vector<raster::Pixel>> pictures;
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        auto& p = pictures.emplace_back(softDisc(size, 9.0f + 1.5f * (float)k, 0x3060a0 + 0x251307 * k));
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = raster::pixel::scaled(p[i] | 0xff000000u, 256 - (std::uint32_t)((i * 37 + k * 11) % 97));
    }
    std::vector<raster::RowExtent> rows((size_t)size, {0, size});
    rows[3] = {5, 17};
    rows[4] = {0, 0};
    for (const auto& at : {std::pair{7, 5}, {-9, 3}, {40, 30}, {3, -11}, {12, 28}})
        for (const float opacity : {1.0f, 0.55f})
            for (int count = 1; count <= 3; ++count)
            {
                const int x = at.first, y = at.second;
                SCOPED_TRACE(testing::Message() << "at " << x << ", " << y << ", opacity " << opacity << ", "
                                                << count << " layers");
                std::vector<raster::Texture> textures;
                std::vector<raster::Layer> layers;
                for (int k = 0; k < count; ++k)
                    textures.push_back({pictures[(size_t)k].data(), size, size, size, count == 1 ? rows.data() : nullptr});
                for (int k = 0; k < count; ++k)
                    layers.push_back({&textures[(size_t)k], opacity - 0.2f * (float)k});
                std::vector<raster::Pixel> laid((size_t)(width * height)), resampled(laid.size());
                for (size_t i = 0; i < laid.size(); ++i)
                    laid[i] = resampled[i] = 0xff000000u | (std::uint32_t)(i * 2654435761u >> 8);
                // The extents say what is transparent: make it so.
                if (count == 1)
                    for (int c = 0; c < size; ++c)
                        if (c < rows[3].first || c >= rows[3].end)
                            pictures[0][(size_t)(3 * size + c)] = 0;
                for (int c = 0; count == 1 && c < size; ++c)
                    pictures[0][(size_t)(4 * size + c)] = 0;
                const auto place = [&](float nudge) {
                    return raster::Affine::placing((float)size, (float)size, (float)x + nudge, (float)y + nudge, size, size);
                };
                raster::drawImageLayers({laid.data(), width, height, width}, layers.data(), count, place(0.0f));
                raster::drawImageLayers({resampled.data(), width, height, width}, layers.data(), count,
                                        place(-1.0f / 4096.0f));
                ASSERT_EQ(laid, resampled);
            }
}

TEST(RasterKernels, AnUprightPictureMixedDownOnceARowIsThePictureResampled)
{
    // Drawn upright alone, a picture's two rows are mixed down once for each canvas row; under a
    // transparent second layer it is resampled pixel by pixel as any layered drawing, and a
    // transparent layer over it changes nothing: the same pixels, with and without AVX2, stretched,
    // shrunk and between pixels, partly off the canvas.
    constexpr int size = 40, width = 63, height = 70;
    auto picture = softDisc(size, 17.0f, 0x3060a0);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = raster::pixel::scaled(picture[i] | 0xff000000u, 256 - (std::uint32_t)((i * 37) % 97));
    const std::vector<raster::Pixel> clear(picture.size(), 0);
    const raster::Texture texture{picture.data(), size, size, size}, none{clear.data(), size, size, size};
    const struct
    {
        float scale, x, y;
    } placements[] = {{1.37f, 3.2f, 2.9f}, {0.8f, 11.6f, 30.3f}, {2.2f, -9.0f, -4.0f}, {1.0f, 7.5f, 5.25f},
                      {1.0f, 30.0f, 12.0f}};
    for (const bool wide : {true, false})
        for (const auto& p : placements)
            for (const float opacity : {1.0f, 0.6f})
            {
                SCOPED_TRACE(testing::Message() << "scale " << p.scale << " at " << p.x << ", " << p.y << ", opacity "
                                                << opacity << (wide ? ", AVX2" : ", baseline"));
                raster::allowWideVectors(wide);
                const auto place =
                    raster::Affine::placing((float)size, (float)size, p.x, p.y, size * p.scale, size * p.scale * 0.9f);
                std::vector<raster::Pixel> alone((size_t)(width * height)), layered(alone.size());
                for (size_t i = 0; i < alone.size(); ++i)
                    alone[i] = layered[i] = 0xff000000u | (std::uint32_t)(i * 2654435761u >> 8);
                const raster::Layer one[] = {{&texture, opacity}}, two[] = {{&texture, opacity}, {&none, 1.0f}};
                raster::drawImageLayers({alone.data(), width, height, width}, one, 1, place);
                raster::drawImageLayers({layered.data(), width, height, width}, two, 2, place);
                raster::allowWideVectors(true);
                ASSERT_EQ(alone, layered);
            }
}

TEST(RasterKernels, LayersStackedOnceAreTheLayersDrawnUprightAtTheirOwnSize)
{
    // Upright at its own size every sample falls on a pixel's centre, so mixing the layers first
    // must give the very pixels of drawing them, over a transparent canvas; within the reach only.
    constexpr int size = 41; // odd, so the two-at-a-time loop leaves one over
    std::vector<std::vector<raster::Pixel>> pictures;
    for (std::uint32_t k = 0; k < 5; ++k)
        pictures.push_back(softDisc(size, 12.0f + 2.0f * (float)k, 0x40a0e0 + 0x1f2d11 * k));
    // The widest disc has a radius of 20 and its centre at (20, 20), so a reach of 21 cuts off
    // nothing visible, while the corners, about 28 away, lie beyond it.
    for (const float reach : {-1.0f, 21.0f})
        for (int count = 1; count <= 5; ++count)
        {
            SCOPED_TRACE(testing::Message() << count << " layers, reach " << reach);
            std::vector<raster::Texture> textures;
            std::vector<raster::Layer> layers;
            for (int k = 0; k < count; ++k)
                textures.push_back({pictures[(size_t)k].data(), size, size, size, nullptr, reach});
            for (int k = 0; k < count; ++k)
                layers.push_back({&textures[(size_t)k], 1.0f - 0.19f * (float)k});
            // Both start transparent, since drawing lets whatever lies beneath show through and
            // the layers alone are to be compared.
            std::vector<raster::Pixel> stacked((size_t)(size * size), 0), drawn(stacked.size(), 0);
            raster::stackLayers({stacked.data(), size, size, size}, layers.data(), count, reach);
            // Placed at (0, 0) with a side of 41 and no turn, so the pixels of canvas and picture
            // coincide.
            raster::drawImageLayers({drawn.data(), size, size, size}, layers.data(), count,
                                    raster::Affine::placing((float)size, (float)size, 0.0f, 0.0f, size, size));
            ASSERT_EQ(stacked, drawn);
        }
}
} // namespace
