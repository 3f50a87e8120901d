#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// How a picture differs from its reference. A changed part of the panel shows as a cluster of
// pixels far off; the text may differ faintly along its edges where another system's fonts
// rasterise a glyph a little differently. So the test looks at the worst small square, not at
// the picture as a whole, where a small moved part would drown.
struct Difference
{
    double meanError = 0.0;     // per channel, 0..255, over the whole picture
    int worstBlockFarPixels = 0; // pixels off by more than farLevels in the worst 16 x 16 square
    juce::Point<int> worstBlock;
};

// The same size, format and bytes in every row.
inline bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), (size_t)(da.width * da.pixelStride)) != 0)
            return false;
    return true;
}

// The largest channel difference (alpha ignored) between two pictures of the same size.
inline int largestChannelDifference(const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            largest = std::max({largest, std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                std::abs(p.getBlue() - q.getBlue())});
        }
    return largest;
}

// An opaque picture of varied colours, something to lay a drawing over.
inline juce::Image patternedPicture(int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(x, y, juce::Colour((juce::uint8)(x * 7), (juce::uint8)(y * 11), (juce::uint8)(x * y), 1.0f));
    return image;
}

inline constexpr int farLevels = 40;
inline constexpr int blockSize = 16;

inline Difference difference(const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const int w = a.getWidth(), h = a.getHeight();
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly), db(b, juce::Image::BitmapData::readOnly);
    std::vector<int> far((size_t)(((w + blockSize - 1) / blockSize) * ((h + blockSize - 1) / blockSize)), 0);
    const int blocksAcross = (w + blockSize - 1) / blockSize;
    double sum = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto p = da.getPixelColour(x, y), q = db.getPixelColour(x, y);
            const int dr = std::abs(p.getRed() - q.getRed()), dg = std::abs(p.getGreen() - q.getGreen()),
                      db_ = std::abs(p.getBlue() - q.getBlue());
            sum += dr + dg + db_;
            if (std::max({dr, dg, db_}) > farLevels)
            {
                auto& n = far[(size_t)((y / blockSize) * blocksAcross + x / blockSize)];
                if (++n > d.worstBlockFarPixels)
                {
                    d.worstBlockFarPixels = n;
                    d.worstBlock = {x / blockSize * blockSize, y / blockSize * blockSize};
                }
            }
        }
    d.meanError = sum / (3.0 * w * h);
    return d;
}

// Forgives what fonts and rounding do; not a part of the panel moved or recoloured.
inline bool looksTheSame(const Difference& d)
{
    return d.meanError < 1.5 && d.worstBlockFarPixels <= 12;
}

