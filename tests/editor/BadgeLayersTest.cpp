// The badge drawn from its layers against the badge drawn part by part: the same picture, to the
// rounding of laying pixels over each other (a few levels; a glyph's edge drawn through a layer
// comes out up to a twentieth brighter).
#include "editor/BadgeLayers.h"

#include "PictureComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Checks that a badge painted from ready-made layers matches one drawn part by part, and that no
// layers are ready where its edges miss whole device pixels. drawPart serves both sides: it draws
// the reference picture directly and is the callback from which prepare gets its layers. Layers
// are prepared once for a scale, then painted with several glow, ink and lamp settings, so prepare
// must come before ready and paint. Both pictures start from equal backgrounds and are compared by
// their largest channel difference.
const juce::Rectangle<int> badge{13, 7, 60, 18};

// Parts drawn as the window's badge draws its own: shapes, a gradient, text, stretched pictures.
void drawPart(juce::Graphics& g, BadgeLayers::Part part, float glowAlpha, juce::Colour ink, const juce::Image& lamp)
{
    const auto b = badge.toFloat();
    switch (part)
    {
        case BadgeLayers::plate:
            g.setColour(juce::Colour(0xff121315));
            g.fillRoundedRectangle(b, 7.7f);
            g.setColour(juce::Colour(0xffad895b));
            g.drawRoundedRectangle(b.reduced(0.6f), 7.3f, 1.0f);
            break;
        case BadgeLayers::glow:
            g.setGradientFill(juce::ColourGradient(juce::Colour(0xffe09840).withAlpha(glowAlpha), b.getCentre(),
                                                   juce::Colour(0x00ff971c), {b.getRight(), b.getCentreY()}, true));
            g.fillRoundedRectangle(b.reduced(3.0f, 1.0f), 6.0f);
            break;
        case BadgeLayers::ink:
            g.setColour(ink);
            g.fillEllipse(b.getX() + 4.0f, b.getY() + 4.0f, 9.5f, 9.5f);
            g.setFont(juce::Font(11.3f));
            g.drawText("Maker", badge.withTrimmedLeft(14), juce::Justification::centred, true);
            break;
        case BadgeLayers::lamp:
        case BadgeLayers::halo:
            // No colour or opacity is set here, so the picture takes whatever opacity the caller
            // left on g, such as 0.72 for the lamp in the direct drawing.
            g.drawImage(lamp, {b.getRight() - 12.0f, b.getY() + 4.5f, 9.0f, 9.0f},
                        juce::RectanglePlacement::stretchToFit);
            break;
        case BadgeLayers::partCount:
            break;
    }
}

juce::Image lampPicture()
{
    juce::Image lamp(juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    juce::Graphics g(lamp);
    // The gradient turns fully transparent at radius 20 but the ellipse stops at 18, so the rim is
    // still about a tenth opaque.
    g.setGradientFill(juce::ColourGradient(juce::Colours::yellow, 20.0f, 20.0f, juce::Colours::transparentBlack,
                                           40.0f, 20.0f, true));
    g.fillEllipse(2.0f, 2.0f, 36.0f, 36.0f);
    return lamp;
}

// A window's worth of something to lay the badge over.
juce::Image backgroundAt(float scale)
{
    const int w = (int)(90 * scale), h = (int)(34 * scale);
    return patternedPicture(w, h);
}

TEST(BadgeLayers, LaidOverEachOtherTheyGiveThePixelsOfDrawingEachPartInTurn)
{
    const auto lamp = lampPicture();
    const struct
    {
        float glowAlpha;
        juce::Colour ink;
        float lampOpacity, haloOpacity;
    } moments[] = {{0.14f, juce::Colour(0xfff0ddab), 0.72f, 0.0f},
                   {0.34f, juce::Colour(0xffffcc69), 0.72f, 1.0f},
                   {0.25f, juce::Colour(0xffffb87a), 0.72f, 0.45f}};
    for (const float scale : {1.0f, 2.0f})
    {
        BadgeLayers layers;
        // One set of layers serves all three moments, so the glow is recorded at full alpha and
        // the ink in white; paint receives the real alpha and colour.
        layers.prepare(badge, scale, [&](juce::Graphics& g, BadgeLayers::Part part) {
            drawPart(g, part, 1.0f, juce::Colours::white, lamp);
        });
        ASSERT_TRUE(layers.ready());
        for (const auto& m : moments)
        {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", glow " << m.glowAlpha);
            // juce::Image shares its pixels when copied plainly, so createCopy is needed to keep
            // the two drawings apart.
            auto direct = backgroundAt(scale), layered = direct.createCopy();
            {
                juce::Graphics g(direct);
                g.addTransform(juce::AffineTransform::scale(scale));
                drawPart(g, BadgeLayers::plate, m.glowAlpha, m.ink, lamp);
                drawPart(g, BadgeLayers::glow, m.glowAlpha, m.ink, lamp);
                drawPart(g, BadgeLayers::ink, m.glowAlpha, m.ink, lamp);
                g.setOpacity(m.lampOpacity);
                drawPart(g, BadgeLayers::lamp, m.glowAlpha, m.ink, lamp);
                if (m.haloOpacity > 0.0f)
                {
                    g.setOpacity(m.haloOpacity);
                    drawPart(g, BadgeLayers::halo, m.glowAlpha, m.ink, lamp);
                }
            }
            {
                juce::Graphics g(layered);
                g.addTransform(juce::AffineTransform::scale(scale));
                layers.paint(g, m.glowAlpha, m.ink, m.lampOpacity, m.haloOpacity);
            }
            // A twentieth of 255 is 12.75 levels, so 14 leaves room for the brighter glyph edges
            // plus a level of rounding.
            EXPECT_LE(largestChannelDifference(direct, layered), 14);
        }
    }
}

TEST(BadgeLayers, NoneWhereTheBadgeFallsBetweenDevicePixels)
{
    // At scale 1.5 the badge's left edge falls at 13 × 1.5 = 19.5, between pixels. The area {12,
    // 8, 60, 18} becomes {18, 12, 90, 27}, all whole, so it gets layers. An empty area has none
    // even at scale 1.
    const struct
    {
        juce::Rectangle<int> area;
        float scale;
        bool ready;
    } cases[] = {{badge, 1.0f, true},   {badge, 1.5f, false},  {{12, 8, 60, 18}, 1.5f, true},
                 {badge, 1.25f, false}, {{}, 1.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.area.toString() << " at " << c.scale);
        BadgeLayers layers;
        layers.prepare(c.area, c.scale, [](juce::Graphics&, BadgeLayers::Part) {});
        EXPECT_EQ(layers.ready(), c.ready);
    }
}
} // namespace
