// The five section scenes: their numbers, what a bypassed or idle section shows, and robustness.
#include "EditorFixture.h"
#include "editor/SceneGeometry.h"
#include "editor/raster/Kernels.h"
#include "editor/scenes/SceneColours.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Checks the section scenes at two levels: first the pure geometry functions against worked
// numbers, then the painted pixels. The painting tests write enable, activity and level values
// straight into the editor, draw one section into a transparent image and compare it with a second
// picture or with the panel beneath. No test here ticks the editor, so the values set just before
// a paint are the ones it shows. The five constants serve both as section indices and as the
// variant of a single-section product.
constexpr int bodyScene = 0, tapeScene = 1, sheenScene = 2, attackScene = 3, densityScene = 4;
using Access = EditorTestAccess;

TEST(SceneGeometry, BodyGrowsWithActivityAndPulse)
{
    // The area is off the origin and not square, so a figure that forgets the offset or swaps
    // width and height gives wrong numbers. Idle sprite: 0.64 * 200 = 128 wide, centred at 10 +
    // (200 - 128) / 2 = 46.
    const juce::Rectangle<float> area(10.0f, 20.0f, 200.0f, 100.0f);
    const auto idle = scenes::bodyFigure(area, 0.0f, 1.0f, 1.0f);
    expectNearRect(idle.sprite, {46.0f, 28.0f, 128.0f, 84.0f}, "0.64 of the width, 0.84 of the height");
    // The pulse argument is 1 here, yet there is no glow and no growth: without activity a pulse
    // has nothing to enlarge.
    EXPECT_TRUE(idle.glow.isEmpty());
    EXPECT_NEAR(idle.spriteOpacity, 0.22f, 1e-6f);

    const auto busy = scenes::bodyFigure(area, 1.0f, 0.0f, 1.0f);
    expectNearRect(busy.sprite, area, "the whole area");
    // 13 % of the width is 26, added on all four sides, top and bottom included: x is 10 - 26 =
    // -16 and the height is 100 + 52 = 152.
    expectNearRect(busy.glow, {-16.0f, -6.0f, 252.0f, 152.0f}, "glow 13 % of the width around it");
    EXPECT_NEAR(busy.glowAlpha, 0.095f, 1e-6f);

    EXPECT_NEAR(scenes::bodyFigure(area, 0.5f, 0.0f, 1.0f).glowAlpha, 0.095f * 0.25f, 1e-6f) << "the square of a";

    // Growth is about the centre: 200 * 1.065 = 213, so x is 110 - 106.5 = 3.5. The last argument,
    // 0.5, halves both alphas but leaves the size alone.
    const auto pulsing = scenes::bodyFigure(area, 1.0f, 1.0f, 0.5f);
    expectNearRect(pulsing.sprite, {3.5f, 17.75f, 213.0f, 104.5f}, "the pulse adds 6.5 % and 4.5 %");
    EXPECT_NEAR(pulsing.glowAlpha, 0.205f * 0.5f, 1e-6f);
    EXPECT_NEAR(pulsing.spriteOpacity, 0.5f, 1e-6f);
}

TEST(SceneGeometry, SolarFramesBlendForwardAndJoinUpAtTheWrap)
{
    // The current frame, four above the whole part of the position, stays at full strength and the
    // next is laid over it at the fraction: 10.25 gives frame 14 at 0.8 and frame 15 at 0.25 * 0.8
    // = 0.2. From 28 on, a frame from the start of the cycle fades in as well, at 28.5 with 0.5 /
    // 4 * 0.8 = 0.1, so that the wrap at 32 does not jump. A negative position wraps to 31.5, and
    // NaN counts as 0.
    struct Case
    {
        float position;
        std::vector<std::pair<int, float>> draws; // frame index and alpha, for strength 0.8
    } const cases[] = {
        {0.0f, {{4, 0.8f}, {5, 0.0f}}},
        {10.25f, {{14, 0.8f}, {15, 0.2f}}},
        {28.5f, {{32, 0.8f}, {33, 0.4f}, {0, 0.1f}}},
        {31.5f, {{35, 0.8f}, {3, 0.7f}}}, // no frame 36; the wrap frame at (31.5 - 28) / 4
        {32.0f, {{4, 0.8f}, {5, 0.0f}}},  // the position itself wraps
        {-0.5f, {{35, 0.8f}, {3, 0.7f}}},
        {std::nanf(""), {{4, 0.8f}, {5, 0.0f}}},
    };
    for (const auto& c : cases)
    {
        const auto choice = scenes::solarFrames(c.position, 0.8f);
        // An assertion that stops the test, because the loop below indexes the draws up to the
        // expected count.
        ASSERT_EQ(choice.count, (int)c.draws.size()) << c.position;
        for (size_t k = 0; k < c.draws.size(); ++k)
        {
            EXPECT_EQ(choice.draws[k].index, c.draws[k].first) << c.position;
            EXPECT_NEAR(choice.draws[k].alpha, c.draws[k].second, 1e-5f) << c.position;
        }
    }
}

