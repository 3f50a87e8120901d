// Drawing straight into the window's pixels stands in for copying a picture there, so it is
// offered only where that copy would set the pixels as they are, and what it draws is what the
// copy would have set.
#include "EditorFixture.h"
#include "PictureComparison.h"
#include "editor/DevicePixels.h"
#include "editor/WindowPixels.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct PlacementCase
{
    const char* name;
    float scale;                                  // device pixels per editor pixel
    juce::Point<int> at;                          // where the picture goes, in device pixels
    std::function<void(juce::Graphics&)> before; // what the window did to its context first
    bool direct;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

// The window's context as the test arranges it, scaled as a host's display is.
void arrange(juce::Graphics& g, const PlacementCase& c)
{
    if (c.before)
        c.before(g);
    g.addTransform(juce::AffineTransform::scale(c.scale));
    g.setOpacity(1.0f);
}

struct DirectPixelsPlacement : testing::TestWithParam<PlacementCase>
{
};

TEST_P(DirectPixelsPlacement, OfferedOnlyWhereTheCopyWouldSetThePixelsAsTheyAre)
{
    const auto& c = GetParam();
    const auto picture = makeWindowPixels(20, 12);
    {
        juce::Graphics g(picture);
        g.drawImageAt(patternedPicture(20, 12), 0, 0);
    }
    auto copied = patternedPicture(64, 48), drawn = copied.createCopy();
    {
        juce::Graphics g(copied);
        arrange(g, c);
        drawDevicePixels(g, picture, c.at.x, c.at.y, c.scale);
    }
    juce::Graphics g(drawn);
    arrange(g, c);
    DirectPixels window(g, picture, c.at.x, c.at.y, c.scale);
    ASSERT_EQ((bool)window, c.direct);
    if (!window)
        return;

    // What a scene does with them: every pixel set, opaque.
    const auto target = window.canvas();
    ASSERT_EQ(target.width, picture.getWidth());
    ASSERT_EQ(target.height, picture.getHeight());
    const juce::Image::BitmapData source(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
            target.row(y)[x] = reinterpret_cast<const raster::Pixel*>(source.getLinePointer(y))[x] | 0xff000000u;
    EXPECT_TRUE(samePixels(copied, drawn));
}

const PlacementCase placements[] = {
    {"WholePixels", 1.0f, {5, 7}, {}, true},
    {"AtScale2", 2.0f, {10, 14}, {}, true},
    {"AtAFractionalScale", 1.5f, {9, 6}, {}, true},
    {"ANearlyWholeOffsetRoundsAsTheCopy", 1.0f, {5, 7}, [](juce::Graphics& g) { g.addTransform(juce::AffineTransform::translation(0.06f, 0.05f)); }, true},
    {"WithinARectangleClip", 1.0f, {5, 7}, [](juce::Graphics& g) { g.reduceClipRegion(4, 6, 30, 20); }, true},
    {"HalfAPixelOff", 1.0f, {5, 7}, [](juce::Graphics& g) { g.addTransform(juce::AffineTransform::translation(0.5f, 0.0f)); }, false},
    {"Turned", 1.0f, {5, 7}, [](juce::Graphics& g) { g.addTransform(juce::AffineTransform::rotation(0.1f)); }, false},
    {"Stretched", 1.0f, {5, 7}, [](juce::Graphics& g) { g.addTransform(juce::AffineTransform::scale(1.25f, 1.0f)); }, false},
    {"AClipThatCutsIt", 1.0f, {5, 7}, [](juce::Graphics& g) { g.reduceClipRegion(0, 0, 20, 48); }, false},
    {"AHoleInTheClip", 1.0f, {5, 7}, [](juce::Graphics& g) { g.excludeClipRegion({12, 10, 1, 1}); }, false},
    {"ARoundedClip", 1.0f, {5, 7}, [](juce::Graphics& g) {
         juce::Path p;
         p.addRoundedRectangle(0.0f, 0.0f, 64.0f, 48.0f, 6.0f);
         g.reduceClipRegion(p);
     }, false},
    {"PartlyOutsideTheWindow", 1.0f, {50, 40}, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DirectPixelsPlacement, testing::ValuesIn(placements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DirectPixelsPlacement, NotAtLessThanFullOpacity)
{
    auto window = patternedPicture(64, 48);
    juce::Graphics g(window);
    g.setOpacity(0.5f);
    EXPECT_FALSE(DirectPixels(g, makeWindowPixels(20, 12), 5, 7, 1.0f));
}

// The same moments painted whole (the scenes straight into the window) and with a pixel cut from
// each scene's corner (each scene copied from its own pixels), then whole again with nothing new
// to show (copied from the pixels the cut paint made): everything but the cut pixels is the same.
TEST(DirectPixels, AWindowDrawnStraightIntoIsTheWindowCopiedFromItsScenes)
{
    for (const int variant : {fullChainVariant, 0})
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE(testing::Message() << "variant " << variant << ", scale " << scale);
            EditorUnderTest t(variant);
            for (const auto* id : {"weight", "heat", "air", "punch", "ignite", "limiter_enabled"})
                if (auto* p = t.processor->getParameterTree().getParameter(id))
                    p->setValueNotifyingHost(id[0] == 'l' ? 1.0f : 0.7f);
            if (scale != 1.0f)
                t.editor->setScaleFactor(scale);
            const auto size = (t.editor->getLocalBounds().toFloat() * scale).toNearestInt();
            juce::RectangleList<int> holes;
            for (const auto& area : EditorTestAccess::sceneAreas(*t.editor))
                if (!area.isEmpty())
                    holes.add(area.getX(), area.getY(), 1, 1);
            if (variant == fullChainVariant)
                holes.add(EditorTestAccess::meterArea(*t.editor).withSize(1, 1));
            for (int n = 0; n < 12; ++n)
            {
                t.publish(0.3f, 0.2f, 0.1f, 0.05f, 0.08f * (float)n);
                t.reduction.store(0.2f + 0.02f * (float)n);
                t.tick(1000.0 / 60.0);
                juce::Image whole(juce::Image::ARGB, size.getWidth(), size.getHeight(), true),
                    cut = whole.createCopy(), again = whole.createCopy();
                const auto paint = [&](juce::Image& image, bool cutting) {
                    juce::Graphics g(image);
                    g.addTransform(juce::AffineTransform::scale(scale));
                    if (cutting)
                        for (const auto& hole : holes)
                            g.excludeClipRegion(hole);
                    t.editor->paintEntireComponent(g, true);
                };
                paint(whole, false);
                paint(cut, true);
                paint(again, false);
                for (const auto& hole : holes)
                    for (auto* image : {&whole, &cut, &again})
                        image->clear((hole.toFloat() * scale).toNearestInt());
                ASSERT_TRUE(samePixels(whole, cut)) << "tick " << n;
                ASSERT_TRUE(samePixels(whole, again)) << "tick " << n;
            }
        }
}
} // namespace
