// The backdrop drawn tile by tile under a host's repaint must set every pixel the whole picture
// drawn under the same clip sets, at whole and fractional scales and for the smallest areas.
#include "editor/BackdropTiles.h"
#include "editor/DevicePixels.h"

#include <gtest/gtest.h>

namespace
{
// Each pixel's colour is hashed from its coordinates, in unsigned arithmetic that wraps, so a
// picture drawn a pixel off or blended with its neighbours shows up in the comparison.
juce::Image backdropPicture(int w, int h)
{
    juce::Image picture(juce::Image::ARGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixelAt(x, y, juce::Colour(0xff000000u | (juce::uint32)((x * 2654435761u) ^ (y * 40503u))));
    return picture;
}

TEST(BackdropTiles, UnderAnyRepaintTheTilesSetWhatTheWholePictureSets)
{
    const juce::Rectangle<int> window(0, 0, 120, 80);
    BackdropTiles tiles;
    tiles.layOut(window, {{10, 10, 30, 20}, {50, 10, 30, 20}, {10, 40, 100, 30}});
    const struct
    {
        const char* what;
        // Not multiplied by the scale, so one area meets the tiles differently each time: (31, 17)
        // is within the first tile at scale 1 but above it at scale 2, where that tile starts at
        // row 20.
        juce::Rectangle<int> asked; // device pixels
    } cases[] = {
        {"one device pixel inside a tile", {31, 17, 1, 1}},
        {"one device pixel on a tile's edge", {59, 14, 1, 1}},
        {"a strip across three tiles", {5, 44, 170, 1}},
        {"a corner of the window", {0, 0, 2, 2}},
    };
    for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        const auto device = (window.toFloat() * scale).getSmallestIntegerContainer();
        const auto picture = backdropPicture(device.getWidth(), device.getHeight());
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << " at scale " << scale);
            const auto paint = [&](bool tiled) {
                // Cleared to transparent: the picture is opaque, so a pixel the tiles miss cannot
                // match one the whole picture set.
                juce::Image out(juce::Image::ARGB, device.getWidth(), device.getHeight(), true);
                // The clip goes to the renderer before the scale is added, which keeps it in
                // device pixels.
                juce::LowLevelGraphicsSoftwareRenderer context(out, {}, juce::RectangleList<int>(c.asked));
                juce::Graphics g(context);
                g.addTransform(juce::AffineTransform::scale(scale));
                if (tiled)
                    tiles.draw(g, picture, scale);
                else
                    drawDevicePixels(g, picture, 0, 0, scale);
                return out;
            };
            const auto tiled = paint(true), whole = paint(false);
            int differing = 0;
            // Compares the full window, so a pixel set outside the asked area by one path alone
            // counts too.
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    differing += tiled.getPixelAt(x, y) != whole.getPixelAt(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}
} // namespace
