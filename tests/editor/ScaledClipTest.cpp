// Under a display's or a host's scale the window asks the clip whether an area needs painting: it
// must say yes wherever the areas being repainted meet it, and no in the gaps between them, or a
// repaint of a few small areas paints everything between them.
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
TEST(ScaledClip, MeetsOnlyTheAreasBeingRepainted)
{
    const struct
    {
        const char* what;
        juce::Rectangle<int> area; // editor pixels
        bool meets;
    } cases[] = {
        {"inside the first area", {12, 12, 4, 4}, true},
        {"inside the second", {70, 40, 2, 2}, true},
        {"in the gap between them", {40, 12, 8, 8}, false},
        {"straddling the gap's edge", {28, 12, 6, 6}, true},
        {"the first area's last column", {29, 12, 1, 1}, true},
        {"the column just past it", {30, 12, 1, 1}, false},
        {"outside the window", {300, 300, 5, 5}, false},
    };
    for (const float scale : {2.0f, 1.5f})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << " at scale " << scale);
            juce::Image window(juce::Image::ARGB, 200, 160, true);
            // Two areas asked for, in device pixels: (10, 10)-(30, 30) and (60, 30)-(80, 50) at scale 2.
            juce::RectangleList<int> asked;
            asked.add((juce::Rectangle<float>(10, 10, 20, 20) * scale).getSmallestIntegerContainer());
            asked.add((juce::Rectangle<float>(60, 30, 20, 20) * scale).getSmallestIntegerContainer());
            juce::LowLevelGraphicsSoftwareRenderer context(window, {}, asked);
            juce::Graphics g(context);
            g.addTransform(juce::AffineTransform::scale(scale));
            EXPECT_EQ(g.clipRegionIntersects(c.area), c.meets);
        }
}

TEST(ScaledClip, TurnedItAnswersFromTheClipsBounds)
{
    juce::Image window(juce::Image::ARGB, 200, 160, true);
    juce::RectangleList<int> asked;
    asked.add({10, 10, 20, 20});
    asked.add({60, 30, 20, 20});
    juce::LowLevelGraphicsSoftwareRenderer context(window, {}, asked);
    juce::Graphics g(context);
    g.addTransform(juce::AffineTransform::rotation(0.01f));
    EXPECT_TRUE(g.clipRegionIntersects({40, 14, 8, 8})); // between them, but within their bounds
}
} // namespace
