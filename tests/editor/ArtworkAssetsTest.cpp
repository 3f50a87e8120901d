// The embedded pictures: each comes out of the binary data with the format, size and channel
// layout the editor's preparation relies on, and lines up with the panel's layout; a packed one
// holds exactly what the framework decodes from its PNG, and damaged bytes give no picture.
#include "editor/DesignLayout.h"
#include "editor/ImagePreparation.h"
#include "editor/PackedPicture.h"
#include "PictureComparison.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The kind decides which header check a resource gets and whether its image must have an alpha
// channel; only packedRgba must.
enum class Kind
{
    packedRgb,
    packedRgba,
    progressiveJpeg
};

struct Asset
{
    const char* name;
    const char* file; // in assets/
    Kind kind;
    int width, height;
};

constexpr Asset assets[] = {
    {"IvoryFieldBackdrop_pixels", "IvoryFieldBackdrop.png", Kind::packedRgb, 2172, 724},
    {"IvoryFieldSprites_pixels", "IvoryFieldSprites.png", Kind::packedRgba, 2172, 724},
    {"ZephaneKnob_pixels", "ZephaneKnob.png", Kind::packedRgba, 384, 384},
    {"ZephaneLed_pixels", "ZephaneLed.png", Kind::packedRgba, 384, 384},
    {"ZephanePokerCard_pixels", "ZephanePokerCard.png", Kind::packedRgba, 1060, 1484},
    {"ZephaneSolarFootage_pixels", "ZephaneSolarFootage.png", Kind::packedRgba, 1152, 1152},
    {"ZephaneSolarPale_pixels", "ZephaneSolarPale.png", Kind::packedRgba, 1152, 1152},
    {"ZephaneSunspots_jpg", "ZephaneSunspots.jpg", Kind::progressiveJpeg, 768, 768},
};

// A view into the embedded data, which lives as long as the program, so nothing here is freed.
struct Bytes
{
    const unsigned char* data = nullptr;
    int size = 0;
};

Bytes resource(const char* name)
{
    Bytes b;
    // getNamedResource writes the size through its second argument and returns null for an unknown
    // name, so callers test data before reading it.
    b.data = reinterpret_cast<const unsigned char*>(BinaryData::getNamedResource(name, b.size));
    return b;
}

// The packed header's layout and size.
void expectPackedLayout(const Bytes& b, Kind kind, int width, int height)
{
    const auto header = packed_picture::read(b.data, static_cast<size_t>(b.size));
    // An ASSERT leaves only this helper, not the calling test. It has to come before the header is
    // dereferenced, and it is why these helpers return void.
    ASSERT_TRUE(header.has_value()) << "not a packed picture";
    EXPECT_EQ(kind == Kind::packedRgb ? packed_picture::Layout::bgr : packed_picture::Layout::premultipliedBgra,
              header->layout);
    EXPECT_EQ(static_cast<std::uint32_t>(width), header->width);
    EXPECT_EQ(static_cast<std::uint32_t>(height), header->height);
}

juce::File assetFile(const char* name)
{
    // juce::File expects an absolute path, so TELLERAN_ASSETS has to be a string holding one.
    return juce::File(TELLERAN_ASSETS).getChildFile(name);
}

// Finds the frame header: SOF2 marks a progressive JPEG; the component count follows the size.
void expectProgressiveJpeg(const Bytes& b, int components)
{
    ASSERT_GT(b.size, 4);
    // A JPEG starts with the two-byte marker ff d8, which has no length field, so the walk over
    // the segments begins at 2.
    ASSERT_TRUE(b.data[0] == 0xff && b.data[1] == 0xd8);
    int pos = 2;
    // The furthest byte read below is pos + 9, so this bound keeps each read inside the data.
    while (pos + 9 < b.size)
    {
        ASSERT_EQ(0xff, b.data[pos]);
        const int marker = b.data[pos + 1];
        const int length = (b.data[pos + 2] << 8) | b.data[pos + 3];
        // Frame headers use the markers c0 to cf except c4, c8 and cc, which have other meanings.
        // Without the exceptions a Huffman table (c4) ahead of the frame would be taken for it.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            EXPECT_EQ(0xc2, marker) << "not progressive";
            // Two marker bytes, two of length, one of sample precision and two each for height and
            // width put the component count at offset 9.
            EXPECT_EQ(components, b.data[pos + 9]);
            return;
        }
        // The length counts its own two bytes but not the marker's two, hence the 2 added.
        pos += 2 + length;
    }
    FAIL() << "no frame header";
}

float alphaAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getFloatAlpha();
}
} // namespace

TEST(ArtworkAssets, EveryResourceHasItsFormatSizeAndChannels)
{
    for (const auto& asset : assets)
    {
        SCOPED_TRACE(asset.name);
        const auto bytes = resource(asset.name);
        ASSERT_NE(nullptr, bytes.data);
        if (asset.kind == Kind::progressiveJpeg)
            expectProgressiveJpeg(bytes, 3);
        else
            expectPackedLayout(bytes, asset.kind, asset.width, asset.height);

        // The raw bytes are checked above; this takes the same resource through the editor's own
        // loader. For the JPEG it is the only check of width and height.
        const auto image = artwork::loadImage(asset.name);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(asset.width, image.getWidth());
        EXPECT_EQ(asset.height, image.getHeight());
        EXPECT_EQ(asset.kind == Kind::packedRgba, image.hasAlphaChannel());
    }
}

TEST(ArtworkAssets, EachPackedPictureIsExactlyWhatTheDecoderMakesOfItsPng)
{
    for (const auto& asset : assets)
    {
        // The JPEG is embedded as it is, so there is no packed form to compare.
        if (asset.kind == Kind::progressiveJpeg)
            continue;
        SCOPED_TRACE(asset.file);
        const auto decoded = juce::ImageFileFormat::loadFrom(assetFile(asset.file));
        ASSERT_TRUE(decoded.isValid());
        // The comparison is exact, so a changed PNG fails here until its packed copy is made
        // again.
        EXPECT_TRUE(samePixels(decoded, artwork::loadImage(asset.name)));
    }
}

TEST(ArtworkAssets, DamagedPackedBytesGiveNoPicture)
{
    const auto bytes = resource("ZephaneKnob_pixels");
    ASSERT_NE(nullptr, bytes.data);
    const std::vector<unsigned char> whole(bytes.data, bytes.data + bytes.size);
    // The undamaged bytes must load first, otherwise the failures below would prove nothing.
    ASSERT_TRUE(artwork::imageFromBytes(whole.data(), whole.size()).isValid());

    // Each copy carries one kind of damage: half the data gone, one byte inverted at unchanged
    // length, a height that disagrees with the data, and a layout number that is not known. All
    // must give a null image, not a partial one.
    auto truncated = whole;
    truncated.resize(whole.size() / 2);
    auto flipped = whole;
    flipped[whole.size() / 2] ^= 0xff;
    auto taller = whole; // says more rows than its frame holds
    taller[12] = static_cast<unsigned char>(taller[12] + 1);
    auto unknownLayout = whole;
    unknownLayout[4] = 7;
    for (const auto* damaged : {&truncated, &flipped, &taller, &unknownLayout})
        EXPECT_FALSE(artwork::imageFromBytes(damaged->data(), damaged->size()).isValid());
}

TEST(ArtworkAssets, UnknownNameGivesNullImageAndNullPieces)
{
    // Starts at a value other than 0 to show that the lookup resets it.
    int size = 123;
    EXPECT_EQ(nullptr, BinaryData::getNamedResource("ZephaneMissing_png", size));
    EXPECT_EQ(0, size);

    // A null image must pass through each preparation step and come out null, so a missing picture
    // needs no check between the steps.
    const auto missing = artwork::loadImage("ZephaneMissing_png");
    EXPECT_FALSE(missing.isValid());
    EXPECT_FALSE(artwork::cropSprite(missing, 1696, 346, 45, 44).isValid());
    EXPECT_FALSE(missing.getClippedImage(artwork::filmFrameArea(7)).isValid());
    EXPECT_FALSE(artwork::makeRedLamp(missing).isValid());
    EXPECT_FALSE(artwork::makeCardFront(missing).isValid());
    EXPECT_FALSE(artwork::makeSunspotMask(missing).isValid());
    auto backdrop = missing;
    artwork::eraseCaptions(backdrop, 0, 6);
    EXPECT_FALSE(backdrop.isValid());
}

