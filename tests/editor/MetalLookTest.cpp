// Knobs, faders and embossed value labels: where their parts go and the colours they show.
#include "EditorFixture.h"
#include "editor/ControlGeometry.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Access = EditorTestAccess;

TEST(ControlGeometry, KnobShrinksAndSinksWhenPressed)
{
    const juce::Rectangle<float> area(10.0f, 20.0f, 100.0f, 80.0f);
    expectNearRect(controls::pressedKnob(area, 0.0f), area, "unpressed");
    // 3.3 % of the width off each side, and down by 3.3 % of the width plus 3.8 % of the height.
    const auto pressed = controls::pressedKnob(area, 1.0f);
    // The 3.3 of the width in the drop is the inset itself: the top goes from 20 to 20 + 3.3 +
    // 3.04 = 26.34, while the knob's centre sinks by 3.04 only, from 60 to 63.04.
    expectNearRect(pressed, {13.3f, 26.34f, 93.4f, 73.4f}, "pressed");
    // The shadow is wider than the knob by 7.5 % of the knob's width on each side, 93.4 * 1.15 =
    // 107.41, and grows by the same amount in height. Pressing brings it closer: it is shifted
    // down by 4 % of the width instead of the 7.5 % at rest, where its top therefore coincides
    // with the knob's.
    expectNearRect(controls::knobShadow(pressed, 1.0f), {6.295f, 23.071f, 107.41f, 87.41f}, "pressed shadow");
    expectNearRect(controls::knobShadow(area, 0.0f), {2.5f, 20.0f, 115.0f, 95.0f}, "resting shadow");
    EXPECT_NEAR(controls::knobShadowAlpha(0.0f), 0.66f, 1e-6f);
    EXPECT_NEAR(controls::knobShadowAlpha(1.0f), 0.44f, 1e-6f);
    // The picture reaches past the knob by 4.9 % of its width on every side, here 4.9 pixels: 10 -
    // 4.9 = 5.1 and 100 + 9.8 = 109.8.
    expectNearRect(controls::knobPicture(area), {5.1f, 15.1f, 109.8f, 89.8f}, "picture");

    // A knob area of no size collapses everything onto one point.
    const juce::Rectangle<float> none(30.0f, 40.0f, 0.0f, 0.0f);
    expectNearRect(controls::pressedKnob(none, 1.0f), none, "empty pressed");
    EXPECT_EQ(controls::onKnob(none, 1.0f, 0.48f), juce::Point<float>(30.0f, 40.0f));
}

TEST(ControlGeometry, PointerSpansTheRotaryAnglesAndTheKnurlLightStaysPut)
{
    EXPECT_EQ(controls::pointerAngle(-2.4f, 2.4f, 0.0f), -2.4f);
    EXPECT_EQ(controls::pointerAngle(-2.4f, 2.4f, 1.0f), 2.4f);
    // The angle is linear in the proportion: -2.4 + 0.25 * 4.8 = -1.2.
    EXPECT_NEAR(controls::pointerAngle(-2.4f, 2.4f, 0.25f), -1.2f, 1e-6f);

    // Angles run clockwise from 12 o'clock; radii are fractions of the knob's width.
    const juce::Rectangle<float> knob(0.0f, 0.0f, 100.0f, 60.0f);
    // The area is deliberately not square. The radius is taken from the width in both directions,
    // so 0.18 means 18 pixels up from the centre (50, 30), to y = 12, and not 0.18 of the height.
    const auto up = controls::onKnob(knob, 0.0f, 0.18f);
    EXPECT_NEAR(up.x, 50.0f, 1e-4f);
    EXPECT_NEAR(up.y, 12.0f, 1e-4f);
    const auto right = controls::onKnob(knob, juce::MathConstants<float>::halfPi, 0.345f);
    EXPECT_NEAR(right.x, 84.5f, 1e-4f);
    EXPECT_NEAR(right.y, 30.0f, 1e-4f);

    // The light is strongest at 5.64 radians and weakest half a turn away. The loop below steps
    // off that angle to both sides to show that it is the peak.
    EXPECT_NEAR(controls::knurlAlpha(5.64f), 0.83f * 0.53f, 1e-6f);
    EXPECT_NEAR(controls::knurlAlpha(5.64f - juce::MathConstants<float>::pi), 0.21f * 0.53f, 1e-6f);
    for (const float off : {0.1f, -0.1f, 1.0f, 3.0f})
        EXPECT_LT(controls::knurlAlpha(5.64f + off), controls::knurlAlpha(5.64f)) << off;
}

