// The playing card: its poses over the cycle, the bent bands, and what the card frame shows.
#include "EditorFixture.h"
#include "editor/CardPoses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Access = EditorTestAccess;
using card::Face;

// Checks the card animation in two stages: first the pure geometry, then the painted pixels.
// sceneAt turns a clock value into one or two cards with poses, cardRect and shadowLayers place
// them, and bandEdge gives the outline of a bent card. The painting tests set the editor's card
// clock, draw only the animation into a transparent picture, and read pixels back. They use the
// same geometry functions to work out where to look, so a failure in the CardPoses tests should be
// settled first.
TEST(CardPoses, Smootherstep)
{
    // The curve is t³(t(6t − 15) + 10). At 0.25 that is 0.015625 × 6.625 = 0.103515625. Inputs
    // outside 0 to 1 are held at the ends, as −1 and 2 show.
    const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.103515625f},
                                             {0.5f, 0.5f},  {1.0f, 1.0f}, {2.0f, 1.0f}};
    for (const auto& [t, expected] : cases)
        EXPECT_NEAR(card::smootherstep(t), expected, 1e-6f) << t;
}

// The clock rests on the front until 20.0, changes for 0.64, rests on the back until 24.14, then
// changes back. Progress p is the time since the change began over 0.64, so 24.30 gives 0.16 /
// 0.64 = 0.25. The incoming card's alpha there, 0.103516, is smootherstep(0.25).
TEST(CardPoses, ThroughTheCycle)
{
    struct Expected
    {
        Face face;
        card::Pose pose;
    };
    struct Case
    {
        float clock;
        std::vector<Expected> cards; // in drawing order
    } const cases[] = {
        {0.0f, {{Face::front, {}}}},
        {19.99f, {{Face::front, {}}}},
        {20.0f, {{Face::front, {}}}},
        // p = 0.5: the outgoing card is gone, the incoming one fully opaque and still bent.
        {20.32f, {{Face::back, {0.068025f, -0.039383f, 0.708788f, 0.030432f, 1.0f, 0.0f}}}},
        {20.65f, {{Face::back, {}}}},
        {22.0f, {{Face::back, {}}}},
        // p = 0.25 of the change back: both cards, the incoming one on top and faint.
        {24.30f,
         {{Face::back, {-0.120663f, -0.090497f, 0.506783f, -0.057315f, 0.915719f, 0.0f}},
          {Face::front, {0.188545f, -0.109158f, 1.0f, 0.084349f, 0.103516f, 0.0f}}}},
        // p = 0.984: almost settled, the press nearly released.
        {24.77f, {{Face::front, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.005719f}}}},
    };
    for (const auto& c : cases)
    {
        const auto scene = card::sceneAt(c.clock);
        // Stops the test on a wrong count, since the loop below indexes the scene's cards by the
        // expected number.
        ASSERT_EQ(scene.count, (int)c.cards.size()) << c.clock;
        // Both ends of the first change are exclusive: at exactly 20.0 the card still counts as
        // resting.
        EXPECT_EQ(scene.changing, (c.clock > 20.0f && c.clock < 20.64f) || c.clock > 24.14f) << c.clock;
        for (size_t k = 0; k < c.cards.size(); ++k)
        {
            const auto& seen = scene.cards[k];
            const auto& want = c.cards[k];
            EXPECT_EQ(seen.face, want.face) << c.clock;
            EXPECT_NEAR(seen.pose.dx, want.pose.dx, 1e-4f) << c.clock;
            EXPECT_NEAR(seen.pose.dy, want.pose.dy, 1e-4f) << c.clock;
            EXPECT_NEAR(seen.pose.lift, want.pose.lift, 1e-4f) << c.clock;
            EXPECT_NEAR(seen.pose.rot, want.pose.rot, 1e-4f) << c.clock;
            EXPECT_NEAR(seen.pose.alpha, want.pose.alpha, 1e-4f) << c.clock;
            EXPECT_NEAR(seen.pose.squash, want.pose.squash, 1e-4f) << c.clock;
        }
    }
}

