/*
 * Builds the window for either product shape, takes it down again, and holds the helpers a timer
 * tick leans on: polling the attachments, reading the clock and asking for repaints. Pictures come
 * from the shared library and the session from the processor, so both can be there before this
 * window and after it. Repaint requests pass through one list per tick, which drops those already
 * covered.
 */
#include "ZephaneEditor.h"

#include "editor/Animation.h"
#include "editor/ArtworkLibrary.h"
#include "editor/ImagePreparation.h"
#include "editor/SettingsMenu.h"
#include "editor/session/WindowSession.h"
#include "processor/PyrelleFinish.h"
#include "processor/SectionTable.h"

ZephaneEditor::ZephaneEditor(PyrelleFinish& processor, juce::AudioProcessorValueTreeState& parameters,
                             const std::atomic<float>* reduction, AnalysisFeed* analysisFeed, int productVariant)
    : AudioProcessorEditor(processor), variant(productVariant), limiterReduction(reduction), feed(analysisFeed),
      // What the feed holds already was published for an earlier window; only later updates are news.
      lastFeedCount(analysisFeed != nullptr ? analysisFeed->updateCount.load(std::memory_order_seq_cst) : 0),
      lastTickMs(juce::Time::getMillisecondCounterHiRes()), artworkLibrary(ArtworkLibrary::shared())
{
    // Every pixel is painted, so a host's wrapper and the window system paint nothing beneath.
    setOpaque(true);
    repaintsThisTick.reserve(32);
    // A reference to the processor's own slot: a session made here is stored there, and the next
    // window picks it up instead of starting another.
    auto& kept = processor.getWindowSession();
    if (kept == nullptr)
        kept = std::make_shared<WindowSession>(processor, parameters.state.getType(), variant);
    session = std::static_pointer_cast<WindowSession>(kept);
    settingsMenu = std::make_unique<SettingsMenu>(*session, *this);
    auto pictures = artworkLibrary->take(variant);
    spriteSheet = pictures.spriteSheet;

    if (!isFullChain(variant))
    {
        prepareSectionArtwork(pictures);
        setUpDial(dialOfSection(variant), pictures.knob, parameters);

        setResizable(true, true);
        // The limits keep the fixed ratio themselves: 240 / 320, 660 / 880 and the opening 330 /
        // 440 are all 0.75.
        setResizeLimits(240, 320, 660, 880);
        getConstrainer()->setFixedAspectRatio(0.75);
        layoutReady = true;
        setSize(330, 440);
        // Also delivers presses on child controls to mouseDown; a press on the window itself then
        // arrives twice, which mouseDown sorts out by event time.
        addMouseListener(this, true);
        startTimerHz(animation::tickHz);
        return;
    }

    prepareFullChainArtwork(pictures);
    for (int k = 0; k < numDials; ++k)
        setUpDial(k, pictures.knob, parameters);
    setUpLimiterSwitch(parameters);
    for (int k = 0; k < geometry::faderCount; ++k)
    {
        setUpFader(k);
        addAndMakeVisible(faders[(size_t)k]);
        if (auto* limiterParameter = parameters.getParameter(k == 0 ? limiterThresholdId : limiterReleaseId))
            faderAttachments[(size_t)k] = std::make_unique<PolledSliderAttachment>(*limiterParameter, faders[(size_t)k]);
        // Taken after the attachment is made, so the drawn position starts at the slider's value
        // rather than at 0.
        faders[(size_t)k].shownValue = (float)faders[(size_t)k].getValue();
    }

    setResizable(true, true);
    setResizeLimits(820, 273, 1920, 640);
    getConstrainer()->setFixedAspectRatio(3.0);
    layoutReady = true;
    setSize(1200, 400);
    addMouseListener(this, true);
    startTimerHz(animation::tickHz);
}

ZephaneEditor::~ZephaneEditor()
{
    // First of all: the audio thread stops analysing for a window that is going away.
    if (feed != nullptr)
        feed->active.store(false, std::memory_order_relaxed);
    // The timer is a base class and outlives the members, so it is stopped here, while everything
    // a tick uses still exists.
    stopTimer();
    removeMouseListener(this);
    for (auto& dial : dials)
        dial.setLookAndFeel(nullptr);
    for (auto& fader : faders)
        fader.setLookAndFeel(nullptr);
    artworkLibrary->windowClosed();
}

