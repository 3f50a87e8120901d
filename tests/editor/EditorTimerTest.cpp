// The 60 Hz animation, driven tick by tick with the test's own clock and showing state.
#include "EditorFixture.h"
#include "editor/Animation.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using Access = EditorTestAccess;

juce::Rectangle<int> plateArea(ZephaneEditor& editor, int s)
{
    return editor.designArea(design::plateX[s], design::plateY, design::plateWidth[s], design::plateHeight);
}

bool contains(const std::vector<juce::Rectangle<int>>& list, juce::Rectangle<int> r)
{
    return std::find(list.begin(), list.end(), r) != list.end();
}

// Moves a parameter far, as the host would, and lets the controls take it in as a tick's start does.
void moveFar(EditorUnderTest& t, const char* id)
{
    auto& p = t.parameter(id);
    p.setValueNotifyingHost(p.getValue() < 0.5f ? 0.9f : 0.1f);
    Access::pollParameters(*t.editor);
}

TEST(EditorTimer, AHiddenWindowOnlyKeepsItsClockAndStopsTheAnalysis)
{
    EditorUnderTest t(fullChainVariant);
    t.parameter("air").setValueNotifyingHost(0.5f);
    t.tick();
    EXPECT_TRUE(t.feed().active.load());

    t.showing = false;
    t.publish(0.5f, 0.1f, 0.1f, 0.0f);
    t.feed().inputClip.store(true);
    t.repaints.clear();
    const auto before = Access::display(*t.editor);
    for (int i = 0; i < 30; ++i)
        t.tick();
    const auto after = Access::display(*t.editor);
    EXPECT_FALSE(t.feed().active.load());
    EXPECT_TRUE(t.repaints.empty());
    EXPECT_EQ(after.levelDisplay, before.levelDisplay);
    EXPECT_EQ(after.solarFrame, before.solarFrame);
    EXPECT_TRUE(t.feed().inputClip.load()) << "a hidden window does not take the clip flag";
    EXPECT_EQ(after.lastTickMs, t.clock);

    // Shown again after a long pause: the first tick moves the animations as a tick of 50 ms would,
    // not by five seconds' worth. A twin window in the same state takes a 50 ms and a 100 ms tick.
    auto twinStep = [&](double ms) {
        EditorUnderTest twin(fullChainVariant);
        twin.parameter("air").setValueNotifyingHost(0.5f);
        twin.tick();
        twin.showing = false;
        twin.publish(0.5f, 0.1f, 0.1f, 0.0f);
        for (int i = 0; i < 30; ++i)
            twin.tick();
        const float start = Access::display(*twin.editor).solarFrame;
        twin.showing = true;
        twin.tick(ms);
        return Access::display(*twin.editor).solarFrame - start;
    };
    t.showing = true;
    t.tick(5000.0);
    const auto resumed = Access::display(*t.editor);
    EXPECT_TRUE(t.feed().active.load());
    EXPECT_GT(resumed.solarFrame - after.solarFrame, 0.0f) << "it moves";
    EXPECT_FLOAT_EQ(resumed.solarFrame - after.solarFrame, twinStep(50.0));
    EXPECT_FLOAT_EQ(twinStep(100.0), twinStep(50.0)) << "a long tick counts as 50 ms";
    EXPECT_FALSE(t.feed().inputClip.load());
    EXPECT_EQ(resumed.eventLamp, 0.0f) << "a clip flag from before the analysis ran is stale";
}