TEST(SceneGeometry, AttackTraceIsNormalisedToItsPeakAndTapered)
{
    std::array<float, scenes::scopePoints> scope{};
    EXPECT_NEAR(scenes::attackGain(scope, 1.0f), 9.2f, 1e-5f) << "silence counts as a peak of 0.1";
    scope[100] = 0.05f;
    EXPECT_NEAR(scenes::attackGain(scope, 1.0f), 9.2f, 1e-5f);
    // The gain is a target height divided by the peak, and activity raises the target from 0.5 to
    // 0.92. A peak of 0.05 is still under the floor, so this is 0.5 / 0.1 = 5; at activity 0.5 the
    // target is 0.71.
    EXPECT_NEAR(scenes::attackGain(scope, 0.0f), 5.0f, 1e-5f);
    scope[7] = -0.8f;
    EXPECT_NEAR(scenes::attackGain(scope, 0.5f), 0.71f / 0.8f, 1e-5f) << "the peak is the largest magnitude";

    const auto area = scenes::attackScopeArea({0.0f, 0.0f, 200.0f, 100.0f});
    EXPECT_NEAR(area.x0, 7.0f, 1e-4f);
    EXPECT_NEAR(area.width, 186.0f, 1e-4f);
    EXPECT_NEAR(area.midY, 50.0f, 1e-4f);
    EXPECT_NEAR(area.height, 66.0f, 1e-4f);

    scope.fill(1.0f);
    // A sample of 1 with gain 3 is cut to 1, which is 0.48 of the height: 0.48 * 66 = 31.68 above
    // the middle. Both ends stay on the middle line because the taper is 0 there.
    const auto trace = scenes::attackTrace(area, scope, 3.0f); // clipped to the full half range
    EXPECT_EQ(trace.front(), juce::Point<float>(7.0f, 50.0f));
    EXPECT_EQ(trace.back(), juce::Point<float>(193.0f, 50.0f));
    EXPECT_NEAR(trace[128].y, 50.0f - 0.48f * 66.0f, 1e-4f);
    // The taper rises over the first twelfth: point 10 has 12 * 10 / 255 = 0.47 of the full swing,
    // while point 22 gives 1.04 and is held at 1.
    EXPECT_NEAR(trace[10].y, 50.0f - 12.0f * 10.0f / 255.0f * 0.48f * 66.0f, 1e-3f) << "inside the taper";
    EXPECT_NEAR(trace[22].y, 50.0f - 0.48f * 66.0f, 1e-4f) << "past the first twelfth";
}

TEST(SceneGeometry, DensityDotOnTheTurningSphere)
{
    // Dot 5 with the sphere turned by 0.5 rad, worked out by hand from the sphere's construction.
    const auto cloud = scenes::densityCloud({0.0f, 0.0f, 200.0f, 100.0f}, 1.0f, 1.0f, 0.5f, 0.5f);
    const auto& dot = cloud.dots[5];
    EXPECT_NEAR(dot.centre.x, 120.98993f, 2e-3f);
    EXPECT_NEAR(dot.centre.y, 77.95761f, 2e-3f);
    EXPECT_NEAR(dot.size, 3.171983f, 1e-4f);
    EXPECT_NEAR(dot.brightness, 0.624047f, 1e-5f);
    EXPECT_NEAR(dot.whiteness, 0.278802f, 1e-5f);
    const auto halo = scenes::densityHalo(dot);
    // The halo is checked relative to the dot, so it must follow the dot's size and centre
    // whatever those are.
    EXPECT_NEAR(halo.getWidth(), 2.28f * dot.size, 1e-4f);
    EXPECT_NEAR(halo.getCentreX(), dot.centre.x, 1e-4f);
    EXPECT_NEAR(cloud.haloAlpha, 0.5f * 0.23f + 0.12f, 1e-6f);
}

