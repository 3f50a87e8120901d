// The panel the editor paints on its own surface: backdrop, plates, captions, meter, badge, lamps.
#include "EditorFixture.h"
#include "editor/MeterGeometry.h"
#include "editor/PanelFont.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

namespace
{
using Access = EditorTestAccess;

// The step is a plain function pointer, so a static Access member can be passed as it is. The
// picture starts transparent and is as large as the whole editor, so a place taken from designArea
// or meterArea is read back from it without any offset.
juce::Image paintRegion(ZephaneEditor& editor, void (*step)(ZephaneEditor&, juce::Graphics&))
{
    juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g(image);
    step(editor, g);
    return image;
}

// Channel-wise distance of two colours, 0 to 255.
int distance(juce::Colour a, juce::Colour b)
{
    // The channels are bytes that widen to int before the subtraction, so a negative difference
    // cannot wrap. Alpha is not compared. For example (200, 100, 50) against (190, 130, 50) gives
    // 30, the largest of 10, 30 and 0.
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}

TEST(PanelFont, ArialOrItsMetricTwinWithBold)
{
    const auto bold = arialFont(20.0f);
    const auto plain = arialFont(20.0f, false);
    const auto face = bold.getTypefacePtr()->getName();
    EXPECT_TRUE(face == "Arial" || face == "Liberation Sans") << face;
    EXPECT_GT(bold.getStringWidthFloat("ORVASK"), plain.getStringWidthFloat("ORVASK")) << "bold is really bold";
}

TEST(MeterGeometry, LitLedsAndColumnPositions)
{
    // The level is capped before the switch scales it: 0.9 at half on gives 7 of 14 LEDs, whereas
    // 0.9 x 0.5 = 0.45 used as a level would have to light at least the 7.35 that 0.25 gives. A
    // level below zero gives 0, not a negative count.
    struct Lit
    {
        float level, on, lit;
    } const litCases[] = {{0.25f, 1.0f, 7.35f}, {0.25f, 0.0f, 0.0f}, {0.9f, 0.5f, 7.0f}, {1.0f, 1.0f, 14.0f},
                          {-0.2f, 1.0f, 0.0f}};
    for (const auto& c : litCases)
        EXPECT_NEAR(meter::litLeds(c.level, c.on), c.lit, 1e-5f) << c.level << " on " << c.on;

    // The meter at 1200 x 400 with 25 x 19 LEDs: bottom LED low in the column, top LED high.
    const juce::Rectangle<float> m(1109.0f, 148.0f, 36.0f, 165.0f);
    // The result is the top left corner of the LED's picture: across, 1109 + (36 - 25) / 2 =
    // 1114.5, cut to 1114. From LED 0 to LED 13 it climbs 132 pixels, about 10 a step and less
    // than the height of 19, so neighbouring pictures overlap.
    EXPECT_EQ(meter::ledPosition(m, 0, 25, 19), juce::Point<int>(1114, 287));
    EXPECT_EQ(meter::ledPosition(m, 13, 25, 19), juce::Point<int>(1114, 155));
    EXPECT_EQ(meter::ledPosition({10.0f, 10.0f, 0.0f, 0.0f}, 5, 1, 1), juce::Point<int>(10, 10));
}

struct LedMeter : testing::Test
{
    EditorUnderTest t{fullChainVariant};

    juce::Image meterAt(float level, float on)
    {
        Access::state(*t.editor).meterLevel = level;
        Access::limiterSwitch(*t.editor).onLevel = on;
        return paintRegion(*t.editor, Access::drawMeter);
    }