TEST(EditorTimer, ClosingStopsTheAnalysisAndReopeningStartsItAfreshOnTheNextTick)
{
    EditorUnderTest t(fullChainVariant);
    for (const char* id : {"weight", "heat", "air", "punch", "ignite"})
        t.parameter(id).setValueNotifyingHost(0.6f);
    t.tick();
    ASSERT_TRUE(t.feed().active.load());

    // The first window's last chunk, loud, on a beat, with a mid transient and a clip it never took.
    for (int i = 0; i < 10; ++i)
        t.feed().scope[(size_t)i].store(0.5f);
    t.feed().scopeCount.store(10);
    t.publish(0.5f, 0.1f, 0.3f, 0.1f, 0.5f);
    t.feed().inputClip.store(true);
    t.editor.reset();
    EXPECT_FALSE(t.feed().active.load());

    t.reopen();
    EXPECT_FALSE(t.feed().active.load()) << "not before the first tick";
    t.repaints.clear();
    t.tick();
    EXPECT_TRUE(t.feed().active.load());
    const auto d = Access::display(*t.editor);
    for (float v : {d.levelDisplay, d.sheenDrive, d.bodyPulse, d.pulsedLevel, d.badgeFlash, d.eventLamp})
        EXPECT_EQ(v, 0.0f);
    EditorUnderTest fresh(fullChainVariant);
    fresh.tick();
    EXPECT_EQ(d.pulsePhase, Access::display(*fresh.editor).pulsePhase)
        << "free-running from the start, as a new window's, not the old window's beat";
    for (float v : Access::scope(*t.editor))
        EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(contains(t.repaints, t.editor->designArea(design::clipLamp)));
    EXPECT_FALSE(t.feed().inputClip.load()) << "the stale clip is dropped, not left for later";

    // What arrives while the new window shows is taken as usual.
    t.publish(0.5f);
    t.feed().inputClip.store(true);
    t.tick();
    EXPECT_GT(Access::display(*t.editor).levelDisplay, 0.0f);
    EXPECT_GT(Access::display(*t.editor).eventLamp, 0.0f);
    EXPECT_TRUE(contains(t.repaints, t.editor->designArea(design::clipLamp)));
}

TEST(EditorTimer, SettledAndSilentOnlyTheTurningScenesRepaint)
{
    EditorUnderTest t(fullChainVariant);
    for (const char* id : {"weight", "heat", "air", "punch", "ignite"})
        t.parameter(id).setValueNotifyingHost(0.6f);
    t.settle(100);
    const auto& scenes = Access::sceneAreas(*t.editor);

    // Two seconds, far from the card's flip. The badge blinks now and then whatever the audio.
    const auto badge = t.editor->designArea(design::makerBadge);
    t.repaints.clear();
    for (int i = 0; i < 120; ++i)
        t.tick();
    for (const auto& r : t.repaints)
        EXPECT_TRUE(r == scenes[2] || r == scenes[4] || r == badge) << r.toString();
    EXPECT_TRUE(contains(t.repaints, scenes[2]));
    EXPECT_TRUE(contains(t.repaints, scenes[4]));

    const auto d = Access::display(*t.editor);
    for (float v : {d.levelDisplay, d.sheenDrive, d.pulsedLevel, d.bodyPulse, d.reelSpeed, d.meterLevel})
        EXPECT_EQ(v, 0.0f);

    // Sheen and Density switched off: nothing at all but the badge's blink.
    t.parameter("sheen_enabled").setValueNotifyingHost(0.0f);
    t.parameter("density_enabled").setValueNotifyingHost(0.0f);
    for (int i = 0; i < 60; ++i)
        t.tick();
    t.repaints.clear();
    for (int i = 0; i < 60; ++i)
        t.tick();
    for (const auto& r : t.repaints)
        EXPECT_EQ(r, badge);
}