TEST(ArtworkAssets, SpriteSheetHoldsRoundReelsAndIsTransparentBetweenPictures)
{
    const auto sheet = artwork::loadImage("IvoryFieldSprites_pixels");
    ASSERT_TRUE(sheet.isValid());
    for (const auto& r : design::reelAreas)
    {
        // Reels turn about their centres, so their corners must be empty and their middle solid.
        const auto reel = artwork::cropSprite(sheet, r.x, r.y, r.w, r.h);
        const int w = reel.getWidth(), h = reel.getHeight();
        EXPECT_EQ(1.0f, alphaAt(reel, w / 2, h / 2));
        // A tenth of the way down the middle is still inside the disc, so the reel has to fill its
        // crop almost to the edge.
        EXPECT_EQ(1.0f, alphaAt(reel, w / 2, h / 10));
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ(0.0f, alphaAt(reel, x, y));
    }
    const auto cap = artwork::cropSprite(sheet, 1696, 346, 45, 44);
    EXPECT_EQ(1.0f, alphaAt(cap, cap.getWidth() / 2, cap.getHeight() / 2));

    // The points lie on a 2048 by 683 grid and are scaled to the 2172 by 724 sheet: 1000, 100
    // becomes pixel 1061, 106.
    const float sx = 2172.0f / 2048.0f, sy = 724.0f / 683.0f;
    for (auto [x, y] : {std::pair{50, 50}, {1000, 100}, {480, 470}, {1800, 600}, {200, 300}})
        EXPECT_EQ(0.0f, alphaAt(sheet, juce::roundToInt((float)x * sx), juce::roundToInt((float)y * sy)))
            << x << ", " << y;
}

TEST(ArtworkAssets, KnobLampsAndFilmFramesAreRoundOnTransparentCells)
{
    const auto knob = artwork::loadImage("ZephaneKnob_pixels");
    EXPECT_EQ(1.0f, alphaAt(knob, 192, 192));
    // 165 pixels above the centre of the 384 pixel picture, so the knob must be solid to at least
    // that radius.
    EXPECT_EQ(1.0f, alphaAt(knob, 192, 192 - 165));
    EXPECT_EQ(0.0f, alphaAt(knob, 10, 10));

    const auto lamps = artwork::loadLamps(true);
    for (const auto* lamp : {&lamps.ledOn, &lamps.ledOff, &lamps.meterLedOnSource, &lamps.meterLedOffSource})
    {
        ASSERT_EQ(192, lamp->getWidth());
        EXPECT_EQ(1.0f, alphaAt(*lamp, 96, 96));
        EXPECT_EQ(0.0f, alphaAt(*lamp, 0, 0));
    }
    // The lit lamp is yellow, so its red copy is clearly red.
    const auto lit = lamps.ledOn.getPixelAt(96, 96), red = lamps.ledHalo.getPixelAt(96, 96);
    EXPECT_GT(lit.getFloatGreen(), 0.8f);
    EXPECT_GT(red.getFloatRed(), 0.8f);
    EXPECT_LT(red.getFloatGreen(), 0.3f);

    const auto solar = artwork::loadSolarImages();
    for (int i = 0; i < artwork::filmFrameCount; ++i)
        for (const auto* set : {&solar.footage, &solar.pale})
        {
            // Both sets are read with the same index, so each needs filmFrameCount frames. The
            // centre of a 192 pixel frame is solid and a point near its corner is empty.
            const auto& frame = (*set)[(size_t)i];
            ASSERT_EQ(192, frame.getWidth()) << i;
            EXPECT_EQ(1.0f, alphaAt(frame, 96, 96)) << i;
            EXPECT_EQ(0.0f, alphaAt(frame, 2, 2)) << i;
        }
    ASSERT_EQ(110, solar.sunspots.getWidth());
    ASSERT_EQ(76, solar.sunspots.getHeight());
    // The mask keeps darkness in its alpha, so the largest alpha marks the darkest spot.
    float darkest = 0.0f;
    for (int y = 0; y < 76; ++y)
        for (int x = 0; x < 110; ++x)
            darkest = std::max(darkest, alphaAt(solar.sunspots, x, y));
    EXPECT_GT(darkest, 0.8f) << "the sunspot region needs dark spots";
}

TEST(ArtworkAssets, CardTrimsToAPokerCardShape)
{
    const auto card = artwork::loadImage("ZephanePokerCard_pixels");
    EXPECT_EQ(0.0f, alphaAt(card, 0, 0));
    const auto front = artwork::makeCardFront();
    // 500 by 700 has the same 5 to 7 proportion as the 1060 by 1484 source.
    ASSERT_EQ(500, front.getWidth());
    ASSERT_EQ(700, front.getHeight());
    // Trimmed to the card, its middle edges are opaque and its rounded corners are not.
    EXPECT_EQ(1.0f, alphaAt(front, 250, 1));
    EXPECT_EQ(1.0f, alphaAt(front, 1, 350));
    // The limit is 0.5 and not 0 because trimming brings the corner pixel close to the card's
    // curve, where it may be partly covered.
    EXPECT_LT(alphaAt(front, 0, 0), 0.5f);
}