TEST(ControlGeometry, FaderSlotScaleAndCap)
{
    const auto f = controls::faderGeometry({10, 20, 40, 120}, 50.0f);
    // The track is 40 wide, and the parts across it are fractions of that width: the centre line
    // is at 10 + 0.46 * 40 = 28.4. Lengthwise the scale keeps 3 pixels free at each end, so it
    // runs from 23 to 137, and the slot is drawn half a pixel larger all round.
    EXPECT_NEAR(f.centreX, 28.4f, 1e-4f);
    expectNearRect(f.slot, {23.9f, 22.5f, 9.0f, 115.0f}, "slot");
    expectNearRect(f.glow, {27.6f, 50.0f, 1.6f, 87.0f}, "glow from the cap to the slot's bottom");
    // Both cap sizes follow the width.
    expectNearRect(f.cap, {18.4f, 42.2f, 20.0f, 15.6f}, "cap");
    // The shadow is the cap grown by 4 % of the width on each side, 1.6, and moved down by 6 %,
    // 2.4: 42.2 - 1.6 + 2.4 = 43.
    expectNearRect(f.capShadow, {16.8f, 43.0f, 23.2f, 18.8f}, "cap shadow");
    EXPECT_NEAR(f.tickLeft, 36.0f, 1e-4f);
    EXPECT_NEAR(f.tickRight, 40.8f, 1e-4f);
    EXPECT_EQ(f.tickY.front(), 23);
    // Ten ticks share the 114 pixels in nine steps of 12.67, each rounded to a whole row: 23 +
    // 12.67 = 35.67 gives 36.
    EXPECT_EQ(f.tickY[1], 36);
    EXPECT_EQ(f.tickY.back(), 137);

    // From a cap at 150 to the slot's bottom at 137 the glow would be -13 high; it has to stop at
    // zero.
    EXPECT_EQ(controls::faderGeometry({10, 20, 40, 120}, 150.0f).glow.getHeight(), 0.0f) << "cap below the slot";

    // The two margins of 3 use up the whole height, which leaves a scale of length 0. The slot
    // keeps the half pixel at each end and so is 1 high.
    const auto flat = controls::faderGeometry({10, 20, 40, 6}, 23.0f);
    for (int y : flat.tickY)
        EXPECT_EQ(y, 23) << "a fader 6 high has all ten ticks on y + 3";
    EXPECT_EQ(flat.slot.getHeight(), 1.0f);

    const auto none = controls::faderGeometry({0, 0, 0, 0}, 0.0f);
    EXPECT_TRUE(none.slot.isEmpty());
    EXPECT_TRUE(none.cap.isEmpty());
}

// A section dial painted on its own, with its knob picture and value text.
struct MetalLookKnob : testing::Test
{
    EditorUnderTest t{fullChainVariant};
    ZephaneEditor::Dial& dial = Access::dial(*t.editor, dialOfSection(0));
    // A copy of the area as laid out, so the expected points stay where they are whatever a test
    // does to the dial afterwards. It needs dial, and dial needs t, so the order of the members
    // matters.
    juce::Rectangle<float> knob = dial.knobArea;

    juce::Colour at(const juce::Image& image, juce::Point<float> p)
    {
        return image.getPixelAt((int)std::floor(p.x), (int)std::floor(p.y));
    }
};