juce::Image paintScene(ZephaneEditor& editor, int section)
{
    // A juce::Image needs at least one pixel each way, hence the lower bound. The image starts
    // cleared to transparent, which is what lets isBlank() judge by alpha alone.
    juce::Image image(juce::Image::ARGB, std::max(1, editor.getWidth()), std::max(1, editor.getHeight()), true);
    juce::Graphics g(image);
    Access::drawSectionScene(editor, g, section);
    return image;
}

bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

// Scenes painted one at a time into a transparent picture of the full-chain window.
struct ScenePainting : testing::Test
{
    EditorUnderTest t{fullChainVariant};
    // Bound after t, since members are initialised in the order they are declared; swapping the
    // two would read t before it exists.
    ZephaneEditor& editor = *t.editor;

    ScenePainting()
    {
        // No sound: only what the activity and enable levels themselves show.
        for (int i = 0; i < numSections; ++i)
            set(i, 1.0f, 0.0f);
    }

    // Sets the shown levels themselves rather than the parameters, so no fade has to run before
    // painting.
    void set(int section, float enable, float activity)
    {
        auto& dial = Access::dial(editor, dialOfSection(section));
        dial.enableLevel = enable;
        dial.activity = activity;
    }

    // Asked for anew at each call, because the areas change when a test resizes the editor.
    juce::Rectangle<int> area(int section) { return Access::sceneAreas(editor)[(size_t)section]; }

    juce::Image paint(int section) { return paintScene(editor, section); }

