// The preparation steps on small synthetic pictures, where every expected pixel is known.
#include "editor/ImagePreparation.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
// The image starts uninitialised because clear writes every pixel. It replaces rather than blends,
// so a translucent colour is stored with its own alpha.
juce::Image filled(juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    juce::Image image(format, w, h, false);
    image.clear(image.getBounds(), colour);
    return image;
}

// Compares each channel by itself, alpha included, in steps of 1/255; a tolerance of 0 demands
// equality. A failure is reported at these lines, not at the caller's, so the values have to tell
// which check it was.
void expectColour(juce::Colour expected, juce::Colour actual, int tolerance = 1)
{
    EXPECT_NEAR(expected.getRed(), actual.getRed(), tolerance);
    EXPECT_NEAR(expected.getGreen(), actual.getGreen(), tolerance);
    EXPECT_NEAR(expected.getBlue(), actual.getBlue(), tolerance);
    EXPECT_NEAR(expected.getAlpha(), actual.getAlpha(), tolerance);
}
} // namespace

TEST(MakeRedLamp, KeepsBlackAndTurnsYellowRedOnAPrivateCopy)
{
    auto lamp = filled(juce::Image::ARGB, 2, 1, juce::Colours::black);
    lamp.setPixelAt(1, 0, juce::Colour::fromFloatRGBA(1.0f, 1.0f, 0.0f, 1.0f));
    const auto red = artwork::makeRedLamp(lamp);

    expectColour(juce::Colours::black, red.getPixelAt(0, 0), 0);
    expectColour(juce::Colour::fromFloatRGBA(1.0f, 0.27f, 0.18f, 1.0f), red.getPixelAt(1, 0), 0);
    // The input must still be yellow: handles to a juce::Image share pixels, so tinting in place
    // would show here.
    expectColour(juce::Colour::fromFloatRGBA(1.0f, 1.0f, 0.0f, 1.0f), lamp.getPixelAt(1, 0), 0);
}

TEST(MakeRedLamp, KeepsTransparency)
{
    auto lamp = filled(juce::Image::ARGB, 1, 1, juce::Colour::fromFloatRGBA(1.0f, 0.5f, 0.2f, 0.4f));
    const auto red = artwork::makeRedLamp(lamp).getPixelAt(0, 0);
    EXPECT_NEAR(0.4f, red.getFloatAlpha(), 0.01f);
    // 0.125 is 0.5 cubed, which agrees with the test above, where green 1 gives 0.27. A linear
    // tint would give 0.135 and fail. Premultiplied storage at alpha 0.4 has colour steps of about
    // 0.01, hence the loose tolerance.
    EXPECT_NEAR(0.27f * 0.125f, red.getFloatGreen(), 0.03f);
}

// Body caption (i = 0) on a 2048 x 683 picture: design units are pixels, columns 385 to 572 and
// rows 198 to 236. Its left neighbour column is black, its right neighbour white, inside grey.
class EraseCaptions : public ::testing::Test
{
protected:
    // The black and white columns stand directly outside the caption, at 384 and 573, so a blend
    // that sampled any other column would come out grey. The red pixel inside stands for something
    // to be erased.
    void SetUp() override
    {
        source = filled(juce::Image::RGB, 2048, 683, juce::Colour(0xff808080));
        for (int y = 0; y < 683; ++y)
        {
            source.setPixelAt(384, y, juce::Colours::black);
            source.setPixelAt(573, y, juce::Colours::white);
        }
        source.setPixelAt(400, 220, juce::Colours::red);
    }

    juce::Image source;
};

TEST_F(EraseCaptions, BorderKeepsItsColourAndInteriorTakesTheRowBlend)
{
    auto backdrop = source;
    artwork::eraseCaptions(backdrop, 0, 0);

    // One point on each of the four edges: at distance 0 the blend has no weight yet.
    for (auto [x, y] : {std::pair{385, 220}, {572, 220}, {450, 198}, {450, 236}})
        expectColour(juce::Colour(0xff808080), backdrop.getPixelAt(x, y));

    // Five or more pixels from every edge: the blend of black and white by k / 188.
    for (int x : {390, 400, 479, 567})
    {
        // The weight is counted from column 385 and reaches 1 at the white column: x = 479 gives
        // 94 / 188 = 0.5, a middle grey.
        const auto blend =
            juce::Colours::black.interpolatedWith(juce::Colours::white, (float)(x - 385) / 188.0f);
        expectColour(blend, backdrop.getPixelAt(x, 210));
    }
    // Two pixels from the top: 2 / 5 of the way to the blend.
    const auto blend = juce::Colours::black.interpolatedWith(juce::Colours::white, 65.0f / 188.0f);
    // The blend here is about 88, so the grey 128 moves 0.4 of the way to it and ends at 112.
    expectColour(juce::Colour(0xff808080).interpolatedWith(blend, 0.4f), backdrop.getPixelAt(450, 200));

    // Beyond the white column, outside the caption, nothing may change.
    expectColour(juce::Colour(0xff808080), backdrop.getPixelAt(600, 220));
}

