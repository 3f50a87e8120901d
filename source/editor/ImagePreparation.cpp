/*
 * Loads the editor's embedded pictures and derives from them the images it draws: panel plates,
 * film frames, lamps, the sunspot mask and the playing card. Bytes enter through imageFromBytes(),
 * which unpacks a packed picture or hands any other to JUCE's decoders; loadImage() puts the
 * lookup by resource name in front of it. The rest crop, erase, recolour or resample, turning
 * design units into a picture's own pixels through designScale() where the picture is panel-sized.
 * Nothing is kept between calls, so order matters only through the images passed on: captions must
 * be erased before section plates are cut, because a plate is a copy. A picture that cannot be
 * loaded travels on as a null image, not as an error.
 */
#include "ImagePreparation.h"

#include "DesignLayout.h"
#include "editor/EditorGeometry.h"

#include "editor/PackedPicture.h"

#include <BinaryData.h>
#include <zstd.h>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

#include <algorithm>

namespace artwork
{
namespace
{
struct Scale
{
    // Picture pixels per design unit, separately for each axis.
    float x, y;
};

Scale designScale(const juce::Image& image)
{
    // A picture twice the design's width gives x = 2, so design x 10 lies at pixel 20. Callers
    // check that the picture is valid first, since a null one would give a scale of 0.
    return {(float)image.getWidth() / (float)design::width, (float)image.getHeight() / (float)design::height};
}

// rescaled() hands back its source when no scaling is needed, which may be a picture the library shares.
juce::Image privateCopy(const juce::Image& result, const juce::Image& source)
{
    // Compares the pixel storage itself: if it is the same object, writing to the result would
    // change the source too.
    return result.getPixelData() == source.getPixelData() ? result.createCopy() : result;
}

// Asks the kernel for the fresh memory of a large picture in huge pages, and for all of it at once:
// touched page by page, as unpacking would, it costs a fault per 4 kB, which outweighs the
// unpacking itself. Hints only; a kernel that declines leaves the memory as it was.
void prepareFreshMemory(void* start, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto page = static_cast<uintptr_t>(4096);
    // The start is rounded up and the end down, so only whole pages inside the block are named, as
    // madvise needs an aligned start. With 0x3000 bytes from 0x1010 that is 0x2000 to 0x4000. A
    // block that holds no whole page is left alone.
    const auto first = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
    if (end <= first)
        return;
    // Has to precede the populate call, which brings the pages in: advice given afterwards would
    // come too late to shape them.
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
   #if defined(MADV_POPULATE_WRITE)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
   #endif
#else
    juce::ignoreUnused(start, bytes);
#endif
}

// A packed picture's pixels in an image of its own; a damaged one gives a null image.
juce::Image unpack(const packed_picture::Header& header, const char* data, size_t size)
{
    const auto format = header.layout == packed_picture::Layout::bgr ? juce::Image::RGB : juce::Image::ARGB;
    // Not cleared, because unpacking overwrites every pixel or the image is thrown away.
    juce::Image image(format, static_cast<int>(header.width), static_cast<int>(header.height), false,
                      juce::SoftwareImageType());
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    // The layout's numeric value doubles as its bytes per pixel. If the image stores its pixels at
    // another width, the unpacked bytes would not line up with it, hence the null image below.
    const auto rowBytes = static_cast<size_t>(header.width) * static_cast<size_t>(header.layout);
    if (pixels.pixelStride != static_cast<int>(header.layout))
        return {};
    const auto* frame = data + packed_picture::headerSize;
    // `size` must be at least headerSize, since the unsigned subtraction would otherwise wrap to a
    // huge length.
    const auto frameSize = size - packed_picture::headerSize;
    // Straight into the image when its rows have no padding, as every picture of ours has.
    if (static_cast<size_t>(pixels.lineStride) == rowBytes)
    {
        prepareFreshMemory(pixels.data, header.pixelBytes());
        // ZSTD_decompress reports an error as a very large size_t, so the one comparison with the
        // expected size catches both a failure and a picture that unpacks too short.
        const auto unpacked = ZSTD_decompress(pixels.data, header.pixelBytes(), frame, frameSize);
        return unpacked == header.pixelBytes() ? image : juce::Image();
    }
    // JUCE pads software rows to a multiple of 4 bytes: an RGB row of 5 pixels holds 15 bytes but
    // takes 16. The tightly packed rows are therefore unpacked aside and copied one by one.
    juce::HeapBlock<juce::uint8> rows(header.pixelBytes());
    if (ZSTD_decompress(rows.get(), header.pixelBytes(), frame, frameSize) != header.pixelBytes())
        return {};
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(pixels.getLinePointer(y), rows.get() + static_cast<size_t>(y) * rowBytes, rowBytes);
    return image;
}
} // namespace

juce::Image imageFromBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    // The packed form is tried first; whatever is not recognised as packed goes to the image
    // decoders below.
    if (const auto header = packed_picture::read(data, size))
        return unpack(*header, static_cast<const char*>(data), size);
    // Decoded straight from the bytes: the window's own library keeps what it decodes. The
    // framework's image cache would start its timer on whichever thread decodes, and the host's
    // thread would then destroy that running timer with the module.
    return juce::ImageFileFormat::loadFrom(data, size);
}