    // "OFF" as a bypassed scene shows it, at the given alpha, and nothing else.
    juce::Image off(int section, float alpha)
    {
        // As large as the picture from paintScene(), so the two can be compared pixel by pixel at
        // the same coordinates. At alpha 0 it stays blank, which is how a case expects nothing at
        // all.
        juce::Image image(juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g(image);
        g.setColour(juce::Colour(0xffa9a9a9).withAlpha(alpha));
        g.setFont(juce::Font((float)editor.getHeight() * 0.038f, juce::Font::bold));
        g.drawText("OFF", area(section), juce::Justification::centred, true);
        return image;
    }

    static int differences(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> within)
    {
        int count = 0;
        for (int y = within.getY(); y < within.getBottom(); ++y)
            for (int x = within.getX(); x < within.getRight(); ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return count;
    }

    // No tolerance: one pixel that differs in any channel fails.
    static void expectSame(const juce::Image& seen, const juce::Image& expected, const std::string& what)
    {
        EXPECT_EQ(differences(seen, expected, seen.getBounds()), 0) << what;
    }
};

TEST_F(ScenePainting, BypassedOrIdleScenesShowOnlyTheirOff)
{
    // Half enabled and idle, Sheen and Density show OFF at 1 - 0.5 and nothing of themselves.
    // Body, Tape and Attack appear only fully bypassed, because when enabled they draw something
    // even at rest: a faint sprite, the reels, the centre line.
    struct Case
    {
        int section;
        float enable, activity;
        float offAlpha; // 0: nothing at all is drawn
    } const cases[] = {
        {bodyScene, 0.0f, 1.0f, 1.0f},    {tapeScene, 0.0f, 1.0f, 1.0f},   {sheenScene, 0.0f, 1.0f, 1.0f},
        {attackScene, 0.0f, 1.0f, 1.0f},  {densityScene, 0.0f, 1.0f, 1.0f}, {sheenScene, 0.5f, 0.0f, 0.5f},
        {densityScene, 0.5f, 0.0f, 0.5f}, {sheenScene, 1.0f, 0.0f, 0.0f},  {densityScene, 1.0f, 0.0f, 0.0f},
    };
    // Held by value, but its fields refer to the editor's own state, so assignments here reach the
    // next paint. Loud levels and a full scope make a scene that ignores its bypass visible.
    auto state = Access::state(editor);
    state.levelDisplay = 0.8f;
    state.pulsedLevel = 0.8f;
    state.scope.fill(0.5f);
    for (const auto& c : cases)
    {
        set(c.section, c.enable, c.activity);
        expectSame(paint(c.section), off(c.section, c.offAlpha),
                   "section " + std::to_string(c.section) + " enable " + std::to_string(c.enable));
        set(c.section, 1.0f, 0.0f);
    }
}

TEST_F(ScenePainting, NothingWithoutTheLayoutPictureOrWithoutAnArea)
{
    set(bodyScene, 0.0f, 1.0f);
    // The control: the same scene does paint something, so the blank pictures below come from what
    // is taken away.
    ASSERT_FALSE(isBlank(paint(bodyScene))) << "OFF while all is there";

    editor.setSize(3, 1);
    ASSERT_TRUE(area(bodyScene).isEmpty());
    // The backdrop is still there, so the missing area alone must explain the blank picture.
    ASSERT_TRUE(Access::images(editor).backdrop.isValid());
    EXPECT_TRUE(isBlank(paint(bodyScene))) << "no area";

    // The usual size brings the areas back before the backdrop is removed, so that only one thing
    // is missing at a time.
    editor.setSize(1200, 400);
    Access::images(editor).backdrop = {};
    EXPECT_TRUE(isBlank(paint(bodyScene))) << "no backdrop: not even OFF";

    // A single-section product needs its plate instead.
    EditorUnderTest single(attackScene);
    // Bypassed, so OFF would show if the plate were not required.
    Access::dial(*single.editor, dialOfSection(attackScene)).enableLevel = 0.0f;
    Access::images(*single.editor).sectionPlate = {};
    EXPECT_TRUE(isBlank(paintScene(*single.editor, attackScene)));
}

TEST_F(ScenePainting, AttackShowsOnlyItsCentreLineBelowTheLevelThreshold)
{
    set(attackScene, 1.0f, 1.0f);
    auto state = Access::state(editor);
    for (size_t n = 0; n < state.scope.size(); ++n)
        state.scope[n] = std::sin((float)n * 0.3f);
    const auto R = area(attackScene);
    const auto scope = scenes::attackScopeArea(R.toFloat());
    // Scene pixels count from the scene's own corner, so the editor's row is shifted by the area's
    // top.
    const int lineY = juce::roundToInt(scope.midY) - R.getY();

    // The scene's own pixels (at scale 1, one per editor pixel from the scene's corner) against the
    // panel it is drawn over.
    auto& scene = Access::scene(editor, attackScene);
    // Returns a deep copy: a juce::Image is a shared handle, and a later drawing into the same
    // pixels would otherwise change the picture kept for comparison.
    const auto drawn = [&] {
        paint(attackScene);
        return scene.pixels(Access::reading(editor)).createCopy();
    };
    const auto& beneath = scene.beneath();

    // Just under the threshold, with a full sine in the scope: a trace drawn by mistake would
    // leave the centre row and fail below.
    state.levelDisplay = 0.002f;
    const auto quiet = drawn();
    int linePixels = 0;
    for (int y = 0; y < quiet.getHeight(); ++y)
        for (int x = 0; x < quiet.getWidth(); ++x)
            if (const auto c = quiet.getPixelAt(x, y); colourDistance(c, beneath.getPixelAt(x, y)) > 0)
            {
                ASSERT_EQ(y, lineY) << "only the centre line, at " << x << ", " << y;
                EXPECT_GE(x + R.getX(), (int)scope.x0);
                EXPECT_LE(x + R.getX(), (int)(scope.x0 + scope.width));
                ++linePixels;
                // One sample column, ten pixels in from the line's start, is enough for the
                // colour: the line's tint at 14 % over the panel, give or take rounding.
                if (x + R.getX() == (int)scope.x0 + 10)
                {
                    const auto under = beneath.getPixelAt(x, y);
                    EXPECT_LE(colourDistance(c, under.interpolatedWith(juce::Colour(0xffffbd65), 0.14f)), 3);
                }
            }
    // All counted pixels lie in one row, so their number is the line's length; this catches gaps
    // and a line that stops short.
    EXPECT_NEAR(linePixels, (int)scope.width, 2);

    // At the threshold a trace is drawn; over a silent buffer it lies flat on the line.
    state.levelDisplay = 0.003f;
    EXPECT_GT(differences(drawn(), quiet, quiet.getBounds()), 0);
    state.levelDisplay = 0.8f;
    state.scope.fill(0.0f);
    const auto flat = drawn();
    for (int y = 0; y < flat.getHeight(); ++y)
        for (int x = 0; x < flat.getWidth(); ++x)
            if (colourDistance(flat.getPixelAt(x, y), beneath.getPixelAt(x, y)) > 0)
            {
                // The half moves from the pixel's top edge to its centre, the point to measure
                // from when comparing with midY.
                ASSERT_LE(std::abs((float)(y + R.getY()) + 0.5f - scope.midY), 3.0f) << x << ", " << y;
            }
    // The faint centre line alone would also pass the loop above; a difference this large shows
    // that the trace itself was drawn.
    EXPECT_GT(colourDistance(flat.getPixelAt((int)scope.x0 + 50 - R.getX(), lineY),
                             beneath.getPixelAt((int)scope.x0 + 50 - R.getX(), lineY)),
              100);
}

TEST_F(ScenePainting, IdleTapeStillTurnsItsReelsWithItsLampsDark)
{
    auto state = Access::state(editor);
    auto& tapeScene_ = Access::tape(editor);
    // Full levels with activity still at 0 from the fixture: the lamps must stay dark because of
    // the activity, not for lack of signal.
    state.levelDisplay = 1.0f;
    state.pulsedLevel = 1.0f;
    const auto tape = area(tapeScene);

    state.reelAngle = 0.0f;
    const auto still = paint(tapeScene);
    state.reelAngle = 0.7f;
    const auto turned = paint(tapeScene);
    EXPECT_GT(differences(still, turned, tape), 500) << "the reels turn without activity";

    // Without activity the lit lamp picture is drawn at opacity 0: removing it changes nothing.
    const auto ledOn = tapeScene_.lampOn(), ledOff = tapeScene_.lampOff();
    tapeScene_.setLampPictures({}, ledOff);
    // Compared with the turned picture, since the reel angle is still 0.7.
    expectSame(paint(tapeScene), turned, "idle lamps");

    // The lit picture goes back before the busy paint, then is taken away again: the same removal
    // that changed nothing at rest must now show.
    tapeScene_.setLampPictures(ledOn, ledOff);
    set(tapeScene, 1.0f, 1.0f);
    const auto lit = paint(tapeScene);
    tapeScene_.setLampPictures({}, ledOff);
    EXPECT_GT(differences(paint(tapeScene), lit, tape), 50) << "a busy tape lights its lamps";
}

// Each lamp's picture is drawn once for the size as it lands on the scene, then laid at its strength:
// within a level of rounding of the picture drawn from its full size at that strength each tick.
TEST_F(ScenePainting, TapeLampsPlacedOnceLayAsTheirPicturesDrawnAtTheirStrength)
{
    auto& tape = Access::tape(editor);
    tape.reels = {}; // the lamps alone, over the panel
    const float scale = tape.getScale();
    const auto origin = tape.deviceOrigin().toFloat();
    // From editor pixels to the scene's own pixels: scale first, then subtract the scene's corner,
    // which is already in device pixels. At scale 2 with the corner at 300, x = 160 lands on 20.
    const auto device = [&](juce::Rectangle<float> r) {
        return juce::Rectangle<float>(r.getX() * scale - origin.x, r.getY() * scale - origin.y, r.getWidth() * scale,
                                      r.getHeight() * scale);
    };
    struct Case
    {
        float level, pulsed;
    } const cases[] = {{0.0f, 0.0f}, {0.3f, 0.2f}, {0.6f, 0.9f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SceneReading r;
        r.activity[tapeSection] = 0.8f;
        r.enabled[tapeSection] = 1.0f;
        r.levelDisplay = c.level;
        r.pulsedLevel = c.pulsed;
        tape.redraw();
        const auto laid = tape.pixels(r).createCopy();

        // The expected picture is built on a copy of the panel, so drawing the lamps leaves
        // beneath() unchanged for the count further down. The canvas draws into the pixels of this
        // copy.
        const auto expected = tape.beneath().createCopy();
        const auto canvas = canvasOf(expected);
        // 0.8 and 1.0 repeat the activity and enable put in the reading above; change them
        // together or the two pictures use different strengths.
        const float lamp = scenes::tapeLampLevel(r.pulsedLevel, r.levelDisplay, 0.8f, 1.0f);
        for (const auto& lampArea : tape.lampAreas)
        {
            const auto socket = device(scenes::lampSocket(lampArea.toFloat()));
            // The order matters: socket, then the dark lamp at full opacity, then the lit one over
            // it at the lamp's strength.
            raster::fillEllipse(canvas, socket.getX(), socket.getY(), socket.getWidth(), socket.getHeight(),
                                sceneColour(colours::lampSocket, 1.0f));
            const auto L = device(lampArea.toFloat());
            for (const auto& [picture, opacity] : {std::pair{&tape.lampOff(), 1.0f}, std::pair{&tape.lampOn(), lamp}})
                raster::drawImage(canvas, picture->texture,
                                  raster::Affine::placing((float)picture->texture.width,
                                                          (float)picture->texture.height, L.getX(), L.getY(),
                                                          L.getWidth(), L.getHeight()),
                                  opacity);
        }

        int worst = 0, lampPixels = 0;
        for (int y = 0; y < laid.getHeight(); ++y)
            for (int x = 0; x < laid.getWidth(); ++x)
            {
                const auto a = laid.getPixelAt(x, y), b = expected.getPixelAt(x, y);
                worst = std::max({worst, std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                  std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
                // Counts where the expected picture departs from the bare panel, so that two
                // pictures without lamps cannot pass as equal. Even at level 0 the socket and the
                // dark lamp are there.
                lampPixels += b != tape.beneath().getPixelAt(x, y) ? 1 : 0;
            }
        EXPECT_LE(worst, 1) << "level " << c.level;
        EXPECT_GT(lampPixels, 200) << "the lamps are drawn at level " << c.level;
    }
}

TEST(SectionScenes, DegenerateSizesStatesAndMissingPicturesPaintWithoutError)
{
    struct Product
    {
        int variant, width, height;
    } const products[] = {{fullChainVariant, 820, 273},  {bodyScene, 240, 320},   {tapeScene, 240, 320},
                          {sheenScene, 240, 320}, {attackScene, 240, 320}, {densityScene, 240, 320}};
    for (const auto& product : products)
        for (const bool withImages : {true, false})
        {
            EditorUnderTest t(product.variant);
            auto& editor = *t.editor;
            editor.setSize(product.width, product.height);
            if (!withImages)
            {
                // Like the state, this object refers to the editor's own pictures, so clearing its
                // fields removes them from the editor.
                auto images = Access::images(editor);
                images.ledOn = images.ledOff = {};
                Access::removeScenePictures(editor);
            }
            auto state = Access::state(editor);
            state.levelDisplay = 1.0f;
            state.levelRise = 1.0f;
            state.pulsedLevel = 1.0f;
            // Just below the wrap at 32, where the frame from the start of the cycle is almost
            // fully blended in.
            state.solarFrame = 31.99f;
            state.sheenDrive = 1.0f;
            state.densityDrive = 1.0f;
            state.bodyPulse = 1.0f;
            // Full swings between neighbouring samples give the steepest trace the scope can ask
            // for.
            for (size_t n = 0; n < state.scope.size(); ++n)
                state.scope[n] = n % 2 == 0 ? 1.0f : -1.0f;

            juce::Image image(juce::Image::ARGB, std::max(1, editor.getWidth()), std::max(1, editor.getHeight()), true);
            juce::Graphics g(image);
            // A failed JUCE assertion does not fail a GoogleTest by itself, so the log is captured
            // around the painting and searched afterwards. The pixels are not examined.
            LogCapture log;
            // Activity runs against the enable level, from 0 with 1 to 1 with 0; 0.0005 is a
            // section all but bypassed, with activity 0.9995.
            for (const float level : {0.0f, 0.0005f, 0.5f, 1.0f})
                for (int i = 0; i < numSections; ++i)
                {
                    if (!isFullChain(product.variant) && i != product.variant)
                        continue;
                    auto& dial = Access::dial(editor, dialOfSection(i));
                    dial.enableLevel = level;
                    dial.activity = 1.0f - level;
                    Access::drawSectionScene(editor, g, i);
                }
            EXPECT_FALSE(log.sawAssertion()) << log.text();
        }
}
} // namespace