TEST_F(MetalLookKnob, PointerFollowsTheShownProportionAndGreysWhenBypassed)
{
    ASSERT_GT(knob.getWidth(), 40.0f);
    dial.knobImage = {}; // only the vector parts: the pointer against the transparent background
    // The slider's own value stays in the middle while shownProportion goes to the ends. A pointer
    // drawn from the value would appear at neither end and fail the checks below.
    dial.setValue(dial.proportionOfLengthToValue(0.5), juce::dontSendNotification);
    const auto rotary = dial.getRotaryParameters();
    // The expected stroke colour: bypassing turns only the inner colour grey, by 1 - e, and the
    // blend towards the outer end comes after it, so the outer end keeps its colour at any enable
    // level.
    const auto face = [](float e, float along) {
        return juce::Colour(0xffbfa78e).interpolatedWith(juce::Colour(0xff857e76), 1.0f - e)
            .interpolatedWith(juce::Colour(0xffffecd1), along);
    };

    struct Case
    {
        float proportion, enable;
    } const cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.5f}};
    for (const auto& c : cases)
    {
        dial.shownProportion = c.proportion;
        dial.enableLevel = c.enable;
        const auto image = render(dial);
        const float drawn = c.proportion == 0.0f ? rotary.startAngleRadians : rotary.endAngleRadians;
        const float other = c.proportion == 0.0f ? rotary.endAngleRadians : rotary.startAngleRadians;

        // Along the pointer the face stroke runs from its inner colour at 0.18 to 0xffffecd1 at 0.345.
        // The stroke is under two pixels wide: the best-covered pixel next to each point shows it.
        for (const float radius : {0.2f, 0.2625f, 0.33f})
        {
            // 0.165 is the stroke's length, 0.345 - 0.18, so the three radii sample it at about
            // 0.12, 0.5 and 0.91 of the way.
            const auto expected = face(c.enable, (radius - 0.18f) / 0.165f);
            const auto p = controls::onKnob(knob, drawn, radius);
            int nearest = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    nearest = std::min(nearest, colourDistance(at(image, p.translated((float)dx, (float)dy)), expected));
            EXPECT_LE(nearest, 8) << "proportion " << c.proportion << " enable " << c.enable << " radius " << radius;
        }
        const auto away = at(image, controls::onKnob(knob, other, 0.2625f));
        // Even the greyest stroke colour, 0xff857e76, has a brightness of 133 / 255 = 0.52, so a
        // limit of 0.3 tells a pointer from none.
        EXPECT_LT(away.getBrightness(), 0.3f) << "no pointer at the other end of the travel";
    }
}

TEST_F(MetalLookKnob, ABypassedKnobIsWashedGrey)
{
    // The knob's centre: the picture only, inside the pointer's inner end.
    const auto centre = knob.getCentre();
    dial.enableLevel = 1.0f;
    const auto lit = at(render(dial), centre);
    // The expected grey below is a plain mix of two colours, which matches paint laid over the
    // picture only if the picture is opaque here.
    ASSERT_EQ(lit.getAlpha(), 255) << "the knob picture is opaque at its centre";
    for (const float e : {0.0f, 0.5f})
    {
        dial.enableLevel = e;
        const auto grey = at(render(dial), centre);
        // The wash covers 62 % at full bypass and fades with the enable level: at 0.5 it is 0.5 *
        // 0.62 = 31 %.
        EXPECT_LE(colourDistance(grey, lit.interpolatedWith(juce::Colour(0xff777777), (1.0f - e) * 0.62f)), 2) << e;
    }
}

// A fader painted on its own, its cap where the smoothed value is rather than the slider's value.
struct MetalLookFader : testing::Test
{
    EditorUnderTest t{fullChainVariant};
    ZephaneEditor::Fader& fader = Access::fader(*t.editor, 0);
    ZephaneEditor::MetalLook& look = Access::look(*t.editor);

    controls::FaderGeometry geometry()
    {
        // The track comes from the look's own layout and the cap's position from shownValue, so
        // the expected geometry follows the fader's real size and has to be taken after shownValue
        // is set.
        const auto track = look.getSliderLayout(fader).sliderBounds;
        return controls::faderGeometry(track, (float)fader.getPositionOfValue((double)fader.shownValue));
    }
};