TEST(EditorTimer, ASingleSectionProductRepaintsOnlyItsOwnSection)
{
    for (int v = 0; v < numSections; ++v)
    {
        EditorUnderTest t(v);
        SCOPED_TRACE(sectionTable[v].displayName);
        t.parameter(sectionTable[v].amountId).setValueNotifyingHost(0.7f);
        t.feed().inputClip.store(true);
        t.reduction.store(0.5f);
        auto& dial = t.dial(dialOfSection(v));
        const std::vector<juce::Rectangle<int>> own{Access::sceneAreas(*t.editor)[(size_t)v],
                                                    plateArea(*t.editor, v), dial.getBounds()};
        for (int i = 0; i < 400; ++i)
        {
            if (i % 3 == 0)
                t.publish(0.3f + 0.2f * std::sin((float)i), 0.2f, 0.1f, 0.05f, i % 60 == 0 ? 0.0f : -1.0f);
            if (i == 200)
                t.parameter(sectionTable[v].enableId).setValueNotifyingHost(0.0f);
            t.tick();
        }
        EXPECT_FALSE(t.repaints.empty());
        for (const auto& r : t.repaints)
            EXPECT_TRUE(contains(own, r)) << r.toString();
        const auto d = Access::display(*t.editor);
        EXPECT_EQ(d.eventLamp, 0.0f);
        EXPECT_EQ(d.meterLevel, 0.0f);
        EXPECT_EQ(d.cardCycleStartMs, 0.0);
        EXPECT_EQ(d.badgeBlink, 0.0f);
    }
}

TEST(EditorTimer, LevelsCountOnlyWhileTheFeedIsFresh)
{
    EditorUnderTest t(fullChainVariant);
    t.publish(0.5f);
    float previous = 0.0f;
    for (int i = 0; i < 8; ++i) // the tick that sees the update, then up to 112 ms after it
    {
        t.tick();
        const float level = Access::display(*t.editor).levelDisplay;
        EXPECT_GT(level, previous) << i;
        previous = level;
    }
    t.tick(); // 128 ms after: stale, the level falls
    EXPECT_LT(Access::display(*t.editor).levelDisplay, previous);
    for (int i = 0; i < 200; ++i)
        t.tick();
    EXPECT_EQ(Access::display(*t.editor).levelDisplay, 0.0f);
}

TEST(EditorTimer, PulseFreeRunsAtTheTempoAndSnapsToTheHostsBeat)
{
    constexpr double tickMs = 16.0;
    // How far the pulse's phase moves over one second of ticks at `bpm` (0: no tempo known).
    auto cyclesPerSecond = [&](float bpm) {
        EditorUnderTest t(fullChainVariant);
        t.feed().tempoBpm.store(bpm);
        t.tick(tickMs);
        float moved = 0.0f, previous = Access::display(*t.editor).pulsePhase;
        for (int i = 0; i < 125; ++i) // 2 s
        {
            t.tick(tickMs);
            const float phase = Access::display(*t.editor).pulsePhase;
            moved += std::fmod(phase - previous + 1.0f, 1.0f);
            previous = phase;
        }
        return moved / 2.0f;
    };
    // Within the range of musical tempos the pulse follows the beat: one cycle per beat.
    for (float bpm : {60.0f, 90.0f, 120.0f, 174.0f})
        EXPECT_NEAR(cyclesPerSecond(bpm), bpm / 60.0f, 1e-3f) << bpm;
    // Beyond it, the pulse neither flickers nor stops: faster or slower than at the range's ends,
    // but never at the tempo itself.
    EXPECT_GT(cyclesPerSecond(600.0f), cyclesPerSecond(174.0f));
    EXPECT_LT(cyclesPerSecond(600.0f), 600.0f / 60.0f);
    EXPECT_LT(cyclesPerSecond(6.0f), cyclesPerSecond(60.0f));
    EXPECT_GT(cyclesPerSecond(6.0f), 6.0f / 60.0f);
    // With no tempo it still beats, as at a moderate tempo.
    EXPECT_GT(cyclesPerSecond(0.0f), cyclesPerSecond(6.0f));
    EXPECT_LT(cyclesPerSecond(0.0f), cyclesPerSecond(120.0f));

    // The host's beat, when it comes with the data, sets the phase; between data it runs on.
    EditorUnderTest t(fullChainVariant);
    t.feed().tempoBpm.store(120.0f);
    const float perTick = static_cast<float>(tickMs / 500.0); // a beat lasts 500 ms at 120 bpm
    t.publish(0.1f, 0, 0, 0, 0.3f);
    t.tick(tickMs);
    EXPECT_EQ(Access::display(*t.editor).pulsePhase, 0.3f) << "new data with a phase snaps, no advance";
    t.tick(tickMs);
    EXPECT_NEAR(Access::display(*t.editor).pulsePhase, 0.3f + perTick, 1e-5f);
    t.publish(0.1f, 0, 0, 0, -1.0f); // host stopped: new data without a phase keeps running
    t.tick(tickMs);
    EXPECT_NEAR(Access::display(*t.editor).pulsePhase, 0.3f + 2.0f * perTick, 1e-5f);
    t.tick(2000.0); // a stall moves it as a 50 ms tick would, a tenth of a beat here
    EXPECT_NEAR(Access::display(*t.editor).pulsePhase, 0.3f + 2.0f * perTick + 50.0f / 500.0f, 1e-5f);
}