TEST_F(EraseCaptions, WorksOnACopyAndOnlyOnTheChosenRegions)
{
    // Both handles share one set of pixels at this point, so eraseCaptions has to detach backdrop
    // before it writes; the checks on source depend on that.
    auto backdrop = source;
    // Regions 1 to 6 leave the Body caption alone, so its red pixel must survive until region 0 is
    // asked for.
    artwork::eraseCaptions(backdrop, 1, 6);
    expectColour(juce::Colours::red, source.getPixelAt(400, 220), 0);
    expectColour(juce::Colours::red, backdrop.getPixelAt(400, 220), 0);

    artwork::eraseCaptions(backdrop, 0, 0);
    // The pixel lies 15 columns and 16 rows or more inside, where the blend has full weight: 15 /
    // 188 gives a dark grey of about 20.
    EXPECT_NE(juce::Colours::red, backdrop.getPixelAt(400, 220));
    expectColour(juce::Colours::red, source.getPixelAt(400, 220), 0);
}

TEST(SectionPlate, IsTheScaledPlateRoundedOutwards)
{
    // On the shipped size the Body plate (365, 195, 229, 364) covers 387.10..629.96 x 206.71..592.56.
    auto backdrop = filled(juce::Image::RGB, 2172, 724, juce::Colours::grey);
    const auto plate = artwork::cutSectionPlate(backdrop, 0);
    // Left and top round down, right and bottom round up. Scaling the size alone would give 385.85
    // rows, so 386 instead of 387.
    EXPECT_EQ(630 - 387, plate.getWidth());
    EXPECT_EQ(593 - 206, plate.getHeight());
    EXPECT_NE(backdrop.getPixelData(), plate.getPixelData());
}

TEST(CropSprite, ScalesTheDesignRectangleByTheSheetSize)
{
    // Each pixel encodes its own position, so a piece's first pixel tells where it was cut.
    juce::Image sheet(juce::Image::ARGB, 2172, 724, false);
    {
        juce::Image::BitmapData pixels(sheet, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 724; ++y)
            for (int x = 0; x < 2172; ++x)
                pixels.setPixelColour(x, y,
                                      juce::Colour((juce::uint8)(x & 0xff), (juce::uint8)(x >> 8),
                                                   (juce::uint8)(y & 0xff), (juce::uint8)255));
    }
    struct Case
    {
        int x, y, w, h, px, py, pw, ph;
    };
    // Position and size are each rounded to the nearest pixel on their own. In the first case the
    // width 45 becomes 47.72, so 48; rounding both edges instead (1799 and 1846) would give 47.
    for (const auto& c :
         {Case{1696, 346, 45, 44, 1799, 367, 48, 47}, Case{617, 249, 126, 125, 654, 264, 134, 133},
          Case{0, 0, 2048, 683, 0, 0, 2172, 724}})
    {
        const auto piece = artwork::cropSprite(sheet, c.x, c.y, c.w, c.h);
        EXPECT_EQ(c.pw, piece.getWidth());
        EXPECT_EQ(c.ph, piece.getHeight());
        const auto first = piece.getPixelAt(0, 0);
        // x = 1799 is stored as red 7 and green 7, since 7 + 256 * 7 = 1799. Rows are compared by
        // their low byte only: 367 reads as 111.
        EXPECT_EQ(c.px, first.getRed() + 256 * first.getGreen());
        EXPECT_EQ(c.py & 0xff, first.getBlue());
    }
}

TEST(FilmFrames, AreNumberedRowByRow)
{
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 192, 192), artwork::filmFrameArea(0));
    // Six frames of 192 pixels make a row: 7 = 6 + 1 is column 1 of row 1, and 35 = 5 * 6 + 5 is
    // column 5 of row 5.
    EXPECT_EQ(juce::Rectangle<int>(192, 192, 192, 192), artwork::filmFrameArea(7));
    EXPECT_EQ(juce::Rectangle<int>(960, 960, 192, 192), artwork::filmFrameArea(35));
}