    juce::Colour ledCentre(const juce::Image& image, int i)
    {
        const auto& led = Access::images(*t.editor).meterLedOff;
        const auto at = meter::ledPosition(Access::meterArea(*t.editor).toFloat(), i, led.getWidth(), led.getHeight());
        return image.getPixelAt(at.x + led.getWidth() / 2, at.y + led.getHeight() / 2);
    }
};

TEST_F(LedMeter, AQuarterReductionLightsSevenLedsAndAThirdOfTheEighth)
{
    const auto allLit = meterAt(1.0f, 1.0f);
    const auto noneLit = meterAt(0.0f, 1.0f);
    const auto quarter = meterAt(0.25f, 1.0f);
    for (int i = 0; i < meter::ledCount; ++i)
    {
        const auto lit = ledCentre(allLit, i), unlit = ledCentre(noneLit, i), seen = ledCentre(quarter, i);
        // Without a clear gap between lit and unlit, the comparison below would pass whatever the
        // meter drew.
        ASSERT_GT(distance(lit, unlit), 60) << "LED " << i << " must look different lit";
        // At 0.25 the meter lights 7.35 LEDs: 0 to 6 fully, LED 7 by the remaining 0.35, which
        // takes it that far from its unlit colour to its lit one, and none above.
        const auto expected = i < 7 ? lit : i == 7 ? unlit.interpolatedWith(lit, 0.35f) : unlit;
        EXPECT_LE(distance(seen, expected), 4) << "LED " << i;
    }
    const auto top = ledCentre(allLit, 13), below = ledCentre(allLit, 12);
    EXPECT_GT(top.getRed() - top.getGreen(), below.getRed() - below.getGreen() + 60) << "the top LED is the red one";
}

TEST_F(LedMeter, NothingLightsWhileTheLimiterIsOff)
{
    // Equal pictures of off and idle show that the level has no say while the switch is off. The
    // third differs from idle only in the switch, so it isolates the dimming.
    const auto off = meterAt(0.9f, 0.0f);
    const auto idle = meterAt(0.0f, 0.0f);
    const auto onIdle = meterAt(0.0f, 1.0f);
    for (int i = 0; i < meter::ledCount; ++i)
    {
        EXPECT_EQ(ledCentre(off, i), ledCentre(idle, i)) << "LED " << i;
        EXPECT_GT(distance(ledCentre(off, i), ledCentre(onIdle, i)), 3) << "unlit LEDs dim to 0.45 when off";
    }
}

TEST(MakerBadge, ClipLampTurnsRedAndTheBadgeLampBlinks)
{
    EditorUnderTest t(fullChainVariant);
    // The writes below go through this local, so what state() returns has to refer to the editor's
    // own fields; a plain copy would leave the drawing unchanged.
    auto state = Access::state(*t.editor);
    const auto lamp = t.editor->designArea(design::clipLamp).getCentre();
    const auto badgeLamp = t.editor->designArea(design::badgeLamp).getCentre();

    const auto quiet = paintRegion(*t.editor, Access::drawMakerBadge);
    state.eventLamp = 1.0f;
    state.badgeBlink = 1.0f;
    const auto lit = paintRegion(*t.editor, Access::drawMakerBadge);

    const auto yellow = quiet.getPixelAt(lamp.x, lamp.y), red = lit.getPixelAt(lamp.x, lamp.y);
    // The two limits, 0.6 and 0.5 of the red channel, leave a gap, so no colour passes as both,
    // and a black pixel, where nothing was drawn, fails either one.
    EXPECT_GT(yellow.getGreen(), yellow.getRed() * 0.6f) << "a lit yellow lamp at rest";
    EXPECT_LT(red.getGreen(), red.getRed() * 0.5f) << "red while the input clips";
    EXPECT_GT(distance(quiet.getPixelAt(badgeLamp.x, badgeLamp.y), lit.getPixelAt(badgeLamp.x, badgeLamp.y)), 30);

    state.eventLamp = 0.001f; // at or below the threshold the red copy is not drawn at all
    state.badgeBlink = 0.0f;
    const auto settled = paintRegion(*t.editor, Access::drawMakerBadge);
    EXPECT_EQ(settled.getPixelAt(lamp.x, lamp.y), yellow);
}

TEST(SectionPlates, ABypassedPlateDarkens)
{
    EditorUnderTest t(fullChainVariant);
    auto& tape = Access::dial(*t.editor, dialOfSection(1));
    const auto plate = t.editor->designArea(design::plateX[1], design::plateY, design::plateWidth[1],
                                            design::plateHeight);
    // A point of the plate below its knob, outside the scene and the dial's text.
    const auto probe = juce::Point<int>(plate.getX() + 6, plate.getBottom() - 6);

    const auto on = render(*t.editor);
    tape.enableLevel = 0.0f;
    const auto off = render(*t.editor);
    const auto a = on.getPixelAt(probe.x, probe.y), b = off.getPixelAt(probe.x, probe.y);
    // Each channel goes 65 % of the way to 0x45, which is 69: a value of 200 becomes 200 - 0.65 x
    // 131, about 115. The margin of 2 leaves room for rounding.
    EXPECT_LE(distance(b, a.interpolatedWith(juce::Colour(0xff454545), 0.65f)), 2) << "grey at 65 %";
    const auto body = Access::dial(*t.editor, dialOfSection(0)).getBounds().getCentre();
    EXPECT_EQ(on.getPixelAt(body.x, body.y + 30), off.getPixelAt(body.x, body.y + 30)) << "other plates untouched";
}

TEST(PanelPainting, DegenerateSizesAndMissingPicturesPaintWithoutError)
{
    for (int variant : {fullChainVariant, 0, 1, 2, 3, 4})
        for (const bool withImages : {true, false})
        {
            // A new editor for each pass, because the pictures emptied below are the editor's own
            // and a later pass needs them again.
            EditorUnderTest t(variant);
            if (!withImages)
            {
                auto images = Access::images(*t.editor);
                for (auto* image : {&images.backdrop, &images.sectionPlate, &images.ledOn, &images.ledOff,
                                    &images.ledHalo, &images.meterPeakLed, &images.cardFront, &images.cardBack,
                                    &images.meterLedOff, &images.meterLedOn})
                    *image = {};
                Access::removeScenePictures(*t.editor);
            }
            for (const auto size : {juce::Point<int>{0, 0}, {1, 1}, {3, 1}, {240, 320}, {820, 273}})
            {
                // The capture begins before setSize, so an assertion raised while laying out
                // counts as well as one raised while painting.
                LogCapture log;
                t.editor->setSize(size.x, size.y);
                juce::Image image(juce::Image::ARGB, std::max(1, size.x), std::max(1, size.y), true);
                juce::Graphics g(image);
                t.editor->paintEntireComponent(g, true);
                EXPECT_FALSE(log.sawAssertion()) << variant << " at " << size.x << " x " << size.y << "\n"
                                                 << log.text();
            }
        }
}

// A host's wrapper paints a fill of its own around the window. Where the window lies (it is
// opaque) that fill is left out, also when the host shows it at a content scale, which the
// framework applies as a transform.
struct Wrapper : juce::Component
{
    int paints = 0;
    void paint(juce::Graphics& g) override
    {
        // JUCE skips a component's paint when opaque children leave nothing of the clip region, so
        // a count of zero means the fill was left out.
        ++paints;
        g.fillAll(juce::Colours::black);
    }