TEST(EditorTimer, ClipLampLightsFor180msAndFurtherClipsExtendIt)
{
    EditorUnderTest t(fullChainVariant);
    const auto lamp = t.editor->designArea(design::clipLamp);
    t.tick(); // the window opens; the analysis runs from here on
    t.feed().inputClip.store(true);
    t.tick();
    const double first = t.clock;
    EXPECT_FALSE(t.feed().inputClip.load()) << "taken by the tick";
    EXPECT_EQ(Access::display(*t.editor).eventLampUntilMs, first + 180.0);
    EXPECT_TRUE(contains(t.repaints, lamp));

    for (int i = 0; i < 6; ++i)
        t.tick();
    t.feed().inputClip.store(true); // ~100 ms later
    t.tick();
    EXPECT_EQ(Access::display(*t.editor).eventLampUntilMs, t.clock + 180.0);
    const double lastClip = t.clock;
    while (t.clock + 16.0 < lastClip + 180.0)
        t.tick();
    EXPECT_EQ(Access::display(*t.editor).eventLamp, 1.0f) << "still lit up to the end";
    t.settle();
    EXPECT_EQ(Access::display(*t.editor).eventLamp, 0.0f);
}

TEST(EditorTimer, CardRepaintsOnlyInItsFlipWindows)
{
    EditorUnderTest t(fullChainVariant);
    const auto card = t.editor->designArea(design::cardFrame);
    t.tick();
    const double start = Access::display(*t.editor).cardCycleStartMs;
    EXPECT_EQ(start, t.clock);
    while (t.clock < start + 2 * 24780.0 + 1000.0)
    {
        t.repaints.clear();
        const float before = Access::display(*t.editor).cardClock;
        t.tick();
        const float now = Access::display(*t.editor).cardClock;
        const auto flipping = [](float c) { return (c - 20.0f >= 0.0f && c - 20.0f < 0.64f) || c - 20.0f >= 4.14f; };
        const bool inFlip = flipping(now);
        const bool wasInFlip = flipping(before);
        if (inFlip || wasInFlip)
        {
            EXPECT_TRUE(contains(t.repaints, card)) << now;
        }
        else if ((before >= 20.64f) == (now >= 20.64f))
        {
            EXPECT_FALSE(contains(t.repaints, card)) << now;
        }
    }
}

TEST(EditorTimer, MeterFollowsTheLimiterWithADeadBand)
{
    for (const bool limiterOn : {true, false})
    {
        EditorUnderTest t(fullChainVariant);
        t.parameter("limiter_enabled").setValueNotifyingHost(limiterOn ? 1.0f : 0.0f);
        for (int i = 0; i < 60; ++i)
            t.tick();
        const auto meter = Access::meterArea(*t.editor);
        const auto run = [&t, meter](int ticks) {
            bool repainted = false;
            for (int i = 0; i < ticks; ++i)
            {
                t.repaints.clear();
                t.tick();
                repainted = repainted || contains(t.repaints, meter);
            }
            return repainted;
        };

        // A limiter that is off lights no LED, so its meter never repaints; the level still moves.
        t.reduction.store(0.3f);
        EXPECT_EQ(run(1), limiterOn);
        EXPECT_EQ(run(100), limiterOn);
        const float risen = Access::display(*t.editor).meterLevel;
        EXPECT_GE(risen, 0.3f - 0.0055f);
        EXPECT_LE(risen, 0.3f);

        t.reduction.store(0.0f);
        EXPECT_EQ(run(200), limiterOn);
        const float fallen = Access::display(*t.editor).meterLevel;
        EXPECT_GT(fallen, 0.0f);
        EXPECT_LE(fallen, 0.0213f);
        EXPECT_FALSE(run(30)) << "settled within the dead band";
    }
}

