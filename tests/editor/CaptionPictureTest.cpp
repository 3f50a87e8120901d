// A caption copied from its picture against the caption drawn straight onto the window: the same
// glyphs in the same place, to the rounding of laying their pixels over the panel in two steps.
#include "editor/CaptionPicture.h"
#include "editor/PanelFont.h"

#include "PictureComparison.h"

#include <gtest/gtest.h>

TEST(CaptionPicture, IsTheCaptionDrawnDirectlyWhereverItIsCopied)
{
    const juce::Rectangle<int> window{0, 0, 160, 60}, box{20, 10, 120, 30};
    struct Case
    {
        const char* what;
        float scale;
        juce::Rectangle<int> ink;
        bool steady, copied;
    } const cases[] = {
        {"scale 1", 1.0f, box.expanded(12), true, true},
        {"scale 2", 2.0f, box.expanded(12), true, true},
        {"scale 1.5, the ink on whole device pixels", 1.5f, {18, -2, 124, 54}, true, true},
        {"scale 1.5, the ink off them", 1.5f, box.expanded(11), true, false},
        {"fading", 1.0f, box.expanded(12), false, false},
    };
    const auto font = arialFont(24.0f);
    for (const auto& c : cases)
    {
        // One picture for both colours: the second is drawn afresh, not copied from the first.
        CaptionPicture picture;
        for (const auto colour : {juce::Colour(0xfff9e6c6), juce::Colour(0xffa7a29a)})
        {
            const auto background = patternedPicture(juce::roundToInt((float)window.getWidth() * c.scale),
                                                     juce::roundToInt((float)window.getHeight() * c.scale));
            auto direct = background.createCopy(), copied = background.createCopy();
            {
                juce::Graphics g(direct);
                g.addTransform(juce::AffineTransform::scale(c.scale));
                g.setColour(colour);
                g.setFont(font);
                g.drawText("DENSITY", box, juce::Justification::centred, true);
            }
            {
                juce::Graphics g(copied);
                g.addTransform(juce::AffineTransform::scale(c.scale));
                picture.draw(g, "DENSITY", box, c.ink, font, colour, c.steady);
            }
            EXPECT_EQ(picture.copied(), c.copied) << c.what;
            EXPECT_LE(largestChannelDifference(direct, copied), 2) << c.what << ", colour " << colour.toString();
        }
    }
}