TEST_F(MetalLookFader, GlowLineOnlyWhileTheLimiterIsOnAndTheCapWashedWhileOff)
{
    // The slider's value is put at the maximum and the shown one at 60 % of the range, far enough
    // apart that a cap drawn from the wrong one would miss the sampled points.
    fader.setValue(fader.getMaximum(), juce::dontSendNotification);
    fader.shownValue = (float)(fader.getMinimum() + (fader.getMaximum() - fader.getMinimum()) * 0.6);
    const auto f = geometry();
    ASSERT_GT(f.length, 60.0f);
    // The slot is a fifth of the track's width, so this recovers that width, which the sizes of
    // the cap and its shadow follow.
    const float W = f.slotWidth / 0.2f;

    look.limiterGlow = 1.0f;
    const auto on = render(fader);
    look.limiterGlow = 0.0f;
    const auto off = render(fader);

    // Below the cap's shadow, on the glow line.
    const int gx = (int)std::floor(f.centreX), gy = (int)std::ceil(f.cap.getCentreY() + W * 0.3f) + 2;
    ASSERT_LT(gy, (int)(f.top + f.length) - 2);
    const float across = ((float)gx + 0.5f - f.slotX) / f.slotWidth;
    const auto slot = juce::Colour(0xff100b08).interpolatedWith(juce::Colour(0xff39271a), across);
    EXPECT_LE(colourDistance(off.getPixelAt(gx, gy), slot), 2) << "no glow: the bare slot";
    EXPECT_GT(on.getPixelAt(gx, gy).getRed(), slot.getRed() + 60) << "a lit glow line";

    // 0.15 W to the left is outside the slot, which reaches 0.1 W from the centre line, and inside
    // the cap, which reaches 0.25 W. An opaque pixel here is therefore the cap and not the slot.
    const int cx = (int)std::floor(f.centreX - W * 0.15f), cy = (int)std::floor(f.cap.getCentreY());
    const auto cap = on.getPixelAt(cx, cy);
    ASSERT_EQ(cap.getAlpha(), 255) << "the cap is where the smoothed value puts it";
    EXPECT_LE(colourDistance(off.getPixelAt(cx, cy), cap.interpolatedWith(juce::Colour(0xff302c29), 0.54f)), 2);

    // The scale's end farther from the cap: a whole row of the tick colour.
    const int tickY = std::abs(f.tickY.front() - cy) > std::abs(f.tickY.back() - cy) ? f.tickY.front() : f.tickY.back();
    const int tickX = (int)std::floor((f.tickLeft + f.tickRight) / 2.0f);
    EXPECT_EQ(on.getPixelAt(tickX, tickY), juce::Colour(0xff89684b));
    EXPECT_EQ(on.getPixelAt(tickX, tickY + 3).getAlpha(), 0) << "ticks are one pixel high";
}

struct MetalLookLabel : testing::Test
{
    juce::Label label{"value", "42 %"};
    ZephaneEditor::MetalLook metal;
    juce::LookAndFeel_V4 plain;

    MetalLookLabel()
    {
        label.setSize(90, 26);
        label.setFont(juce::Font(18.0f, juce::Font::bold));
        label.setJustificationType(juce::Justification::centred);
        // Pure green, blue and magenta appear nowhere in the embossed look, so any trace of the
        // label's standard painting is easy to tell apart.
        label.setColour(juce::Label::textColourId, juce::Colour(0xff00ff00));
        label.setColour(juce::Label::backgroundColourId, juce::Colour(0xff0000ff));
        label.setColour(juce::Label::outlineColourId, juce::Colour(0xffff00ff));
    }

    // Members are destroyed in reverse order, so both looks go before the label. It has to let go
    // of them first, as JUCE does not allow a look to be destroyed while a component still uses
    // it.
    ~MetalLookLabel() override { label.setLookAndFeel(nullptr); }