TEST(EditorTimer, ScopeIsCopiedOnlyWhereTheAttackSceneShowsIt)
{
    struct Case
    {
        int variant;
        bool copies;
    } const cases[] = {{fullChainVariant, true}, {3, true}, {0, false}, {2, false}};
    for (const auto& c : cases)
    {
        EditorUnderTest t(c.variant);
        for (int i = 0; i < 10; ++i)
            t.feed().scope[(size_t)i].store(0.25f);
        t.feed().scopeCount.store(10);
        t.publish(0.2f);
        t.tick();
        const auto& scope = Access::scope(*t.editor);
        EXPECT_EQ(scope[245], 0.0f);
        EXPECT_EQ(scope[246], c.copies ? 0.25f : 0.0f) << c.variant;
        EXPECT_EQ(scope[255], c.copies ? 0.25f : 0.0f) << c.variant;
    }
}

TEST(EditorTimer, HostileFeedValuesNeverReachTheDisplayAsNonFinite)
{
    EditorUnderTest t(fullChainVariant);
    for (const char* id : {"weight", "heat", "air", "punch", "ignite"})
        t.parameter(id).setValueNotifyingHost(1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 200; ++i)
    {
        const float bad = i % 2 == 0 ? nan : inf;
        t.feed().tempoBpm.store(i % 3 == 0 ? nan : -inf);
        t.feed().scope[(size_t)i % 256].store(bad);
        t.feed().scopeCount.store(i);
        t.reduction.store(i % 4 == 0 ? nan : 7.0f);
        t.publish(bad, -bad, bad, inf, i % 5 == 0 ? nan : 3.5f);
        t.tick();
    }
    const auto d = Access::display(*t.editor);
    for (float v : {d.levelDisplay, d.levelRise, d.pulsePhase, d.pulsedLevel, d.reelSpeed, d.solarFrame, d.sheenDrive,
                    d.densityDrive, d.densitySpin, d.eventLamp, d.bodyPulse, d.midAverage, d.badgeFlash,
                    d.sunspotAngle, d.cardClock, d.solarSpin, d.reelAngle, d.meterLevel, d.badgeBlink})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(d.pulsePhase, 0.0f);
    EXPECT_LT(d.pulsePhase, 1.0f);
    EXPECT_LE(d.meterLevel, 1.0f);
    for (float v : Access::scope(*t.editor))
        EXPECT_TRUE(std::isfinite(v));
}

TEST(EditorTimer, SwitchingASectionFadesItsWholePlate)
{
    EditorUnderTest t(fullChainVariant);
    auto& dial = t.dial(dialOfSection(1));
    const auto plate = plateArea(*t.editor, 1);
    t.repaints.clear();
    t.parameter("tape_enabled").setValueNotifyingHost(0.0f); // as host automation would
    // Nothing drawn has moved yet, so nothing is repainted until the next tick moves the fade;
    // that tick repaints the whole plate, dial and scene included, without any mouse event.
    EXPECT_TRUE(t.repaints.empty());
    t.tick();
    EXPECT_TRUE(contains(t.repaints, plate));
    EXPECT_TRUE(plate.contains(dial.getBounds()));
    EXPECT_TRUE(plate.contains(Access::sceneAreas(*t.editor)[1]));
    EXPECT_NEAR(dial.enableLevel, std::exp(-0.016f / 0.075f), 1e-5f);
    t.settle();
    EXPECT_EQ(dial.enableLevel, 0.0f);
}