TEST(CardPoses, CardShadowAndBentBands)
{
    const juce::Rectangle<float> rest(0.0f, 0.0f, 100.0f, 140.0f);
    card::Pose squashed;
    // Full squash takes 0.8% off the width and 1% off the height around a fixed centre: 100
    // becomes 99.2, leaving 0.4 on each side, and 140 becomes 138.6, leaving 0.7.
    squashed.squash = 1.0f;
    expectNearRect(card::cardRect(rest, squashed), {0.4f, 0.7f, 99.2f, 138.6f}, "squashed");
    card::Pose moved;
    // Offsets are fractions of the card's size: −0.2 × 100 = −20 across and 0.1 × 140 = 14 down.
    moved.dx = -0.2f;
    moved.dy = 0.1f;
    expectNearRect(card::cardRect(rest, moved), {-20.0f, 14.0f, 100.0f, 140.0f}, "moved");

    // Widest and faintest first; a lifted card's shadow spreads and moves down-right.
    const auto flat = card::shadowLayers(rest, rest, {});
    // The widest layer is the narrowest one grown by 0.84 on every side: 2.6 − 0.84 = 1.76 and
    // 94.8 + 2 × 0.84 = 96.48.
    EXPECT_NEAR(flat[0].area.getX(), 1.76f, 1e-4f);
    EXPECT_NEAR(flat[0].area.getY(), 2.56f, 1e-4f);
    EXPECT_NEAR(flat[0].area.getWidth(), 96.48f, 1e-4f);
    EXPECT_NEAR(flat[0].corner, 4.84f, 1e-4f);
    expectNearRect(flat[3].area, {2.6f, 3.4f, 94.8f, 134.8f}, "narrowest layer");
    card::Pose lifted;
    lifted.lift = 1.0f;
    lifted.alpha = 0.5f;
    const auto high = card::shadowLayers(rest, rest, lifted);
    const float alphas[] = {0.055f, 0.065f, 0.075f, 0.085f};
    for (size_t n = 0; n < 4; ++n)
        EXPECT_NEAR(high[n].alpha, alphas[n] * 0.5f, 1e-6f);
    // At full lift the shadow moves 7 right and 9.1 down, and the widest layer's growth rises from
    // 0.84 to 2.82.
    EXPECT_NEAR(high[0].area.getX(), 2.6f + 7.0f - 2.82f, 1e-4f);
    EXPECT_NEAR(high[0].area.getY(), 3.4f + 9.1f - 2.82f, 1e-4f);

    // The bend fades towards the bottom, and the drop fades faster than the sideways shift. At
    // lift 0.5, halfway down, the left edge keeps a quarter of its 1.9 shift (0.475), while the
    // drop keeps a sixteenth of 15.4 (0.9625).
    struct Edge
    {
        float lift, t, left, right, y;
    } const edges[] = {
        {1.0f, 0.0f, 11.9f, 100.9f, 35.4f},       // the top narrows, moves left and drops
        {1.0f, 1.0f, 10.0f, 110.0f, 160.0f},      // the bottom edge stays put
        {0.5f, 0.5f, 10.475f, 107.725f, 90.9625f},
        {0.0f, 0.5f, 10.0f, 110.0f, 90.0f},
    };
    const juce::Rectangle<float> c(10.0f, 20.0f, 100.0f, 140.0f);
    for (const auto& e : edges)
    {
        const auto edge = card::bandEdge(c, e.lift, e.t);
        EXPECT_NEAR(edge.left, e.left, 1e-3f) << e.lift << " " << e.t;
        EXPECT_NEAR(edge.right, e.right, 1e-3f) << e.lift << " " << e.t;
        EXPECT_NEAR(edge.y, e.y, 1e-3f) << e.lift << " " << e.t;
    }

    // Where the drawing turns from one piece to bands the card must not visibly jump.
    for (int k = 0; k <= card::bandCount; ++k)
    {
        // The loop includes bandCount itself because that many bands have one more edge than
        // bands.
        const float t = (float)k / (float)card::bandCount;
        const auto edge = card::bandEdge(c, card::flatLift, t);
        EXPECT_NEAR(edge.left, 10.0f, 0.02f);
        EXPECT_NEAR(edge.right, 110.0f, 0.02f);
        EXPECT_NEAR(edge.y, 20.0f + 140.0f * t, 0.02f);
    }
}