juce::Image loadImage(const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource(resourceName, size);
    return size > 0 ? imageFromBytes(data, static_cast<size_t>(size)) : juce::Image();
}

juce::Image cropSprite(const juce::Image& sheet, int x, int y, int w, int h)
{
    if (!sheet.isValid())
        return {};
    const auto s = designScale(sheet);
    // Width and height are rounded on their own, not as the difference of two rounded edges, so
    // sprites of one design size come out at one pixel size wherever they sit on the sheet.
    return sheet.getClippedImage({juce::roundToInt((float)x * s.x), juce::roundToInt((float)y * s.y),
                                  juce::roundToInt((float)w * s.x), juce::roundToInt((float)h * s.y)});
}

void eraseCaptions(juce::Image& backdropSource, int first, int last)
{
    if (!backdropSource.isValid())
        return;
    if (backdropSource.getReferenceCount() > 1)
        backdropSource = backdropSource.createCopy();
    const auto s = designScale(backdropSource);
    const int width = backdropSource.getWidth();
    const int height = backdropSource.getHeight();
    juce::Image::BitmapData pixels(backdropSource, juce::Image::BitmapData::readWrite);

    // The range is clamped to the table, so indices outside it are ignored, and a `first` beyond
    // `last` erases nothing.
    for (int i = std::max(first, 0); i <= std::min(last, design::eraseRegionCount - 1); ++i)
    {
        const auto r = design::eraseRegions[i];
        // Here the edges are rounded, not the sizes, so two regions that touch in the design also
        // touch in pixels.
        const int xL = juce::roundToInt((float)r.x * s.x);
        const int xR = juce::roundToInt((float)(r.x + r.w) * s.x);
        const int yT = juce::roundToInt((float)r.y * s.y);
        const int yB = juce::roundToInt((float)(r.y + r.h) * s.y);
        // The blend reads one pixel either side; a picture too small to have them is left alone.
        if (xL < 1 || xR >= width || xR <= xL || yT < 0 || yB > height)
            continue;

        for (int y = yT; y < yB; ++y)
        {
            // These two columns lie just outside the region and are not written while it is
            // filled, so every row blends between untouched backdrop colours.
            const auto left = pixels.getPixelColour(xL - 1, y);
            const auto right = pixels.getPixelColour(xR, y);
            for (int x = xL; x < xR; ++x)
            {
                const int k = x - xL;
                // Runs from exactly the left colour at k = 0 to one step short of the right one,
                // which the column at xR itself supplies.
                const auto fill = left.interpolatedWith(right, (float)k / (float)(xR - xL));
                // Distance to the nearest edge of the region, 0 on the edge itself. The fill fades
                // in over 5 pixels: an edge pixel keeps its colour, the next takes 20% of the
                // fill, and from the sixth on it covers fully. A region less than 11 pixels high
                // or wide therefore never reaches full cover.
                const int d = std::min({k, xR - 1 - x, y - yT, yB - 1 - y});
                const float t = std::min(1.0f, (float)d / 5.0f);
                pixels.setPixelColour(x, y, pixels.getPixelColour(x, y).interpolatedWith(fill, t));
            }
        }
    }
}

juce::Image cutSectionPlate(const juce::Image& backdropSource, int section)
{
    if (!backdropSource.isValid() || section < 0 || section >= numSections)
        return {};
    const auto s = designScale(backdropSource);
    const auto plate = geometry::plateArea(section);
    // Rounded outwards, so pixels the plate only partly covers are included: an edge pair of 10.4
    // and 20.2 becomes 10 and 21.
    const auto area = juce::Rectangle<float>((float)plate.x * s.x, (float)plate.y * s.y, (float)plate.w * s.x,
                                             (float)plate.h * s.y)
                          .getSmallestIntegerContainer();
    return backdropSource.getClippedImage(area).createCopy();
}

