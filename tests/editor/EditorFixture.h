#pragma once

#include "editor/ZephaneEditor.h"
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
    static const std::array<float, AnalysisFeed::scopeSize>& scope(Editor& e) { return e.scopeBuffer; }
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
        return {e.levelDisplay, e.levelRise,  e.pulsePhase,   e.pulsedLevel, e.reelSpeed, e.solarFrame,
                e.sheenDrive,   e.densityDrive, e.densitySpin, e.eventLamp,   e.bodyPulse, e.badgeFlash,
                e.sunspotAngle, e.cardClock,  e.solarSpin,    e.reelAngle,   e.meterLevel, e.badgeBlink,
                e.scopeBuffer};
    }

    // The images painting draws, for tests that replace one (e.g. by a null image).
    struct Images
    {
        juce::Image &backdrop, &sectionPlate, &ledOn, &ledOff, &sunspots, &ledHalo, &meterPeakLed, &cardFront,
            &cardBack, &meterLedOff, &meterLedOn;
        std::array<juce::Image, 36>&solarFootageFrames, &solarPaleFrames;
        std::array<juce::Image, 5>& sectionSprites;
        std::array<juce::Image, 2>& reelImages;
    };
    static Images images(Editor& e)
    {
        return {e.backdrop,  e.sectionPlate, e.ledOn,      e.ledOff,          e.sunspots,
                e.ledHalo,   e.meterPeakLed, e.cardFront,  e.cardBack,        e.meterLedOff,
                e.meterLedOn, e.solarFootageFrames, e.solarPaleFrames, e.sectionSprites, e.reelImages};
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
    static Display display(const Editor& e)
    {
        return {e.levelDisplay, e.levelRise,  e.pulsePhase,   e.pulsedLevel, e.reelSpeed,        e.solarFrame,
                e.sheenDrive,   e.densityDrive, e.densitySpin, e.eventLamp,   e.bodyPulse,        e.midAverage,
                e.badgeFlash,   e.sunspotAngle, e.cardClock,   e.solarSpin,   e.reelAngle,        e.meterLevel,
                e.badgeBlink,   e.eventLampUntilMs, e.cardCycleStartMs, e.nextBlinkMs, e.blinkUntilMs, e.lastTickMs};
    }
};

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