// The card frame painted alone, with plain red and blue card faces so each card is easy to see.
struct CardPainting : testing::Test
{
    // Must stay the first member: editor, frame and centre are initialised from it in declaration
    // order.
    EditorUnderTest t{fullChainVariant};
    ZephaneEditor& editor = *t.editor;
    juce::Rectangle<int> frame = editor.designArea(design::cardFrame);
    juce::Point<int> centre = editor.designArea(design::cardRest).getCentre();
    static constexpr juce::uint32 red = 0xffff0000, blue = 0xff0000ff;

    CardPainting()
    {
        auto images = Access::images(editor);
        images.cardFront = solid(red);
        images.cardBack = solid(blue);
    }

    static juce::Image solid(juce::uint32 argb)
    {
        juce::Image image(juce::Image::ARGB, 50, 70, false);
        image.clear(image.getBounds(), juce::Colour(argb));
        return image;
    }

    // The picture starts transparent and is as large as the window, so any pixel with alpha came
    // from the animation and design areas can be used as pixel coordinates.
    juce::Image paintAt(float clock)
    {
        Access::state(editor).cardClock = clock;
        juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g(image);
        Access::drawCardAnimation(editor, g);
        return image;
    }
};

TEST_F(CardPainting, RestingCardsAndEveryFlipStayInsideTheFrame)
{
    EXPECT_EQ(paintAt(19.99f).getPixelAt(centre.x, centre.y), juce::Colour(red));
    EXPECT_EQ(paintAt(22.0f).getPixelAt(centre.x, centre.y), juce::Colour(blue));

    for (const float clock : {20.05f, 20.15f, 20.32f, 24.2f, 24.3f, 24.5f})
    {
        const auto image = paintAt(clock);
        int drawn = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 0)
                {
                    // Asserting ends the test at the first stray pixel instead of reporting
                    // thousands.
                    ASSERT_TRUE(frame.contains(x, y)) << clock << " at " << x << ", " << y;
                    ++drawn;
                }
        // Without this, a picture with nothing drawn would pass the containment check.
        EXPECT_GT(drawn, frame.getWidth() * frame.getHeight() / 3) << clock;
    }
}

TEST_F(CardPainting, MidFlipShowsOnlyTheIncomingCardOnTop)
{
    // p = 0.5: the front has gone, the back is opaque.
    const auto half = paintAt(20.32f);
    EXPECT_EQ(half.getPixelAt(centre.x, centre.y), juce::Colour(blue));
    // The four shadow layers together reach an alpha of about 0.252, so their red of 0x40 comes to
    // about 16 when premultiplied. Anything above 17 would have to come from the red front.
    for (int y = frame.getY(); y < frame.getBottom(); ++y)
        for (int x = frame.getX(); x < frame.getRight(); ++x)
            ASSERT_LE(half.getPixelAt(x, y).getPixelARGB().getRed(), 17) << "only shadows, no trace of the front at " << x << ", " << y;

    // p = 0.25 of the change back: the front comes in over the back at alpha 0.1035.
    const auto quarter = paintAt(24.30f);
    int overlap = 0, strongest = 0;
    for (int y = frame.getY(); y < frame.getBottom(); ++y)
        for (int x = frame.getX(); x < frame.getRight(); ++x)
            if (const auto c = quarter.getPixelAt(x, y); c.getBlue() > 0x80)
            {
                // Premultiplied red measures how much the front card adds to the pixel. At alpha
                // 0.1035 that is about 26 of 255, while its own shadow adds only about 2, so a
                // threshold of 10 counts the face and not the shadow.
                const int redPremultiplied = c.getPixelARGB().getRed();
                overlap += redPremultiplied > 10 ? 1 : 0;
                strongest = std::max(strongest, redPremultiplied);
            }
    EXPECT_GT(overlap, 500) << "the front covers much of the back";
    EXPECT_NEAR(strongest, 0.1035f * 255.0f, 4.0f);
}