// What sets each control's display value (and the badge's) moving, its time constant, and the
// area a change of it repaints.
TEST(EditorTimer, ControlsAndTheBadgeGlideAndRepaintWhereTheyAre)
{
    using Test = EditorUnderTest;
    struct Case
    {
        const char* what;
        void (*start)(Test&);
        float (*value)(Test&);
        float (*target)(Test&);
        float tau;
        juce::Rectangle<int> (*area)(Test&);
        bool passes; // the cause goes away, so the value returns to 0
    };
    const Case cases[] = {
        {"switching the limiter warms its panel", [](Test& t) { moveFar(t, "limiter_enabled"); },
         [](Test& t) { return Access::limiterSwitch(*t.editor).onLevel; },
         [](Test& t) { return Access::limiterSwitch(*t.editor).getToggleState() ? 1.0f : 0.0f; }, 0.075f,
         [](Test& t) { return Access::limiterPanelArea(*t.editor); }, false},
        {"a click on the limiter switch glows and fades", [](Test& t) { Access::limiterSwitch(*t.editor).clicked(); },
         [](Test& t) { return Access::limiterSwitch(*t.editor).pressLevel; }, [](Test&) { return 0.0f; }, 0.035f,
         [](Test& t) { return Access::limiterSwitch(*t.editor).getBounds(); }, false},
        {"the threshold fader glides to its value", [](Test& t) { moveFar(t, "limiter_threshold"); },
         [](Test& t) { return Access::fader(*t.editor, 0).shownValue; },
         [](Test& t) { return (float)Access::fader(*t.editor, 0).getValue(); }, 0.035f,
         [](Test& t) { return Access::fader(*t.editor, 0).getBounds(); }, false},
        {"the release fader glides to its value", [](Test& t) { moveFar(t, "limiter_release"); },
         [](Test& t) { return Access::fader(*t.editor, 1).shownValue; },
         [](Test& t) { return (float)Access::fader(*t.editor, 1).getValue(); }, 0.035f,
         [](Test& t) { return Access::fader(*t.editor, 1).getBounds(); }, false},
        {"a held input dial glows", [](Test& t) { t.dial(0).pressed = true; },
         [](Test& t) { return t.dial(0).pressLevel; }, [](Test&) { return 1.0f; }, 0.035f,
         [](Test& t) { return t.dial(0).getBounds(); }, false},
        {"a moved output dial turns", [](Test& t) { moveFar(t, "out"); },
         [](Test& t) { return t.dial(1).shownProportion; },
         [](Test& t) { return (float)t.dial(1).valueToProportionOfLength(t.dial(1).getValue()); }, 0.035f,
         [](Test& t) { return t.dial(1).getBounds(); }, false},
        {"a held section dial glows", [](Test& t) { t.dial(5).pressed = true; },
         [](Test& t) { return t.dial(5).pressLevel; }, [](Test&) { return 1.0f; }, 0.035f,
         [](Test& t) { return t.dial(5).getBounds(); }, false},
        {"a moved section dial turns", [](Test& t) { moveFar(t, "ignite"); },
         [](Test& t) { return t.dial(6).shownProportion; },
         [](Test& t) { return (float)t.dial(6).valueToProportionOfLength(t.dial(6).getValue()); }, 0.035f,
         [](Test& t) { return t.dial(6).getBounds(); }, false},
        {"a mid-band transient lights the maker's badge", [](Test& t) { t.publish(0.1f, 0.01f, 0.06f, 0.01f); },
         [](Test& t) { return Access::display(*t.editor).badgeFlash; }, [](Test&) { return 0.6f; }, 0.035f,
         [](Test& t) { return t.editor->designArea(1447, 580, 136, 30); }, true},
    };
    for (const auto& c : cases)
    {
        Test t(fullChainVariant);
        c.start(t);
        const float from = c.value(t), to = c.target(t);
        ASSERT_GT(std::abs(to - from), 0.05f) << c.what;
        t.repaints.clear();
        t.tick();
        const float expected = from + (to - from) * (1.0f - std::exp(-0.016f / c.tau));
        EXPECT_NEAR(c.value(t), expected, 1e-5f * std::max(1.0f, std::abs(to - from))) << c.what;
        EXPECT_TRUE(contains(t.repaints, c.area(t))) << c.what;
        for (int i = 0; i < 60; ++i)
            t.tick();
        EXPECT_EQ(c.value(t), c.passes ? 0.0f : to) << c.what;
        EXPECT_EQ(Access::look(*t.editor).limiterGlow, Access::limiterSwitch(*t.editor).onLevel) << c.what;
    }
}