    juce::Image paintWith(juce::LookAndFeel& lf)
    {
        label.setLookAndFeel(&lf);
        return render(label);
    }
};

TEST_F(MetalLookLabel, WithoutThePropertyItIsTheStandardLabel)
{
    const auto expected = paintWith(plain);
    const auto seen = paintWith(metal);
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ(seen.getPixelAt(x, y), expected.getPixelAt(x, y)) << x << ", " << y;
    EXPECT_EQ(seen.getPixelAt(1, 1), juce::Colour(0xff0000ff)) << "its background is drawn";
}

TEST_F(MetalLookLabel, WithThePropertyOnlyEmbossedTextIsDrawn)
{
    label.getProperties().set("zephane-percent", true);
    const auto image = paintWith(metal);
    const int h = label.getHeight();
    int facePixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < label.getWidth(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // In both ends of the warm face red is the strongest channel, so green or blue well
            // above red can only come from the label's own colours. Magenta has as much red as
            // blue, and the corner pixels below rule out the outline.
            EXPECT_FALSE(c.getGreen() > c.getRed() + 40 || c.getBlue() > c.getRed() + 40)
                << "the label's own text or background colour at " << x << ", " << y;
            // The face's gradient runs from 2 pixels below the top to 2 above the bottom.
            const float along = juce::jlimit(0.0f, 1.0f, ((float)y + 0.5f - 2.0f) / ((float)h - 4.0f));
            const auto face = juce::Colour(0xffffe7bb).interpolatedWith(juce::Colour(0xffc49e6d), along);
            // Only fully covered pixels are compared, since the edges of the glyphs are mixed with
            // the shadow or the transparent ground.
            if (c.getAlpha() == 255 && colourDistance(c, face) <= 3)
                ++facePixels;
        }
    EXPECT_GT(facePixels, 20) << "glyphs filled with the warm face";
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "no background, no outline";
    EXPECT_EQ(image.getPixelAt(label.getWidth() - 1, h - 1).getAlpha(), 0);

    // The dark shadow shows one pixel below the face: the bottom rows of the glyphs are dark.
    int darkPixels = 0;
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < label.getWidth(); ++x)
            if (const auto c = image.getPixelAt(x, y); c.getAlpha() > 100 && c.getBrightness() < 0.2f)
                ++darkPixels;
    EXPECT_GT(darkPixels, 3);
}

TEST(MetalLook, DegenerateSizesAndMissingPicturesPaintWithoutError)
{
    for (const int variant : {fullChainVariant, 3})
        for (const bool emptyKnobs : {false, true})
        {
            // A new editor for each combination, because the changes to its dials, pictures and
            // sizes below are not undone.
            EditorUnderTest t(variant);
            auto& editor = *t.editor;
            editor.setSize(isFullChain(variant) ? 820 : 240, isFullChain(variant) ? 273 : 320);
            for (int k = 0; k < numDials; ++k)
            {
                auto& dial = Access::dial(editor, k);
                dial.pressLevel = 1.0f;
                // Half-way levels make the partly pressed, partly bypassed paths run, not just the
                // settled states at 0 and 1.
                dial.enableLevel = 0.5f;
                if (emptyKnobs)
                {
                    // The area keeps its position and loses only its size, which is the case of
                    // everything collapsing onto one point.
                    dial.knobArea = {dial.knobArea.getX(), dial.knobArea.getY(), 0.0f, 0.0f};
                    dial.knobImage = {};
                }
            }
            if (emptyKnobs)
            {
                Access::look(editor).faderCapImage = {};
                Access::limiterSwitch(editor).setSize(1, 1);
                Access::fader(editor, 1).setSize(1, 1);
            }
            Access::look(editor).limiterGlow = 0.3f;

            LogCapture log;
            const auto image = render(editor);
            EXPECT_FALSE(log.sawAssertion()) << log.text();
            EXPECT_EQ(image.getWidth(), editor.getWidth());
        }
}
} // namespace