TEST(SunspotMask, FadesAtTheBorderAndCapsItsAlpha)
{
    // Green 0 everywhere inside the region: full darkness, so only the border fade shapes it.
    auto picture = filled(juce::Image::RGB, 768, 768, juce::Colours::white);
    // The surroundings stay white, so a mask cut from the wrong place would pick up pixels without
    // darkness.
    picture.clear({272, 442, 110, 76}, juce::Colour(0xff800000));
    picture.setPixelAt(272 + 50, 442 + 30, juce::Colour(0xffff9e40)); // green 0.62: no spot
    const auto mask = artwork::makeSunspotMask(picture);
    ASSERT_EQ(110, mask.getWidth());
    ASSERT_EQ(76, mask.getHeight());

    struct Case
    {
        int x, y;
        float alpha;
    };
    // The expected fade is 0.17 per pixel from the nearest border, up to 1, times the cap 0.89: 3
    // pixels in give 0.51, 2 give 0.34, and 6 give 1.02, which counts as 1. The last case is the
    // light pixel, clear although it is far from every border.
    for (const auto& c :
         {Case{0, 30, 0.0f}, Case{109, 30, 0.0f}, Case{50, 75, 0.0f}, Case{3, 30, 0.89f * 0.51f},
          Case{50, 2, 0.89f * 0.34f}, Case{6, 30, 0.89f}, Case{55, 38, 0.89f}, Case{50, 30, 0.0f}})
        EXPECT_NEAR(c.alpha, mask.getPixelAt(c.x, c.y).getFloatAlpha(), 0.006f) << c.x << ", " << c.y;

    const auto ink = mask.getPixelAt(55, 38);
    // Takes the mask's own alpha, so only the ink colour is compared; the loop above has already
    // checked the alpha.
    expectColour(juce::Colour(0xff200806).withAlpha(ink.getAlpha()), ink, 2);
}

TEST(MakeCardFront, TrimsToAlphaAbove170AndScalesTo500By700)
{
    // A 50 x 70 opaque card with a faint shadow (alpha 170) that must not count.
    juce::Image card(juce::Image::ARGB, 100, 140, true);
    // The shadow has to come first, because clear replaces what is there and would otherwise wipe
    // out the card. The card's green is below the 0.52 where warming starts, so its colour can be
    // compared unchanged.
    card.clear({8, 18, 60, 80}, juce::Colour(0xaa000000));
    card.clear({10, 20, 50, 70}, juce::Colour(0xff203040));
    card.setPixelAt(0, 0, juce::Colour(0xab203040));

    // One pixel of alpha 171 at (0, 0) widens the bounds to (0, 0)..(59, 89): the empty corner
    // and the shadow are then part of the picture.
    const auto front = artwork::makeCardFront(card);
    ASSERT_EQ(500, front.getWidth());
    ASSERT_EQ(700, front.getHeight());
    // With bounds of 60 x 90, this point maps back to about (7, 13), just outside the shadow that
    // starts at (8, 18). The margin of 10 leaves room for resampling.
    EXPECT_LT(front.getPixelAt(60, 100).getAlpha(), 10);
    expectColour(juce::Colour(0xff203040), front.getPixelAt(499, 699), 2);

    // Without that pixel the bounds shrink to the 50 x 70 card, scaled by 10 both ways, so even
    // the corners must show the card's colour.
    card.setPixelAt(0, 0, juce::Colours::transparentBlack);
    const auto trimmed = artwork::makeCardFront(card);
    for (auto [x, y] : {std::pair{0, 0}, {499, 699}, {250, 350}})
        expectColour(juce::Colour(0xff203040), trimmed.getPixelAt(x, y), 2);
}

TEST(MakeCardFront, WarmsLightPartsOnly)
{
    // Green 0.9: t = 0.798; a dark ink (green 0.25) is untouched.
    const auto light = artwork::makeCardFront(
        filled(juce::Image::ARGB, 10, 14, juce::Colour::fromFloatRGBA(0.9f, 0.9f, 0.9f, 1.0f)));
    // Red 0.6 lies above the 0.52 threshold but green does not, so an unchanged result shows that
    // green decides.
    const auto dark = artwork::makeCardFront(
        filled(juce::Image::ARGB, 10, 14, juce::Colour::fromFloatRGBA(0.6f, 0.25f, 0.3f, 1.0f)));
    const float t = (0.9f - 0.52f) * 2.1f;
    // Green drops from 0.9 to about 0.881 and blue to about 0.832, while red stays: 230, 225, 212
    // in bytes.
    expectColour(juce::Colour::fromFloatRGBA(0.9f, 0.9f * (1 - 0.026f * t), 0.9f * (1 - 0.095f * t), 1.0f),
                 light.getPixelAt(250, 350));
    expectColour(juce::Colour::fromFloatRGBA(0.6f, 0.25f, 0.3f, 1.0f), dark.getPixelAt(250, 350));
}

TEST(MakeCardFront, FullyTransparentPictureIsUsedUntrimmed)
{
    juce::Image card(juce::Image::ARGB, 50, 70, true);
    // Alpha 128 is too faint to count towards the bounds, so there is nothing to trim to and the
    // whole 50 x 70 picture is scaled by 10. This pixel then covers 250 to 259 by 350 to 359, and
    // (255, 355) is its middle.
    card.setPixelAt(25, 35, juce::Colour(0x80ffffff));
    const auto front = artwork::makeCardFront(card);
    EXPECT_EQ(500, front.getWidth());
    EXPECT_EQ(700, front.getHeight());
    EXPECT_EQ(0, front.getPixelAt(0, 0).getAlpha());
    EXPECT_GT(front.getPixelAt(255, 355).getAlpha(), 0);
}