TEST_F(CardPainting, ABentCardsTopEdgeNarrowsAndDrops)
{
    const auto pose = card::sceneAt(20.32f).cards[0].pose;
    ASSERT_GT(pose.lift, 0.5f);
    const auto image = paintAt(20.32f);
    const auto C = card::cardRect(editor.designArea(design::cardRest).toFloat(), pose);
    const auto top = card::bandEdge(C, pose.lift, 0.0f);
    // bandEdge works on the unrotated card, so each sample point is turned about the card's centre
    // before its pixel is read.
    const auto turn = juce::AffineTransform::rotation(pose.rot, C.getCentreX(), C.getCentreY());
    const auto isCard = [&](float x, float y) {
        const auto p = juce::Point<float>(x, y).transformedBy(turn);
        const auto c = image.getPixelAt((int)std::floor(p.x), (int)std::floor(p.y));
        // Shadow pixels have little blue and low alpha, so both limits are needed to accept only
        // the card's face.
        return c.getAlpha() > 200 && c.getBlue() > 0xc0;
    };
    // A flat card would reach up to C's top edge and out to its corners.
    ASSERT_GT(top.y - C.getY(), 4.0f);
    // The top edge moves left as it narrows, so its middle is taken from the edge itself and not
    // from the card's centre.
    const float mid = (top.left + top.right) / 2.0f;
    EXPECT_TRUE(isCard(mid, top.y + 2.0f));
    EXPECT_FALSE(isCard(mid, top.y - 2.0f));
    EXPECT_TRUE(isCard(top.left + 3.0f, top.y + 3.0f));
    EXPECT_FALSE(isCard(top.left - 2.0f, top.y + 3.0f));
    EXPECT_FALSE(isCard(top.right + 2.0f, top.y + 3.0f));
}

TEST_F(CardPainting, MissingPicturesStillCastTheirShadow)
{
    auto images = Access::images(editor);
    images.cardFront = {};
    images.cardBack = {};
    // Four stacked layers of 0x402611 at 0.055, 0.065, 0.075 and 0.085.
    const float alpha = 1.0f - 0.945f * 0.935f * 0.925f * 0.915f;
    // At rest the card's alpha is 1, so the layers keep their full strength: 0.252 × 255 is about
    // 64 for alpha, and red, green and blue come to about 16, 10 and 4.
    const auto shadow = paintAt(19.99f).getPixelAt(centre.x, centre.y).getPixelARGB();
    EXPECT_NEAR(shadow.getAlpha(), alpha * 255.0f, 2.0f);
    // Each faint layer may lose a level per channel to 8-bit blending.
    EXPECT_NEAR(shadow.getRed(), alpha * 0x40, 4.0f);
    EXPECT_NEAR(shadow.getGreen(), alpha * 0x26, 4.0f);
    EXPECT_NEAR(shadow.getBlue(), alpha * 0x11, 4.0f);
}

TEST(CardAnimation, SmallestWindowAndMissingPicturesPaintWithoutError)
{
    for (const bool withImages : {true, false})
    {
        EditorUnderTest t(fullChainVariant);
        auto& editor = *t.editor;
        editor.setSize(820, 273);
        if (!withImages)
        {
            Access::images(editor).cardFront = {};
            Access::images(editor).cardBack = {};
        }
        juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g(image);
        // Created after the window is set up, so that only assertions raised while drawing are
        // caught.
        LogCapture log;
        // The clocks cover rest and both changes, ending just before the second change finishes at
        // 24.14 + 0.64 = 24.78.
        for (const float clock : {0.0f, 20.05f, 20.2f, 20.4f, 20.6f, 24.2f, 24.5f, 24.77f, 24.7799f})
        {
            Access::state(editor).cardClock = clock;
            Access::drawCardAnimation(editor, g);
        }
        EXPECT_FALSE(log.sawAssertion()) << log.text();
    }
}
} // namespace