void ZephaneEditor::mouseDown(const juce::MouseEvent& e)
{
    wake();
    // A press stamped 5000 ms opens the menu and stores 5000; its second delivery carries the same
    // stamp and is ignored. The stamp is stored before the menu is shown.
    if (e.mods.isPopupMenu() && e.eventTime.toMilliseconds() != lastMenuClickTime)
    {
        lastMenuClickTime = static_cast<double>(e.eventTime.toMilliseconds());
        showSettingsMenu();
    }
}

bool ZephaneEditor::keyPressed(const juce::KeyPress& key)
{
    return settingsMenu->keyPressed(key);
}

void ZephaneEditor::showSettingsMenu()
{
    settingsMenu->show();
}

void ZephaneEditor::prepareSectionArtwork(const ArtworkLibrary::Pictures& pictures)
{
    // The library has already erased this section's caption and cut its plate out.
    sectionPlate = pictures.sectionPlate;
    makeScenes(pictures);
    // Releases only this window's handle, once the scenes are made; the image is reference
    // counted, so other holders keep its pixels.
    spriteSheet = {};
}

void ZephaneEditor::prepareFullChainArtwork(const ArtworkLibrary::Pictures& pictures)
{
    cardFront = pictures.cardFront;
    cardBack = pictures.cardBack;
    ledOn = pictures.lamps.ledOn;
    ledOff = pictures.lamps.ledOff;
    meterLedOffSource = pictures.lamps.meterLedOffSource;
    meterLedOnSource = pictures.lamps.meterLedOnSource;
    ledHalo = pictures.lamps.ledHalo;
    meterPeakLedSource = pictures.lamps.meterPeakLedSource;

    // The library has already erased every printed region the panel draws itself.
    backdropSource = pictures.backdrop;
    const auto cap = design::faderCapArea;
    // Relies on the constructor having set the sprite sheet before calling here.
    metalLook.faderCapImage = artwork::cropSprite(spriteSheet, cap.x, cap.y, cap.w, cap.h);
    makeScenes(pictures);
}

// Empty slots are normal: a single-section window sets up one dial and no limiter or faders, and a
// parameter that is not found leaves its fader without an attachment.
void ZephaneEditor::pollParameters()
{
    for (auto& attachment : dialAttachments)
        if (attachment != nullptr)
            attachment->poll();
    for (auto& attachment : enableAttachments)
        if (attachment != nullptr)
            attachment->poll();
    if (limiterAttachment != nullptr)
        limiterAttachment->poll();
    for (auto& attachment : faderAttachments)
        if (attachment != nullptr)
            attachment->poll();
}

void ZephaneEditor::setTickEnvironment(TickEnvironment newEnvironment)
{
    environment = std::move(newEnvironment);
    random.setSeed(environment.randomSeed);
    // Read after the swap, so the stored time belongs to the new clock; a time from the old one
    // could not be compared with later ticks.
    lastTickMs = currentTimeMs();
}

double ZephaneEditor::currentTimeMs() const
{
    return environment.now ? environment.now() : juce::Time::getMillisecondCounterHiRes();
}

// Returning false also records the area, so the caller must go on to repaint it. After (0, 0, 100,
// 50), a request for (10, 10, 20, 20) is dropped, but one that only partly overlaps is kept whole.
bool ZephaneEditor::alreadyRepainting(juce::Rectangle<int> area)
{
    // Within one tick an area inside another that is already on its way adds nothing but
    // fragments to the framework's repaint region.
    for (const auto& asked : repaintsThisTick)
        if (asked.contains(area))
            return true;
    // Stops at the reserved capacity, so a tick never allocates. An area that finds the list full
    // is still repainted; only later duplicates of it go unnoticed.
    if (repaintsThisTick.size() < repaintsThisTick.capacity())
        repaintsThisTick.push_back(area);
    return false;
}

void ZephaneEditor::repaintArea(juce::Rectangle<int> area)
{
    if (area.isEmpty() || alreadyRepainting(area))
        return;
    if (environment.repaintObserver)
        environment.repaintObserver(area);
    repaint(area);
}

// The control's bounds share the list with the editor's areas, which holds only for direct
// children of the editor. One inside an area already asked for is skipped, since repainting that
// area paints the children over it too.
void ZephaneEditor::repaintControl(juce::Component& control)
{
    if (control.getBounds().isEmpty() || alreadyRepainting(control.getBounds()))
        return;
    if (environment.repaintObserver)
        environment.repaintObserver(control.getBounds());
    control.repaint();
}