TEST(MakeCardFront, NeverChangesTheSourceEvenWithoutRescaling)
{
    // The card already has the final size, and JUCE's rescaled returns the same shared image in
    // that case. Warming must therefore work on a real copy.
    auto card = filled(juce::Image::ARGB, 500, 700, juce::Colours::white);
    const auto front = artwork::makeCardFront(card);
    EXPECT_NE(card.getPixelData(), front.getPixelData());
    expectColour(juce::Colours::white, card.getPixelAt(10, 10), 0);
    // Shows that the front really was warmed: white's blue falls by about 9.5 percent, to roughly
    // 231.
    EXPECT_LT(front.getPixelAt(10, 10).getBlue(), 240);
}

TEST(CardBack, Is256By358WithItsLayers)
{
    const auto back = artwork::drawCardBack();
    // The sample points below are fixed positions in this size, so a wrong size ends the test
    // here.
    ASSERT_EQ(256, back.getWidth());
    ASSERT_EQ(358, back.getHeight());
    EXPECT_EQ(0, back.getPixelAt(1, 1).getAlpha());
    expectColour(juce::Colour(0xfff6e8ca), back.getPixelAt(128, 10));
    expectColour(juce::Colour(0xff55191a), back.getPixelAt(22, 179));
    expectColour(juce::Colour(0xff3a1011), back.getPixelAt(128, 135));
}

TEST(LogoMark, FillsCrescentAndBarWithinItsHeight)
{
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        // Width is ignored: the mark is sized by the height alone.
        artwork::drawLogoMark(g, {10.0f, 10.0f, 500.0f, 80.0f}, juce::Colours::red);
    }
    // e = 40, cx = 50, cy = 50: crescent body left of the centre, bar right of it, hole between.
    EXPECT_EQ(255, image.getPixelAt(20, 50).getAlpha());
    EXPECT_EQ(255, image.getPixelAt(73, 50).getAlpha());
    EXPECT_EQ(0, image.getPixelAt(45, 50).getAlpha());
    // These last two points lie just past the mark's square, which ends at 90 both ways.
    EXPECT_EQ(0, image.getPixelAt(95, 50).getAlpha());
    EXPECT_EQ(0, image.getPixelAt(50, 95).getAlpha());
}

TEST(ImagePreparation, AHalvedPictureIsTheMeanOfEachFourPixels)
{
    // Premultiplied 4 x 2 pixels: each 2 x 2 block becomes its channels' rounded mean; an odd last
    // column is left out.
    const struct
    {
        std::array<juce::uint32, 4> block;
        // The blocks cover equal pixels, a mean of 63.75 that rounds up to 64, channels that
        // differ from one another, and a mean of exactly 0.5 that must become 1, not 0.
        juce::uint32 mean;
    } cases[] = {{{0xff102030u, 0xff102030u, 0xff102030u, 0xff102030u}, 0xff102030u},
                 {{0xff000000u, 0x00000000u, 0x00000000u, 0x00000000u}, 0x40000000u},
                 {{0x80804020u, 0x00000000u, 0x80804020u, 0xffffffffu}, 0x80806050u},
                 {{0x01010101u, 0x01010101u, 0x00000000u, 0x00000000u}, 0x01010101u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.mean);
        // A software image keeps its pixels in plain memory, so they can be written and read as
        // raw 32-bit words, without the rounding of a trip through juce::Colour.
        juce::Image picture(juce::Image::ARGB, 5, 2, true, juce::SoftwareImageType());
        {
            const juce::Image::BitmapData data(picture, juce::Image::BitmapData::writeOnly);
            for (int x = 0; x < 5; ++x)
                for (int y = 0; y < 2; ++y)
                {
                    auto* p = reinterpret_cast<juce::uint32*>(data.getPixelPointer(x, y));
                    *p = x < 4 ? c.block[(size_t)((x % 2) + 2 * y)] : 0xffffffffu;
                }
        }
        const auto half = artwork::halved(picture);
        // Must hold before the raw reads below, since a smaller result would put pixel (1, 0)
        // outside the data.
        ASSERT_EQ(half.getBounds(), juce::Rectangle<int>(2, 1));
        const juce::Image::BitmapData data(half, juce::Image::BitmapData::readOnly);
        EXPECT_EQ(*reinterpret_cast<const juce::uint32*>(data.getPixelPointer(0, 0)), c.mean);
        EXPECT_EQ(*reinterpret_cast<const juce::uint32*>(data.getPixelPointer(1, 0)), c.mean);
    }
}
