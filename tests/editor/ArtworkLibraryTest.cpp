// The process's shared pictures: made once whatever asks for them, the same pixels each window
// would have prepared for itself, and safe to drop while its helper is still at work.
#include "editor/ArtworkLibrary.h"
#include "editor/DesignLayout.h"
#include "editor/ImagePreparation.h"
#include "processor/SectionTable.h"
#include "PictureComparison.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
TEST(ArtworkLibrary, EveryWindowGetsWhatItDrawsAndTheSameAsItWouldHaveMade)
{
    auto library = ArtworkLibrary::shared();
    const auto decoded = artwork::loadImage("IvoryFieldBackdrop_pixels");

    for (int variant = fullChainVariant; variant < numSections; ++variant)
    {
        SCOPED_TRACE(variant);
        const auto p = library->take(variant);
        EXPECT_TRUE(p.spriteSheet.isValid());
        EXPECT_TRUE(p.knob.isValid());
        const bool full = isFullChain(variant);
        EXPECT_EQ(p.backdrop.isValid(), full);
        EXPECT_EQ(p.cardFront.isValid(), full);
        EXPECT_EQ(p.cardBack.isValid(), full);
        EXPECT_EQ(p.sectionPlate.isValid(), !full);
        EXPECT_EQ(p.lamps.ledOn.isValid(), full || variant == tapeSection);
        EXPECT_EQ(p.lamps.ledHalo.isValid(), full || variant == tapeSection);
        EXPECT_EQ(p.footage[35].isValid(), full || variant == sheenSection);
        EXPECT_EQ(p.halfPale[35].getWidth(), full || variant == sheenSection ? artwork::filmFrameSize / 2 : 0);
        EXPECT_EQ(p.sunspots.isValid(), full || variant == sheenSection);

        auto erased = decoded;
        if (full)
        {
            artwork::eraseCaptions(erased, 0, design::eraseRegionCount - 1);
            EXPECT_TRUE(samePixels(p.backdrop, erased));
        }
        else
        {
            artwork::eraseCaptions(erased, variant, variant);
            EXPECT_TRUE(samePixels(p.sectionPlate, artwork::cutSectionPlate(erased, variant)));
        }
        library->windowClosed();
    }
}

TEST(ArtworkLibrary, EachPictureIsDecodedOnceWhoeverAsksFirst)
{
    auto library = ArtworkLibrary::shared();
    // A prefetch under way and two windows opening on two threads at once.
    library->prefetch(fullChainVariant, 0.0);
    ArtworkLibrary::Pictures other;
    std::thread second([&] { other = library->take(fullChainVariant); });
    const auto first = library->take(fullChainVariant);
    second.join();

    EXPECT_EQ(first.backdrop.getPixelData(), other.backdrop.getPixelData());
    EXPECT_EQ(first.spriteSheet.getPixelData(), other.spriteSheet.getPixelData());
    EXPECT_EQ(first.cardFront.getPixelData(), other.cardFront.getPixelData());
    EXPECT_EQ(first.lamps.ledHalo.getPixelData(), other.lamps.ledHalo.getPixelData());
    EXPECT_EQ(first.footage[7].getPixelData(), other.footage[7].getPixelData());
    EXPECT_EQ(first.sunspots.getPixelData(), other.sunspots.getPixelData());
    library->windowClosed();
    library->windowClosed();

    // A later window of another product shares what the two products have in common.
    const auto body = library->take(bodySection);
    EXPECT_EQ(body.spriteSheet.getPixelData(), first.spriteSheet.getPixelData());
    EXPECT_EQ(body.knob.getPixelData(), first.knob.getPixelData());
    library->windowClosed();
}

TEST(ArtworkLibrary, ALibraryLetGoOfWhileItsHelperWorksOrWaitsGoesQuietly)
{
    for (const double delayMs : {0.0, 250.0})
    {
        SCOPED_TRACE(delayMs);
        auto library = std::make_shared<ArtworkLibrary>();
        const auto helpers = library->runningHelpers();
        library->prefetch(fullChainVariant, delayMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(helpers->load(), 1) << "decoding, or waiting out the delay";
        library.reset(); // joins the helper: this returns, and nothing runs on afterwards
        EXPECT_EQ(helpers->load(), 0);
    }
}

TEST(ArtworkLibrary, AWindowClosingWhileItsHelperStillWorksLeavesEveryPieceWhole)
{
    auto library = std::make_shared<ArtworkLibrary>();
    // The helper starts on the full chain's pieces; a Body window opens, takes its few and
    // closes again while the helper is still at work; then a full chain window opens.
    library->prefetch(fullChainVariant, 0.0);
    const auto body = library->take(bodySection);
    library->windowClosed();
    const auto full = library->take(fullChainVariant);
    library->windowClosed();

    EXPECT_TRUE(body.sectionPlate.isValid());
    EXPECT_EQ(body.spriteSheet.getPixelData(), full.spriteSheet.getPixelData());
    for (const auto* picture : {&full.backdrop, &full.cardFront, &full.cardBack, &full.sunspots, &full.knob})
        EXPECT_TRUE(picture->isValid());
    for (const auto& frame : full.pale)
        EXPECT_TRUE(frame.isValid());
    library.reset(); // the helper, waiting to let go, is joined
}

TEST(ArtworkLibrary, ASizedPictureIsMadeOncePerSizeAndScale)
{
    ArtworkLibrary library;
    int made = 0;
    const auto make = [&made] {
        ++made;
        return juce::Image(juce::Image::RGB, 4, 4, true);
    };
    const auto a = library.sized(0, {330, 440}, 1.0f, make);
    EXPECT_EQ(library.sized(0, {330, 440}, 1.0f, make).getPixelData(), a.getPixelData());
    EXPECT_EQ(made, 1);
    library.sized(0, {330, 440}, 2.0f, make);
    library.sized(1, {330, 440}, 1.0f, make);
    library.sized(0, {400, 533}, 1.0f, make);
    EXPECT_EQ(made, 4);
}
} // namespace
