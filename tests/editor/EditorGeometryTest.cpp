// Where the window puts things: design rectangles in pixels for both layouts, at several sizes.
#include "editor/EditorGeometry.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

namespace
{
using juce::Rectangle;


// One design rectangle and the pixels it must land on. The layout is named by variant:
// fullChainVariant is the whole panel, 0 to 4 a window showing just that section. An expected x of
// -1 marks a row whose exact pixels are not pinned; only its centre and top are checked.
struct MappingCase
{
    const char* what;
    int variant, width, height;
    design::Area area;
    Rectangle<int> expected;
};

// In the full chain, x and width scale by width / 2048 while y and height scale by height / 683,
// independently. At 1200 x 400, x 94 gives 55.08 -> 55 and y 446 gives 261.2 -> 261. A single
// section uses one scale for both axes: at 330 x 440 the plate may be 0.69 * 440 = 303.6 high, so
// k = 303.6 / 364 = 0.834 and the width is 229 * k = 191.
const MappingCase mappingCases[] = {
    {"full chain at the design size is the identity", fullChainVariant, 2048, 683, {1210, 403, 94, 94}, {1210, 403, 94, 94}},
    {"half as wide halves x and width only", fullChainVariant, 1024, 683, {1210, 403, 94, 94}, {605, 403, 47, 94}},
    {"halves round to even: 12.5 -> 12, 13.5 -> 14", fullChainVariant, 1024, 683, {25, 0, 27, 0}, {12, 0, 14, 0}},
    {"input dial at 1200 x 400", fullChainVariant, 1200, 400, {94, 446, 88, 105}, {55, 261, 52, 61}},
    {"Body plate at 330 x 440: the height decides the scale", 0, 330, 440, {365, 195, 229, 364}, {70, 62, 191, 304}},
    {"another section keeps its offset from the Body plate", 0, 330, 440, {605, 195, 276, 364},
     {270, 62, 230, 304}},
    {"Tape plate centred at 660 x 880", 1, 660, 880, {605, 195, 276, 364}, {-1, -1, -1, -1}},
    // The product x * k rounds to float before the add; fused into one multiply-add it gives 22.500006.
    {"single section halves round to even too: 22.5 -> 22", 0, 390, 520, {304, 195, 0, 0}, {22, 73, 0, 0}},
};

TEST(DesignArea, MapsDesignRectanglesToPixels)
{
    for (const auto& c : mappingCases)
    {
        const auto r = geometry::designToEditor(c.variant, c.width, c.height, c.area);
        if (c.expected.getX() == -1)
        {
            // Centred horizontally, top at 14 % of the height.
            EXPECT_NEAR(r.getCentreX(), c.width / 2, 1) << c.what;
            EXPECT_EQ(r.getY(), juce::roundToInt(c.height * 0.14f)) << c.what;
            continue;
        }
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

TEST(DesignArea, SingleSectionPlateFillsTheSameShareAtEverySize)
{
    // v serves both as the variant and as the index of that section's own plate. The three sizes
    // share a 3:4 shape.
    for (int v = 0; v < 5; ++v)
        for (const auto size : {juce::Point<int>{240, 320}, {330, 440}, {660, 880}})
        {
            const design::Area plate{design::plateX[v], design::plateY, design::plateWidth[v], design::plateHeight};
            const auto r = geometry::designToEditor(v, size.x, size.y, plate);
            EXPECT_NEAR(r.getCentreX(), size.x / 2, 1) << v;
            EXPECT_EQ(r.getY(), juce::roundToInt(size.y * 0.14f)) << v;
            // Both limits are upper bounds, as the tighter one decides the scale. The Body plate
            // at 330 x 440 reaches its height limit of 304 but is 191 wide, well under 284.
            EXPECT_LE(r.getWidth(), juce::roundToInt(size.x * 0.86f)) << v;
            EXPECT_LE(r.getHeight(), juce::roundToInt(size.y * 0.69f)) << v;
        }
}

// Width and height are held to at least one pixel separately: a 0 x 300 meter still gets an LED 35
// high, but 1 wide.
TEST(MeterLedSize, FollowsTheMeterAndNeverVanishes)
{
    struct Case
    {
        int mw, mh;
        juce::Point<int> expected;
    } const cases[] = {
        {36, 165, {25, 19}}, // the meter at 1200 x 400
        {57, 263, {40, 31}}, // at 1920 x 640
        {0, 0, {1, 1}},
        {1, 0, {1, 1}},
        {0, 300, {1, 35}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry::meterLedSize(c.mw, c.mh), c.expected) << c.mw << " x " << c.mh;
}

// Each size is rounded from the design rectangle, not from another size: the input dial is 52 wide
// at 1200, yet 82 at 1920 (88 * 1920 / 2048 = 82.5, half to even), not 52 * 1.6 = 83.
TEST(Layout, FullChainAtTwoSizes)
{
    struct Case
    {
        int width, height;
        Rectangle<int> inputDial, bodyDial, bodyKnob, tapeScene, limiterSwitch, threshold, meter, panel;
    } const cases[] = {
        {1200, 400, {55, 261, 52, 61}, {236, 235, 93, 88}, {254, 235, 55, 55}, {360, 144, 154, 97},
         {1108, 119, 35, 18}, {981, 167, 52, 148}, {1109, 148, 36, 165}, {974, 115, 177, 212}},
        {1920, 640, {88, 418, 82, 98}, {378, 377, 148, 141}, {407, 377, 88, 88}, {576, 231, 247, 155},
         {1773, 190, 56, 28}, {1569, 267, 83, 237}, {1775, 237, 57, 263}, {1558, 184, 283, 339}},
    };
    for (const auto& c : cases)
    {
        const auto layout = geometry::layoutFor(fullChainVariant, c.width, c.height);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(layout.dialBounds[0], c.inputDial);
        EXPECT_EQ(layout.dialBounds[2], c.bodyDial);
        // Knob squares are kept in the dial's own coordinates.
        EXPECT_EQ(layout.knobAreas[2], (c.bodyKnob - c.bodyDial.getPosition()).toFloat());
        EXPECT_EQ(layout.sceneAreas[1], c.tapeScene);
        EXPECT_EQ(layout.limiterSwitch, c.limiterSwitch);
        EXPECT_EQ(layout.faders[0], c.threshold);
        EXPECT_EQ(layout.meterArea, c.meter);
        EXPECT_EQ(layout.limiterPanelArea, c.panel);
        // The LED follows the meter's already rounded pixel size.
        EXPECT_EQ(layout.meterLed, geometry::meterLedSize(c.meter.getWidth(), c.meter.getHeight()));
        EXPECT_FLOAT_EQ(layout.valueFontHeight, 0.037f * (float)c.height);
        // The full chain leaves the text box size at zero; single sections set one.
        EXPECT_EQ(layout.textBox, juce::Point<int>());
    }
}

TEST(Layout, SingleSectionShowsOnlyItsOwnDialAndScene)
{
    struct Case
    {
        int variant, width, height;
        Rectangle<int> dial, knob, scene;
        juce::Point<int> textBox;
    } const cases[] = {
        {0, 330, 440, {101, 230, 132, 128}, {127, 234, 78, 78}, {80, 93, 176, 142}, {112, 21}},
        {0, 660, 880, {202, 460, 264, 257}, {255, 469, 157, 157}, {160, 187, 352, 284}, {224, 41}},
        {3, 330, 440, {99, 231, 132, 128}, {126, 235, 78, 78}, {71, 94, 190, 136}, {112, 21}},
    };
    for (const auto& c : cases)
    {
        const auto layout = geometry::layoutFor(c.variant, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.variant << " at " << c.width);
        // The input and output dials take indices 0 and 1, so section 3 has dial 5, while scenes
        // are indexed by section directly.
        const int k = 2 + c.variant;
        for (int d = 0; d < 7; ++d)
            EXPECT_TRUE(d == k || layout.dialBounds[(size_t)d].isEmpty()) << d;
        for (int s = 0; s < 5; ++s)
            EXPECT_TRUE(s == c.variant || layout.sceneAreas[(size_t)s].isEmpty()) << s;
        EXPECT_EQ(layout.dialBounds[(size_t)k], c.dial);
        // For the first row this is (127 - 101, 234 - 230), so the knob starts at (26, 4) inside
        // its dial.
        EXPECT_EQ(layout.knobAreas[(size_t)k], (c.knob - c.dial.getPosition()).toFloat());
        EXPECT_EQ(layout.sceneAreas[(size_t)c.variant], c.scene);
        EXPECT_EQ(layout.textBox, c.textBox);
        EXPECT_TRUE(layout.meterArea.isEmpty() && layout.limiterSwitch.isEmpty());
        EXPECT_FLOAT_EQ(layout.valueFontHeight, 0.039f * (float)c.height);
    }
}
} // namespace
