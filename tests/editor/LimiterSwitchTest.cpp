// The limiter's on/off switch: well, face, lamp and word, warming up as the limiter turns on.
#include "EditorFixture.h"
#include "editor/ControlGeometry.h"
#include "editor/PanelFont.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Access = EditorTestAccess;

TEST(ControlGeometry, SwitchFaceSinksWhileHeldAndAfterAClick)
{
    // The expected columns follow from one press amount, the larger of pressLevel and 0.45 while
    // down. The face is inset by 1.5 + 0.5 * press and dropped by 1.2 * press, so a held button
    // gives 1.5 + 0.225 = 1.725 and 1.2 * 0.45 = 0.54.
    struct Case
    {
        bool down;
        float pressLevel;
        float press, inset, drop;
    } const cases[] = {
        {false, 0.0f, 0.0f, 1.5f, 0.0f},
        {true, 0.0f, 0.45f, 1.725f, 0.54f},  // held down
        {false, 1.0f, 1.0f, 2.0f, 1.2f},     // just clicked, mouse already up
        {true, 1.0f, 1.0f, 2.0f, 1.2f},
        {true, 0.3f, 0.45f, 1.725f, 0.54f},  // a fading flash never lifts a held face
        {false, 0.3f, 0.3f, 1.65f, 0.36f},
    };
    for (const auto& c : cases)
    {
        const auto s = controls::switchGeometry(60.0f, 20.0f, c.down, c.pressLevel);
        EXPECT_EQ(s.well, juce::Rectangle<float>(0.7f, 0.7f, 58.6f, 18.6f));
        EXPECT_NEAR(s.corner, 18.6f * 0.21f, 1e-5f);
        EXPECT_NEAR(s.press, c.press, 1e-6f);
        EXPECT_NEAR(s.face.getX(), 0.7f + c.inset, 1e-5f) << c.down << " " << c.pressLevel;
        EXPECT_NEAR(s.face.getY(), 0.7f + c.inset + c.drop, 1e-5f) << c.down << " " << c.pressLevel;
        EXPECT_NEAR(s.face.getWidth(), 58.6f - 2.0f * c.inset, 1e-5f);
        EXPECT_NEAR(s.face.getHeight(), 18.6f - 2.0f * c.inset, 1e-5f);
    }

    const auto s = controls::switchGeometry(60.0f, 20.0f, false, 0.0f); // face (2.2, 2.2, 55.6, 15.6)
    // The rim lies 0.35 inside the face on each side: 2.2 + 0.35 = 2.55 and 55.6 - 0.7 = 54.9.
    EXPECT_NEAR(s.rim.getX(), 2.55f, 1e-5f);
    EXPECT_NEAR(s.rim.getWidth(), 54.9f, 1e-5f);
    EXPECT_NEAR(s.lamp.x, 2.2f + 55.6f * 0.17f, 1e-4f);
    EXPECT_NEAR(s.lamp.y, 10.0f, 1e-5f);
    // The text area starts just right of the lamp's centre and takes the remaining 82 % of the
    // width, so it ends at the face's right edge, 57.8.
    EXPECT_NEAR(s.text.getX(), 2.2f + 55.6f * 0.18f, 1e-4f);
    EXPECT_NEAR(s.text.getWidth(), 55.6f * 0.82f, 1e-4f);
    EXPECT_EQ(s.text.getHeight(), 15.6f);

    for (const auto size : {juce::Point<float>{1.0f, 1.0f}, {0.0f, 0.0f}})
    {
        const auto tiny = controls::switchGeometry(size.x, size.y, true, 1.0f);
        // The 0.7 margin on both sides would leave a 1 by 1 button with a width of -0.4, so sizes
        // have to stop at zero. isEmpty() is also true for negative sizes, hence the exact
        // comparison.
        for (const auto& r : {tiny.well, tiny.face, tiny.rim, tiny.text})
            EXPECT_TRUE(r.getWidth() == 0.0f && r.getHeight() == 0.0f) << r.toString();
    }
}

// The switch painted on its own, large enough that the face, the lamp and the word have whole pixels.
struct LimiterSwitchPainting : testing::Test
{
    EditorUnderTest t{fullChainVariant};
    // A reference into the editor that t owns, so t has to be declared first.
    ZephaneEditor::LimiterSwitch& button = Access::limiterSwitch(*t.editor);
    controls::SwitchGeometry s;

    LimiterSwitchPainting()
    {
        button.setSize(90, 40);
        s = controls::switchGeometry(90.0f, 40.0f, false, 0.0f);
    }

    juce::Image paint(bool on, bool highlighted = false)
    {
        // The toggle state and the warm-up level are set together, so the picture is a settled one
        // without any tick, and no listener is notified. The press level is zeroed to match the
        // resting geometry in s.
        button.setToggleState(on, juce::dontSendNotification);
        button.onLevel = on ? 1.0f : 0.0f;
        button.pressLevel = 0.0f;
        juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g(image);
        button.paintButton(g, highlighted, false);
        return image;
    }

