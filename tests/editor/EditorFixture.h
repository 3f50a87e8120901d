#pragma once

#include "editor/ZephaneEditor.h"
#include "editor/scenes/AttackScene.h"
#include "editor/scenes/BodyScene.h"
#include "editor/scenes/DensityScene.h"
#include "editor/scenes/SheenScene.h"
#include "editor/scenes/TapeScene.h"
#include "processor/PyrelleFinish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

// The editor's insides, for tests only.
struct EditorTestAccess
{
    using Editor = ZephaneEditor;
    static Editor::Dial& dial(Editor& e, int k) { return e.dials[(size_t)k]; }
    static Editor::Fader& fader(Editor& e, int k) { return e.faders[(size_t)k]; }
    static Editor::LimiterSwitch& limiterSwitch(Editor& e) { return e.limiterSwitch; }
    static Editor::MetalLook& look(Editor& e) { return e.metalLook; }
    static const std::array<juce::Rectangle<int>, 5>& sceneAreas(Editor& e) { return e.sceneAreas; }
    static juce::Rectangle<int> meterArea(Editor& e) { return e.meterArea; }
    static juce::Rectangle<int> limiterPanelArea(Editor& e) { return e.limiterPanelArea; }
    static const juce::Image& backdrop(Editor& e) { return e.backdrop; }
    static const juce::Image& meterLedOn(Editor& e) { return e.meterLedOn; }
    static const std::array<float, AnalysisFeed::scopeSize>& scope(Editor& e) { return e.sceneReading.scope; }
    // What the timer last handed the scenes (the dials are read into it as a scene paints).
    static SceneReading& reading(Editor& e) { return e.sceneReading; }
    static Scene& scene(Editor& e, int section) { return *e.scenes[(size_t)section]; }
    static BodyScene& body(Editor& e) { return static_cast<BodyScene&>(scene(e, bodySection)); }
    static TapeScene& tape(Editor& e) { return static_cast<TapeScene&>(scene(e, tapeSection)); }
    static SheenScene& sheen(Editor& e) { return static_cast<SheenScene&>(scene(e, sheenSection)); }
    static DensityScene& density(Editor& e) { return static_cast<DensityScene&>(scene(e, densitySection)); }
    static juce::Random& random(Editor& e) { return e.random; }

    // The display values painting reads, writable, for tests that paint a chosen state.
    struct State
    {
        float &levelDisplay, &levelRise, &pulsePhase, &pulsedLevel, &reelSpeed, &solarFrame, &sheenDrive,
            &densityDrive, &densitySpin, &eventLamp, &bodyPulse, &badgeFlash, &sunspotAngle, &cardClock,
            &solarSpin, &reelAngle, &meterLevel, &badgeBlink;
        std::array<float, AnalysisFeed::scopeSize>& scope;
    };
    static State state(Editor& e)
    {
        auto& r = e.sceneReading;
        auto& tape_ = tape(e);
        auto& sheen_ = sheen(e);
        return {r.levelDisplay,        r.levelRise,    e.pulsePhase,  r.pulsedLevel,   tape_.reelSpeed,
                sheen_.filmPosition,   r.sheenDrive,   r.densityDrive, density(e).spin, e.eventLamp,
                r.bodyPulse,           e.badgeFlash,   sheen_.sunspotAngle, e.cardClock, sheen_.spin,
                tape_.reelAngle,       e.meterLevel,   e.badgeBlink,  r.scope};
    }

    // The images the panel draws, for tests that replace one (e.g. by a null image). The scenes'
    // pictures are the scenes' own (see body(), tape(), sheen()).
    struct Images
    {
        juce::Image &backdrop, &sectionPlate, &ledOn, &ledOff, &ledHalo, &meterPeakLed, &cardFront, &cardBack,
            &meterLedOff, &meterLedOn;
    };
    static Images images(Editor& e)
    {
        return {e.backdrop, e.sectionPlate, e.ledOn,    e.ledOff,      e.ledHalo,
                e.meterPeakLed, e.cardFront, e.cardBack, e.meterLedOff, e.meterLedOn};
    }

    // Every picture the scenes draw taken away, as if none had loaded.
    static void removeScenePictures(Editor& e)
    {
        body(e).sprite = {};
        auto& t = tape(e);
        t.reels = {};
        t.setLampPictures({}, {});
        auto& s = sheen(e);
        s.footage = {};
        s.pale = {};
        s.sunspots = {};
        for (auto& scene : e.scenes)
            scene->redraw();
    }

    // The painting steps on their own, into any graphics context.
    static void drawSectionScene(Editor& e, juce::Graphics& g, int i) { e.drawSectionScene(g, i); }
    static void drawCardAnimation(Editor& e, juce::Graphics& g) { e.drawCardAnimation(g); }
    static void drawMeter(Editor& e, juce::Graphics& g) { e.drawMeter(g); }
    static void drawMakerBadge(Editor& e, juce::Graphics& g) { e.drawMakerBadge(g); }
    // What a tick does first: the controls take their parameters' values.
    static void pollParameters(Editor& e) { e.pollParameters(); }