TEST(EditorTimer, DensityKeepsTurningHoweverLongItHasTurned)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    EditorUnderTest t(fullChainVariant);
    t.parameter("density_enabled").setValueNotifyingHost(1.0f);
    t.parameter("ignite").setValueNotifyingHost(0.6f);
    for (int i = 0; i < 30; ++i)
        t.tick();
    float& spin = Access::state(*t.editor).densitySpin;
    const float step = 0.24f * 0.016f; // silence: no level, no beat drive

    struct Case
    {
        const char* what;
        float from, to;
    } const cases[] = {
        {"an ordinary tick", 1.0f, 1.0f + step},
        {"a full turn wraps to the start", twoPi - 0.001f, step - 0.001f},
    };
    for (const auto& c : cases)
    {
        spin = c.from;
        t.tick();
        EXPECT_NEAR(spin, c.to, 1e-6f) << c.what;
    }

    // About ten hours of loud playback: out there a quiet tick's step is below half a float's ulp.
    spin = 70000.0f;
    t.tick();
    EXPECT_GE(spin, 0.0f);
    EXPECT_LT(spin, twoPi);
    const float before = spin;
    t.tick();
    EXPECT_NEAR(std::fmod(spin - before + twoPi, twoPi), step, 1e-6f) << "still turning";
}
// The badge blinks at random moments. With the test's own clock, two windows opened apart (as two
// runs of the picture tool are) must blink at the same moments, or a picture depends on the run.
TEST(EditorTimer, TheSameClockGivesTheSameBlinksInEveryWindow)
{
    auto blinksOver30Seconds = [] {
        EditorUnderTest t(fullChainVariant);
        std::vector<float> blinks;
        for (int i = 0; i < 1875; ++i)
        {
            t.tick();
            blinks.push_back(Access::display(*t.editor).badgeBlink);
        }
        return blinks;
    };
    const auto first = blinksOver30Seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a random seed would come from the time
    const auto second = blinksOver30Seconds();
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 0.5f) << "it blinked";
    EXPECT_EQ(first, second);
}

// The timer rests while nothing moves or the window is hidden, and ticks at full rate again as soon
// as something moves or the mouse touches the window.
TEST(EditorTimer, RestsWhileNothingMovesAndWakesForChangeOrTouch)
{
    EditorUnderTest t(bodySection);
    auto& editor = *t.editor;
    editor.startTimerHz(animation::tickHz); // the product's own timer, here driven by hand
    t.parameter(sectionTable[bodySection].amountId).setValueNotifyingHost(0.7f);
    const auto interval = [&] { return editor.getTimerInterval(); };
    const int full = 1000 / animation::tickHz, resting = 1000 / animation::restingTickHz;

    t.settle();
    for (int i = 0; i < animation::ticksBeforeResting; ++i)
        t.tick();
    EXPECT_EQ(interval(), resting) << "settled";

    t.publish(0.8f, 0.5f);
    t.tick();
    EXPECT_EQ(interval(), full) << "the music moves the scene";

    t.settle();
    for (int i = 0; i < animation::ticksBeforeResting; ++i)
        t.tick();
    ASSERT_EQ(interval(), resting);
    auto& dial = t.dial(dialOfSection(bodySection));
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &dial, &dial, now, {}, now, 1, false);
    editor.mouseDown(press);
    EXPECT_EQ(interval(), full) << "a touch";

    t.showing = false;
    for (int i = 0; i < animation::ticksBeforeResting; ++i)
        t.tick();
    EXPECT_EQ(interval(), resting) << "hidden";
    editor.stopTimer();
}
} // namespace