    // The face's vertical gradient at the centre of pixel row y.
    juce::Colour face(juce::Colour top, int y) const
    {
        return top.interpolatedWith(juce::Colour(0xff25211e), ((float)y + 0.5f - s.face.getY()) / s.face.getHeight());
    }

    // The pixels of the word: those of (nearly) the text colour inside the text rectangle.
    juce::Range<int> wordExtent(const juce::Image& image, juce::Colour text) const
    {
        juce::Range<int> extent;
        bool found = false;
        for (int y = (int)s.text.getY(); y < (int)s.text.getBottom(); ++y)
            for (int x = (int)s.text.getX(); x < (int)s.text.getRight(); ++x)
                if (colourDistance(image.getPixelAt(x, y), text) <= 2)
                {
                    // A default Range is empty at 0, and a union with it would stretch the word
                    // back to x = 0, so the first match replaces it.
                    extent = found ? extent.getUnionWith(juce::Range<int>(x, x + 1)) : juce::Range<int>(x, x + 1);
                    found = true;
                }
        return extent;
    }
};

TEST_F(LimiterSwitchPainting, OffAndOnColoursAndWords)
{
    struct Case
    {
        bool on;
        juce::Colour faceTop, dot, text;
        const char* word;
    } const cases[] = {{false, juce::Colour(0xff544a3f), juce::Colour(0xff645342), juce::Colour(0xffc8beb1), "OFF"},
                       {true, juce::Colour(0xff98704a), juce::Colour(0xffffd484), juce::Colour(0xffffe0a4), "ON"}};
    // Three rows into the face is above the centred word, so only the gradient shows there.
    const int faceX = (int)s.face.getCentreX(), faceY = (int)s.face.getY() + 3;
    // 2.6 pixels right of the lamp's centre is outside the dot: the bare face shows there while
    // off, and the halo brightens it while on.
    const int haloX = (int)std::floor(s.lamp.x + 2.6f), lampY = (int)std::floor(s.lamp.y);

    for (const auto& c : cases)
    {
        const auto image = paint(c.on);
        EXPECT_LE(colourDistance(image.getPixelAt(faceX, faceY), face(c.faceTop, faceY)), 2) << c.word;
        EXPECT_LE(colourDistance(image.getPixelAt((int)std::floor(s.lamp.x), lampY), c.dot), 2) << c.word;

        const auto halo = image.getPixelAt(haloX, lampY), bare = face(c.faceTop, lampY);
        if (c.on)
        {
            EXPECT_GT(halo.getGreen(), bare.getGreen() + 15) << "the lit lamp's halo";
        }
        else
        {
            EXPECT_LE(colourDistance(halo, bare), 2) << "no halo while off";
        }

        // The word, in its colour, as wide as the bold font sets it and centred in the text area.
        const auto word = wordExtent(image, c.text);
        const float width = arialFont(s.face.getHeight() * 0.66f).getStringWidthFloat(c.word);
        // Antialiased edge pixels miss the text colour and are not counted, so the measured word
        // may be a little narrower than the font's own width.
        EXPECT_NEAR((float)word.getLength(), width, 5.0f) << c.word;
        EXPECT_NEAR((float)(word.getStart() + word.getEnd()) / 2.0f, s.text.getCentreX(), 3.0f) << c.word;
    }
}

TEST_F(LimiterSwitchPainting, HoverThickensTheRim)
{
    // The rim's top edge crosses this pixel row; a thicker line covers more of it.
    const int x = (int)s.face.getCentreX(), y = (int)std::floor(s.rim.getY());
    const auto thin = paint(false).getPixelAt(x, y), thick = paint(false, true).getPixelAt(x, y);
    const auto rim = juce::Colour(0xff817266);
    // How much of the row each line covers is left open; only their order is checked, a colour
    // nearer to the rim's meaning more cover.
    EXPECT_LT(colourDistance(thick, rim), colourDistance(thin, rim));
}

TEST(LimiterSwitch, TinyButtonsPaintWithoutError)
{
    EditorUnderTest t(fullChainVariant);
    auto& button = Access::limiterSwitch(*t.editor);
    for (const auto size : {juce::Point<int>{1, 1}, {0, 0}, {2, 1}})
        for (const bool down : {false, true})
        {
            button.setSize(size.x, size.y);
            button.pressLevel = 1.0f;
            button.onLevel = 0.5f;
            // The picture stays 2 by 2 for each button size, because a juce::Image may not have a
            // size of zero.
            juce::Image image(juce::Image::ARGB, 2, 2, true);
            juce::Graphics g(image);
            // Capturing starts only now, so that just the assertions raised by painting count.
            LogCapture log;
            button.paintButton(g, true, down);
            EXPECT_FALSE(log.sawAssertion()) << log.text();
        }
}
} // namespace