    // Paints the area `repainted` as the window system asks for it; whether the wrapper painted.
    bool paintsBeneath(juce::Rectangle<int> repainted)
    {
        paints = 0;
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        g.reduceClipRegion(repainted);
        paintEntireComponent(g, false);
        return paints > 0;
    }
};

struct Window : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::grey); }
};

TEST(HostWrapper, ItsFillIsLeftOutWhereAnOpaqueWindowLiesAtAnyScale)
{
    // The probed area runs from 10 to 110 both ways. Moved by (3, 4), the window still covers it.
    // Turned by 0.1 radians it does not: the corner (110, 10) falls about one pixel above the
    // window's upper edge, so the wrapper has to paint there.
    const struct
    {
        const char* what;
        juce::AffineTransform transform;
        bool opaque, wrapperPaints;
    } cases[] = {
        {"as it is", {}, true, false},
        {"scaled by 2", juce::AffineTransform::scale(2.0f), true, false},
        {"scaled by 1.5", juce::AffineTransform::scale(1.5f), true, false},
        {"moved", juce::AffineTransform::translation(3.0f, 4.0f), true, false},
        {"turned", juce::AffineTransform::rotation(0.1f), true, true},
        {"scaled, not opaque", juce::AffineTransform::scale(2.0f), false, true},
    };
    for (const auto& c : cases)
    {
        Wrapper wrapper;
        wrapper.setBounds(0, 0, 800, 600);
        Window window;
        window.setOpaque(c.opaque);
        window.setBounds(0, 0, 300, 200);
        window.setTransform(c.transform);
        wrapper.addAndMakeVisible(window);
        EXPECT_EQ(wrapper.paintsBeneath({10, 10, 100, 100}), c.wrapperPaints) << c.what;
        // Outside the window the wrapper still paints its own area.
        EXPECT_TRUE(wrapper.paintsBeneath({700, 500, 50, 50})) << c.what;
    }

    // Each product's window, at scale 1 and 2, painted whole.
    for (int variant : {fullChainVariant, 0})
        for (float scale : {1.0f, 2.0f})
        {
            EditorUnderTest t(variant);
            // The scale has to be set before the wrapper takes its size: getBoundsInParent
            // includes the transform, so the wrapper is just as large as the window shown, and an
            // uncovered pixel would make it paint.
            t.editor->setScaleFactor(scale);
            Wrapper wrapper;
            wrapper.setBounds(t.editor->getBoundsInParent());
            wrapper.addAndMakeVisible(*t.editor);
            EXPECT_FALSE(wrapper.paintsBeneath(wrapper.getLocalBounds())) << variant << " at " << scale;
            // The wrapper does not own the editor; t does and outlives it, so the editor is taken
            // out before the wrapper goes.
            wrapper.removeChildComponent(t.editor.get());
        }
}
} // namespace
