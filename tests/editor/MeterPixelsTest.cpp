// The meter laid from its prepared pixels against the meter drawn through the framework, the plate
// and then each LED in turn: the same picture, to the rounding of laying pixels over each other.
#include "editor/MeterGeometry.h"
#include "editor/MeterPixels.h"

#include "PictureComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// The odd left and top matter: at a scale of 1.5 the left edge falls at 31.5, between two device
// pixels, which the second test relies on.
const juce::Rectangle<int> meterArea{21, 9, 36, 165};

void drawMeterPlate(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff382519));
    g.fillRoundedRectangle(meterArea.toFloat(), 7.0f);
}

// A soft-edged LED, its glow overlapping its neighbours' as the artwork's does.
juce::Image meterLed(juce::Point<int> size, juce::Colour colour)
{
    juce::Image led(juce::Image::ARGB, size.x, size.y, true, juce::SoftwareImageType());
    juce::Graphics g(led);
    const auto c = led.getBounds().toFloat().getCentre();
    // The radial gradient reaches full transparency at the top edge's middle, so its radius is
    // half the picture's height.
    g.setGradientFill(juce::ColourGradient(colour, c, colour.withAlpha(0.0f), {c.x, 0.0f}, true));
    g.fillEllipse(led.getBounds().toFloat());
    return led;
}

// A window's worth of backdrop to lay the meter over.
juce::Image meterPanelAt(float scale)
{
    const int w = (int)(80 * scale), h = (int)(190 * scale);
    return patternedPicture(w, h);
}

TEST(MeterPixels, LaidFromItsPixelsItIsThePlateAndEachLedDrawnInTurn)
{
    for (const float scale : {1.0f, 2.0f})
    {
        const auto device = (meterArea.toFloat() * scale).getSmallestIntegerContainer();
        // Both sizes are in device pixels and round down: at scale 1 the 36 by 165 area gives LEDs
        // of 27 by 23.
        const auto size = juce::Point<int>(device.getWidth() * 3 / 4, device.getHeight() / 7);
        const auto off = meterLed(size, juce::Colour(0xff402a1c)), on = meterLed(size, juce::Colour(0xffffc040)),
                   peak = meterLed(size, juce::Colour(0xffff3020));
        const auto panel = meterPanelAt(scale);
        MeterPixels pixels;
        pixels.prepare(meterArea, scale, panel, drawMeterPlate, off, on, peak);
        ASSERT_TRUE(pixels.ready());
        // Nothing lit, a first LED partly lit, whole LEDs only, a partly lit one after eight full
        // ones, and a high level. One prepare() serves all of them, so painting must not use up
        // the pixels.
        for (const float lit : {0.0f, 0.4f, 5.0f, 8.7f, 14.0f})
        {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", lit " << lit);
            auto direct = panel.createCopy(), laid = panel.createCopy();
            {
                juce::Graphics g(direct);
                g.addTransform(juce::AffineTransform::scale(scale));
                drawMeterPlate(g);
                for (int i = 0; i < meter::ledCount; ++i)
                {
                    const auto at = meter::ledPosition(device.toFloat(), i, size.x, size.y);
                    g.setOpacity(1.0f);
                    // LED positions are in device pixels, but g already scales. Shrinking by 1 /
                    // scale after the translation cancels that, so each LED pixel lands on exactly
                    // one device pixel.
                    g.drawImageTransformed(off, juce::AffineTransform::translation(at.toFloat()).scaled(1.0f / scale));
                    if (lit - (float)i > 0.0f)
                    {
                        // The off LED stays underneath and the lit one fades in over it: at 8.7
                        // LED 8 gets an opacity of 0.7, those before it 1, and LED 9 is skipped at
                        // -0.3.
                        g.setOpacity(std::min(1.0f, lit - (float)i));
                        g.drawImageTransformed(i == meter::ledCount - 1 ? peak : on,
                                               juce::AffineTransform::translation(at.toFloat()).scaled(1.0f / scale));
                    }
                }
            }
            {
                juce::Graphics g(laid);
                g.addTransform(juce::AffineTransform::scale(scale));
                pixels.paint(g, lit);
            }
            EXPECT_LE(largestChannelDifference(direct, laid), 3);
        }
    }
}

TEST(MeterPixels, NoneWhereTheMeterFallsBetweenDevicePixelsOrAPictureIsMissing)
{
    const juce::Image led = meterLed({20, 20}, juce::Colours::orange);
    const struct
    {
        juce::Rectangle<int> area;
        float scale;
        // At 1.5 the area {20, 8, 36, 164} becomes {30, 12, 54, 246}, all whole pixels, so it is
        // ready where meterArea is not. The last case ends at x = 106 on a panel 80 wide.
        bool withPanel, withLeds, ready;
    } cases[] = {{meterArea, 1.0f, true, true, true},   {meterArea, 1.5f, true, true, false},
                 {{20, 8, 36, 164}, 1.5f, true, true, true}, {meterArea, 1.0f, false, true, false},
                 {meterArea, 1.0f, true, false, false}, {{}, 1.0f, true, true, false},
                 {{70, 9, 36, 165}, 1.0f, true, true, false}}; // reaching past the panel
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.area.toString() << " at " << c.scale);
        MeterPixels pixels;
        // Only the off picture is withheld; one missing LED picture is enough to leave nothing
        // ready.
        pixels.prepare(c.area, c.scale, c.withPanel ? meterPanelAt(c.scale) : juce::Image(), drawMeterPlate,
                       c.withLeds ? led : juce::Image(), led, led);
        EXPECT_EQ(pixels.ready(), c.ready);
    }
}
} // namespace