juce::Rectangle<int> filmFrameArea(int index)
{
    // Frame 7 is in column 1 of row 1, so its corner is at (192, 192).
    return {filmFrameSize * (index % 6), filmFrameSize * (index / 6), filmFrameSize, filmFrameSize};
}

// Averages the stored channels directly, which is right only because they are premultiplied: a
// transparent pixel adds no colour, only its lack of alpha.
juce::Image halved(const juce::Image& picture)
{
    const int w = picture.getWidth() / 2, h = picture.getHeight() / 2;
    if (picture.getFormat() != juce::Image::ARGB || w == 0 || h == 0)
        return {};
    juce::Image half(juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    const juce::Image::BitmapData from(picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to(half, juce::Image::BitmapData::writeOnly);
    // Two channels at a time, each sum in 16 bits of its own.
    constexpr juce::uint32 pairs = 0x00ff00ffu, rounding = 0x00020002u;
    for (int y = 0; y < h; ++y)
    {
        const auto* top = reinterpret_cast<const juce::uint32*>(from.getLinePointer(2 * y));
        const auto* bottom = reinterpret_cast<const juce::uint32*>(from.getLinePointer(2 * y + 1));
        auto* out = reinterpret_cast<juce::uint32*>(to.getLinePointer(y));
        for (int x = 0; x < w; ++x)
        {
            const juce::uint32 a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
            // A channel's sum is at most 4 * 255 + 2 = 1022, which fits its 16 bits without
            // carrying into its neighbour. The added 2 rounds the division by 4: 10, 11, 11, 11
            // sum to 43, and 45 >> 2 gives 11.
            const auto low = (a & pairs) + (b & pairs) + (c & pairs) + (d & pairs) + rounding;
            const auto high = ((a >> 8) & pairs) + ((b >> 8) & pairs) + ((c >> 8) & pairs) + ((d >> 8) & pairs) + rounding;
            // The shift also pushes two bits of the upper channel into the top of the lower one's
            // field; the mask removes them before the two pairs are put together again.
            out[x] = ((low >> 2) & pairs) | (((high >> 2) & pairs) << 8);
        }
    }
    return half;
}

std::array<juce::Image, filmFrameCount> halved(const std::array<juce::Image, filmFrameCount>& frames)
{
    std::array<juce::Image, filmFrameCount> halves;
    for (size_t k = 0; k < frames.size(); ++k)
        halves[k] = halved(frames[k]);
    return halves;
}

std::array<juce::Image, filmFrameCount> loadFilm(const char* resourceName)
{
    std::array<juce::Image, filmFrameCount> frames;
    // Needed only during the call: the frames are copies, so the sheet's memory can go when this
    // returns.
    const auto sheet = loadImage(resourceName);
    for (int i = 0; i < filmFrameCount; ++i)
        // Each frame in pixels of its own, its rows together: a frame turned each tick reads a
        // page of memory for each of its rows, not a sheet's width apart.
        frames[(size_t)i] = sheet.getClippedImage(filmFrameArea(i)).createCopy();
    return frames;
}

SolarImages loadSolarImages()
{
    // Filled in member order: footage, pale, sunspots. The two films have the same type, so
    // swapping them would still compile.
    return {loadFilm("ZephaneSolarFootage_pixels"), loadFilm("ZephaneSolarPale_pixels"),
            makeSunspotMask(loadImage("ZephaneSunspots_jpg"))};
}

juce::Image makeSunspotMask(const juce::Image& picture)
{
    // Pixel coordinates in the picture itself, not design units, so it must measure at least 382 x
    // 518 or no mask is made.
    constexpr int sx = 272, sy = 442, w = 110, h = 76;
    if (!picture.isValid() || picture.getWidth() < sx + w || picture.getHeight() < sy + h)
        return {};

    juce::Image mask(juce::Image::ARGB, w, h, true);
    const juce::Image::BitmapData src(picture, sx, sy, w, h);
    juce::Image::BitmapData dst(mask, juce::Image::BitmapData::writeOnly);
    const auto ink = juce::Colour(0xff200806);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float g = src.getPixelColour(x, y).getFloatGreen();
            // Distance to the mask's nearest border, used to fade the cut edge: 0 on the border,
            // full strength from 6 pixels in.
            const int d = std::min({x, y, w - 1 - x, h - 1 - y});
            // The darker the green channel, the denser the ink: nothing from 0.62 up, the 0.89
            // limit at about 0.30 and below. Green 0.42 at 3 pixels from the border gives 0.56 *
            // 0.51, about 0.29.
            const float a =
                juce::jlimit(0.0f, 0.89f, (0.62f - g) * 2.8f) * juce::jlimit(0.0f, 1.0f, 0.17f * (float)d);
            dst.setPixelColour(x, y, ink.withAlpha(a));
        }
    return mask;
}

LampImages loadLamps(bool fullChain)
{
    LampImages lamps;
    const auto sheet = loadImage("ZephaneLed_pixels");
    // The sheet is a 2 x 2 grid of 192-pixel cells, off on the left and on at the right, with the
    // bar lamps in the lower row. These clips share the sheet's pixels.
    lamps.ledOn = sheet.getClippedImage({192, 0, 192, 192});
    lamps.ledOff = sheet.getClippedImage({0, 0, 192, 192});
    // The four remaining images stay null in this case.
    if (!fullChain)
        return lamps;
    lamps.meterLedOffSource = sheet.getClippedImage({0, 192, 192, 192});
    lamps.meterLedOnSource = sheet.getClippedImage({192, 192, 192, 192});
    lamps.ledHalo = makeRedLamp(lamps.ledOn);
    lamps.meterPeakLedSource = makeRedLamp(lamps.meterLedOnSource);
    return lamps;
}

juce::Image makeRedLamp(const juce::Image& lamp)
{
    if (!lamp.isValid())
        return {};
    // Copied before any write, because the lamp may be a clip of a sheet that other lamps share.
    auto red = lamp.createCopy();
    juce::Image::BitmapData pixels(red, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour(x, y);
            const float g = c.getFloatGreen();
            // Cubing leaves green and blue only in the brightest parts: full green keeps 0.27,
            // half green just 0.03. Both come from the source's green, while red and alpha pass
            // unchanged and carry the shading.
            const float cube = g * g * g;
            pixels.setPixelColour(
                x, y,
                juce::Colour::fromFloatRGBA(c.getFloatRed(), 0.27f * cube, 0.18f * cube, c.getFloatAlpha()));
        }
    return red;
}

juce::Image makeCardFront(const juce::Image& card)
{
    if (!card.isValid())
        return {};

    // Starts inside out, so that the first opaque pixel sets all four bounds. If none is found,
    // max stays below min and the whole card is used.
    int minX = card.getWidth(), minY = card.getHeight(), maxX = 0, maxY = 0;
    {
        // An ARGB picture's alpha is read straight from its pixels: a million pixels through
        // getPixelColour cost tens of milliseconds of a window's first opening.
        const bool argb = card.getFormat() == juce::Image::ARGB;
        const juce::Image::BitmapData pixels(card, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* row = pixels.getLinePointer(y);
            for (int x = 0; x < pixels.width; ++x)
                if ((argb ? reinterpret_cast<const juce::PixelARGB*>(row + x * pixels.pixelStride)->getAlpha()
                          : pixels.getPixelColour(x, y).getAlpha()) > 170)
                {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
        }
    }

    // Both bounds are inclusive, hence the + 1: columns 10 to 509 make 500. A box a single pixel
    // wide or high also falls back to the whole card.
    const auto trimmed = (maxX > minX && maxY > minY)
                             ? card.getClippedImage({minX, minY, maxX - minX + 1, maxY - minY + 1})
                             : card;
    // Stretched to 500 x 700 whatever the trimmed shape. The private copy matters when the trimmed
    // card already has that size, since the loop below would then write into the caller's picture.
    auto scaled = privateCopy(trimmed.rescaled(500, 700, juce::Graphics::highResamplingQuality), trimmed);

    // Warm only the light parts, so the paper turns ivory and the inks keep their colour.
    juce::Image::BitmapData pixels(scaled, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour(x, y);
            const float g = c.getFloatGreen();
            // 0 up to a green of 0.52 and 1 from about 0.996. Pure white ends at green 0.974 and
            // blue 0.905, with red untouched.
            const float t = juce::jlimit(0.0f, 1.0f, (g - 0.52f) * 2.1f);
            pixels.setPixelColour(x, y,
                                  juce::Colour::fromFloatRGBA(c.getFloatRed(), g * (1.0f - 0.026f * t),
                                                              c.getFloatBlue() * (1.0f - 0.095f * t),
                                                              c.getFloatAlpha()));
        }
    return scaled;
}

juce::Image resampled(const juce::Image& source, int w, int h)
{
    if (!source.isValid() || w <= 0 || h <= 0)
        return {};
    return resampledInto(source, juce::Image(source.getFormat(), w, h, true));
}

juce::Image resampledInto(const juce::Image& source, juce::Image target)
{
    if (!source.isValid() || !target.isValid())
        return {};
    // An Image is a handle to shared pixels, so this draws into the caller's own target although
    // it was passed by value. The source is blended over what is there, which is why the target
    // must be cleared first.
    juce::Graphics g(target);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // Each axis has its own factor, so the picture fills the target even if the proportions
    // differ: 400 x 200 into 100 x 100 scales by 0.25 and 0.5.
    g.drawImageTransformed(source,
                           juce::AffineTransform::scale((float)target.getWidth() / (float)source.getWidth(),
                                                        (float)target.getHeight() / (float)source.getHeight()),
                           false);
    return target;
}

juce::Image makeCardFront()
{
    return makeCardFront(loadImage("ZephanePokerCard_pixels"));
}

juce::Image drawCardBack()
{
    juce::Image back(juce::Image::ARGB, 256, 358, true);
    juce::Graphics g(back);

    // Painted from back to front: pale border, dark panel, thin frame, pattern, medallion. Each
    // layer relies on covering the one before.
    g.setColour(juce::Colour(0xfff6e8ca));
    g.fillRoundedRectangle(5.0f, 5.0f, 246.0f, 348.0f, 21.0f);
    g.setColour(juce::Colour(0xff55191a));
    g.fillRoundedRectangle(20.0f, 20.0f, 216.0f, 318.0f, 14.0f);
    g.setColour(juce::Colour(0xffc79d62));
    g.drawRoundedRectangle(25.0f, 25.0f, 206.0f, 308.0f, 9.0f, 2.5f);

    // Eight rows of six marks, the last ending at x 228 and y 337, just inside the dark panel (236
    // and 338). The medallion later hides those in the middle.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j)
            drawLogoMark(g, {30.0f + 36.0f * (float)j, 32.0f + 41.0f * (float)i, 18.0f, 18.0f},
                         juce::Colour(0xffd6a577));

    // Centred on (128, 179), the middle of the 256 x 358 card.
    const juce::Rectangle<float> medallion(76.0f, 127.0f, 104.0f, 104.0f);
    g.setColour(juce::Colour(0xff3a1011));
    g.fillEllipse(medallion);
    g.setColour(juce::Colour(0xffdbb980));
    g.drawEllipse(medallion, 2.5f);
    // The glyph is narrower than its square area: it spans about 98 to 157, which puts its middle
    // close to the card's 128.
    drawLogoMark(g, {98.0f, 148.0f, 64.0f, 64.0f}, juce::Colour(0xfff4d9a5));
    return back;
}

void drawLogoMark(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const float x = area.getX(), y = area.getY(), height = area.getHeight();
    // Half the height is the unit for all the proportions below, so the glyph scales with the
    // height alone and is 1.84 units wide.
    const float e = height / 2.0f;
    const float cx = x + e, cy = y + e;

    juce::Path mark;
    // The left half of a ring: the outer curve runs from the top centre round the left to the
    // bottom, a line steps in, and the inner curve returns upwards before the path closes. The
    // band is 0.5 units thick at its ends and about 0.475 at the far left.
    mark.startNewSubPath(cx, y);
    mark.cubicTo(x + 0.22f * e, y, x, cy - 0.59f * e, x, cy);
    mark.cubicTo(x, cy + 0.59f * e, x + 0.22f * e, y + height, cx, y + height);
    mark.lineTo(cx, cy + 0.5f * e);
    mark.cubicTo(cx - 0.7f * e, cy + 0.5f * e, cx - 0.7f * e, cy - 0.5f * e, cx, cy - 0.5f * e);
    mark.closeSubPath();
    // The separate bar on the right, half the glyph's height and centred on its middle line.
    mark.addRoundedRectangle(cx + 0.33f * e, cy - 0.5f * e, 0.51f * e, e, 0.27f * e);
    mark.setUsingNonZeroWinding(true);

    g.setColour(colour);
    g.fillPath(mark);
}
} // namespace artwork
