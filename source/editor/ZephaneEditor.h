#pragma once

#include "dsp/AnalysisFeed.h"
#include "editor/ArtworkLibrary.h"
#include "editor/BackdropTiles.h"
#include "editor/BadgeLayers.h"
#include "editor/CaptionPicture.h"
#include "editor/DesignLayout.h"
#include "editor/EditorGeometry.h"
#include "editor/MeterPixels.h"
#include "editor/PolledAttachments.h"
#include "editor/SceneGeometry.h"
#include "editor/scenes/Scene.h"
#include "editor/scenes/SceneReading.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PyrelleFinish;
class SettingsMenu;
class WindowSession;

// The plug-in window: the wide panel of the full chain or the tall panel of a single-section
// product, resizable with a fixed aspect ratio. Every position is authored in design units and
// mapped to pixels by designArea(); one 60 Hz timer animates every displayed value (resting at
// 10 Hz while nothing moves). The five section scenes are objects of their own (scenes/), which
// draw themselves; the editor is their frame: layout, controls, timer, panel and card.
//
// Where the members are defined:
//   ZephaneEditor.cpp   construction and teardown, taking the pictures, the tick environment
//   EditorLayout.cpp    designArea, resized, the pictures prepared for the size and display scale
//   Controls.cpp        Dial's mouse and keys, setUpDial, setUpFader, setUpLimiterSwitch
//   EditorTimer.cpp     timerCallback, the steps of one tick and the timer's pace
//   PanelPainting.cpp   paint: both panels, the meter, the maker's badge
//   SectionScenes.cpp   making the five scenes (scenes/), laying them out and painting them
//   CardAnimation.cpp   drawCardAnimation
//   MetalLook.cpp, LimiterSwitch.cpp   the look-and-feel and the switch's painting
// Their arithmetic lives in plain functions beside them (EditorGeometry, Animation, SceneGeometry,
// CardPoses, ControlGeometry, MeterGeometry), the pictures in ArtworkLibrary and ImagePreparation,
// the controls' ties to their parameters in PolledAttachments.
//
// Members are declared in the order they must be built and torn down: attachments after the
// controls they drive (so they go first), the look-and-feel before every control that uses it.
class ZephaneEditor final : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    // Knobs and faders. Draws the animated values each control keeps, not the ones JUCE passes.
    class MetalLook final : public juce::LookAndFeel_V4
    {
    public:
        ~MetalLook() override;

        void drawLabel(juce::Graphics& g, juce::Label& label) override;
        void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                              juce::Slider& slider) override;
        void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
        juce::Label* createSliderTextBox(juce::Slider& slider) override;

        juce::Image faderCapImage;
        float limiterGlow = 0.0f;
    };

    // A rotary slider with an artwork knob. A section dial also switches its section: a click
    // (or Space) toggles, a drag of 4 pixels or more adjusts the amount.
    class Dial final : public juce::Slider
    {
    public:
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        bool keyPressed(const juce::KeyPress& key) override;

        void toggleSection();

        juce::RangedAudioParameter* enableParameter = nullptr;
        juce::Image knobImage;
        juce::Component::SafePointer<juce::Label> valueLabel;
        juce::Rectangle<float> knobArea;
        float enableLevel = 1.0f;
        float pressLevel = 0.0f;
        float activity = 0.0f;
        float shownProportion = 0.0f;
        bool pressed = false;
        bool dragging = false;
    };

    class Fader final : public juce::Slider
    {
    public:
        // A right-click opens the window's menu and never moves the fader.
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;

        float shownValue = 0.0f;
    };

    class LimiterSwitch final : public juce::ToggleButton
    {
    public:
        void clicked() override;
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
        // A right-click opens the window's menu and never switches the limiter.
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;

        float onLevel = 0.0f;
        float pressLevel = 0.0f;
    };

    // What the timer reads of the world outside the editor, and where repaint requests go. The
    // product uses the high-resolution clock, isShowing() and repaint(); tests put in their own.
    // An editor given an environment is also given a fixed seed for its random moments (the
    // badge's blinks), so that the same clock gives the same pictures every run.
    struct TickEnvironment
    {
        std::function<double()> now;
        std::function<bool()> showing;
        // Told of every area (in editor pixels) the editor asks to repaint, before it asks.
        std::function<void(juce::Rectangle<int>)> repaintObserver;
        juce::int64 randomSeed = 1;
    };

    ZephaneEditor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState& parameters,
                  const std::atomic<float>* limiterReduction, AnalysisFeed* feed, int variant);
    ~ZephaneEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    // Any touch of the mouse on the window or its controls wakes a resting timer; a right-click
    // anywhere on it opens its menu.
    void mouseDown(const juce::MouseEvent& e) override;
    // Undo and redo; any other key goes on to the host.
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDrag(const juce::MouseEvent&) override { wake(); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { wake(); }
    // A host's content scale (and a move to another display) prepares the pictures again at the
    // new number of device pixels.
    void setScaleFactor(float newScale) override;
    void parentHierarchyChanged() override;

    juce::Rectangle<int> designArea(int x, int y, int w, int h) const;
    juce::Rectangle<int> designArea(design::Area area) const { return designArea(area.x, area.y, area.w, area.h); }

    // Replaces the clock, the showing test and the repaint observer; restarts the tick clock.
    void setTickEnvironment(TickEnvironment environment);

    // The right-click menu, opened at the mouse.
    void showSettingsMenu();
    SettingsMenu& getSettingsMenu() { return *settingsMenu; }

    // A section's scene and what the last tick handed the scenes, for tools that look at a scene
    // on its own.
    Scene& getScene(int section) { return *scenes[(size_t)section]; }
    const SceneReading& getSceneReading() const { return sceneReading; }

private:
    friend struct EditorTestAccess;

    void setUpDial(int index, juce::Image knob, juce::AudioProcessorValueTreeState& parameters);
    void setUpFader(int index);
    void setUpLimiterSwitch(juce::AudioProcessorValueTreeState& parameters);
    void prepareFullChainArtwork(const ArtworkLibrary::Pictures& pictures);
    void prepareSectionArtwork(const ArtworkLibrary::Pictures& pictures);
    void layOutFullChain();
    void layOutSection(int section);
    void prepareSizedArtwork();
    float deviceScale() const;
    void followDeviceScale(float scale);
    static void embossValueText(Dial& dial, float fontHeight);

    // Painting: pure functions of the state below, each element guarded by the clip.
    void paintFullChain(juce::Graphics& g);
    void paintSection(juce::Graphics& g, int section);
    // What a single-section panel shows beneath the plate's shade, scene and caption.
    void paintSectionPanel(juce::Graphics& g, int section, bool withPlatePicture);
    // Whether a picture of the whole window in device pixels, drawn as the panel is, leaves no pixel
    // for the window to fill first (it is opaque: a host paints nothing beneath it).
    bool coversEveryPixel(const juce::Image& picture) const;
    void drawMeter(juce::Graphics& g);
    // Whether the meter is copied whole from its prepared pixels (see MeterPixels).
    bool meterCopiedWhole() const;
    void drawMakerBadge(juce::Graphics& g);
    // One part of the badge, its glow at `glowAlpha` and its ink in `ink`, in editor pixels.
    void drawBadgePart(juce::Graphics& g, BadgeLayers::Part part, float glowAlpha, juce::Colour ink);
    void prepareBadgeLayers();
    void drawMeterPlate(juce::Graphics& g);
    void drawSectionScene(juce::Graphics& g, int section);
    void makeScenes(const ArtworkLibrary::Pictures& pictures);
    // The scenes at their areas and the display scale, over the panel beneath them.
    void layOutScenes(const Scene::Underlay& underlay);
    // The sections' dials as the scenes show them, copied into the reading.
    void readDials();
    // The device pixels of the scenes that paint opaque pixels over all of their area this paint,
    // into `areas`; how many.
    size_t areasScenesCover(std::array<juce::Rectangle<int>, numSections>& areas);
    void drawCardAnimation(juce::Graphics& g);

    // The steps of one tick, in the order the tick runs them.
    struct Rates
    {
        float k35, k45, k75; // smoothing fractions for 35, 45 and 75 ms time constants
    };
    void readFeed(double now, int count, bool newData);
    void animateFullChainDisplays(double now, float dt, const Rates& rates);
    void animateLimiterControls(const Rates& rates);
    void animateDials(const Rates& rates);
    void animateScenes(float dt);
    void animateMeter(float dt);
    // The timer's pace after a tick: busy (something was repainted) or quiet.
    void pace(bool busy);
    bool windowShowing();
    void wake();

    // Brings every control up to its parameter's value (the attachments are polled, see
    // PolledAttachments.h).
    void pollParameters();
    double currentTimeMs() const;
    bool alreadyRepainting(juce::Rectangle<int> area);
    void repaintArea(juce::Rectangle<int> area);
    void repaintControl(juce::Component& control);

    const int variant;
    MetalLook metalLook;
    std::array<Dial, numDials> dials;
    std::array<std::unique_ptr<PolledSliderAttachment>, numDials> dialAttachments;
    std::array<std::unique_ptr<PolledParameterAttachment>, numSections> enableAttachments;

    juce::Image backdropSource, backdrop, spriteSheet, sectionPlate;
    juce::Image ledOn, ledOff, ledHalo, meterPeakLedSource, meterPeakLed;
    juce::Image cardFront, cardBack;
    juce::Image meterLedOffSource, meterLedOnSource, meterLedOff, meterLedOn;
    BadgeLayers badgeLayers;
    MeterPixels meterPixels;

    // One per section, indexed like the sections; a single-section product lays out only its own.
    std::array<std::unique_ptr<Scene>, numSections> scenes;
    std::array<juce::Rectangle<int>, numSections> sceneAreas;
    juce::Rectangle<int> meterArea;
    juce::Rectangle<int> limiterPanelArea;
    const std::atomic<float>* limiterReduction = nullptr;
    AnalysisFeed* feed = nullptr;

    // Animation state, advanced by the timer and only read by painting; what the scenes show is
    // in the reading they are handed.
    SceneReading sceneReading;
    int lastFeedCount = 0;
    double lastFeedChangeMs = -1000.0;
    float pulsePhase = 0.0f;
    float eventLamp = 0.0f;
    float midAverage = 0.0f;
    float badgeFlash = 0.0f;
    float cardClock = 0.0f;
    double eventLampUntilMs = 0.0;
    float meterLevel = 0.0f;
    double lastTickMs = 0.0;
    double cardCycleStartMs = 0.0;
    juce::Random random;
    double nextBlinkMs = 0.0;
    double blinkUntilMs = 0.0;
    float badgeBlink = 0.0f;
    int quietTicks = 0;
    // Where each section's caption leaves ink, for the box and font it was laid out in: a repaint
    // of the scene below, whose area overlaps the caption's box, leaves the caption alone.
    struct CaptionInk
    {
        juce::Rectangle<int> box, ink;
        float fontHeight = 0.0f;
    };
    std::array<CaptionInk, numSections> captionInks;
    juce::Rectangle<int> captionInk(int section, juce::Rectangle<int> box, float fontHeight);
    CaptionPicture captionPicture;
    // Whether the window showed when last asked, and the ticks until it is asked again.
    bool showedWhenAsked = false;
    int ticksUntilShowingAsked = 0;

    // The feed values one tick works with, read once and made safe to draw with.
    struct FeedReading
    {
        float level = 0.0f, lowRms = 0.0f, midRms = 0.0f, highRms = 0.0f;
        float tempoBpm = 0.0f, beatPhase = -1.0f;
    } reading;

    LimiterSwitch limiterSwitch;
    std::array<Fader, geometry::faderCount> faders;
    std::unique_ptr<PolledButtonAttachment> limiterAttachment;
    std::array<std::unique_ptr<PolledSliderAttachment>, geometry::faderCount> faderAttachments;

    TickEnvironment environment;

    // The backdrop cut along the areas the editor repaints (set by the layout).
    BackdropTiles backdropTiles;
    // Device pixels per editor pixel that the size-dependent pictures are prepared for, and what
    // the last paint was given (a host may change it without telling the editor).
    float preparedScale = 1.0f;
    float paintedScale = 1.0f;
    // A single-section panel's unchanging layers in device pixels (see paintSectionPanel).
    juce::Image panelLayer;
    // False until the constructor sets the opening size: the sizes the resize limits pass
    // through on the way there are not laid out.
    bool layoutReady = false;
    // What this tick has asked to repaint so far (room for every area a tick can ask for).
    std::vector<juce::Rectangle<int>> repaintsThisTick;
    // Where the pictures came from; kept so that the next window finds them still prepared.
    std::shared_ptr<ArtworkLibrary> artworkLibrary;
    // The instance's undo history and compared settings, which outlive this window, and the menu.
    std::shared_ptr<WindowSession> session;
    std::unique_ptr<SettingsMenu> settingsMenu;
    double lastMenuClickTime = 0.0; // one press reaches the window twice (as itself, as a listener)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZephaneEditor)
};