    // Every display value the timer moves, by name, for tests that watch them settle.
    struct Display
    {
        float levelDisplay, levelRise, pulsePhase, pulsedLevel, reelSpeed, solarFrame, sheenDrive, densityDrive,
            densitySpin, eventLamp, bodyPulse, midAverage, badgeFlash, sunspotAngle, cardClock, solarSpin, reelAngle,
            meterLevel, badgeBlink;
        double eventLampUntilMs, cardCycleStartMs, nextBlinkMs, blinkUntilMs, lastTickMs;
    };
    static Display display(Editor& e)
    {
        const auto& r = e.sceneReading;
        const auto& tape_ = tape(e);
        const auto& sheen_ = sheen(e);
        return {r.levelDisplay, r.levelRise,  e.pulsePhase,   r.pulsedLevel, tape_.reelSpeed,    sheen_.filmPosition,
                r.sheenDrive,   r.densityDrive, density(e).spin, e.eventLamp, r.bodyPulse,       e.midAverage,
                e.badgeFlash,   sheen_.sunspotAngle, e.cardClock, sheen_.spin, tape_.reelAngle,  e.meterLevel,
                e.badgeBlink,   e.eventLampUntilMs, e.cardCycleStartMs, e.nextBlinkMs, e.blinkUntilMs, e.lastTickMs};
    }
};

// A mouse event as the framework would deliver it to `c`, at `when`.
inline juce::MouseEvent syntheticMouseEvent(juce::Component& c, juce::Point<float> at, juce::Point<float> pressedAt,
                                            juce::ModifierKeys mods, int clicks, juce::Time when)
{
    return {juce::Desktop::getInstance().getMainMouseSource(),
            at,
            mods,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &c,
            &c,
            when,
            pressedAt,
            when,
            clicks,
            at != pressedAt};
}

// Holds what the framework logs while in scope; its assertion failures are logged there.
struct LogCapture
{
    LogCapture() : previous(std::cerr.rdbuf(captured.rdbuf())) {}
    ~LogCapture() { std::cerr.rdbuf(previous); }
    bool sawAssertion() const { return captured.str().find("JUCE Assertion failure") != std::string::npos; }
    std::string text() const { return captured.str(); }

    std::ostringstream captured;
    std::streambuf* previous;
};

// Channel-wise distance of two colours (alpha ignored), 0 to 255.
inline int colourDistance(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}

inline void expectNearRect(juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what,
                           float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR(actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR(actual.getHeight(), expected.getHeight(), tolerance) << what;
}

// Paints `component` (with its children) into a fresh ARGB image of its size.
inline juce::Image render(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// One product's processor with its editor, the editor's clock, showing state and repaint record
// in the test's hands. The timer is stopped: the test calls tick().
struct EditorUnderTest
{
    explicit EditorUnderTest(int variant) : processor(std::make_unique<PyrelleFinish>(variant)), variant(variant)
    {
        open();
    }

    ~EditorUnderTest() { editor.reset(); }

    // Closes the window and opens a new one on the same processor, as a host does.
    void reopen()
    {
        editor.reset();
        open();
    }

    void open()
    {
        // The limiter's reduction is the test's own, so it can drive the meter.
        editor = std::make_unique<ZephaneEditor>(*processor, processor->getParameterTree(), &reduction,
                                                 &processor->getAnalysisFeed(), variant);
        editor->stopTimer();
        editor->setTickEnvironment({[this] { return clock; }, [this] { return showing; },
                                    [this](juce::Rectangle<int> r) { repaints.push_back(r); }});
    }

    void tick(double ms = 16.0)
    {
        clock += ms;
        editor->timerCallback();
    }

    // Ticks until a whole tick asks for no repaint, or gives up after `limit` ticks.
    int settle(int limit = 600)
    {
        for (int i = 0; i < limit; ++i)
        {
            repaints.clear();
            tick();
            if (repaints.empty())
                return i;
        }
        return limit;
    }

    AnalysisFeed& feed() { return processor->getAnalysisFeed(); }
    ZephaneEditor::Dial& dial(int k) { return EditorTestAccess::dial(*editor, k); }
    juce::RangedAudioParameter& parameter(const char* id) { return *processor->getParameterTree().getParameter(id); }

    // Publishes one chunk's worth of display values, as the audio thread does.
    void publish(float level, float low = 0.0f, float mid = 0.0f, float high = 0.0f, float beatPhase = -1.0f)
    {
        auto& f = feed();
        f.level.store(level);
        f.lowRms.store(low);
        f.midRms.store(mid);
        f.highRms.store(high);
        f.beatPhase.store(beatPhase);
        f.updateCount.fetch_add(1);
    }

    std::atomic<float> reduction{0.0f};
    std::unique_ptr<PyrelleFinish> processor;
    int variant;
    std::unique_ptr<ZephaneEditor> editor;
    double clock = 100000.0;
    bool showing = true;
    std::vector<juce::Rectangle<int>> repaints;
};
