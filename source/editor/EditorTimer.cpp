#include "ZephaneEditor.h"

#include "editor/Animation.h"
#include "editor/MeterGeometry.h"
#include "processor/SectionTable.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// A raised cosine: 1 on the beat (phase 0), 0 halfway (0.5) and 1 again at phase 1, so the wrap
// from 1 to 0 makes no jump.
float beatWeight(float phase)
{
    return 0.5f * std::cos(twoPi * phase) + 0.5f;
}

// Replaces NaN and infinity before any arithmetic. pulsePhase builds on its own last value, so one
// NaN let in would stay there until a valid phase arrived.
float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

void ZephaneEditor::timerCallback()
{
    const double now = currentTimeMs();
    const float dt = animation::tickSeconds(now, lastTickMs);
    // Stored before the early returns, so hidden ticks count too and the first visible one
    // measures only the time since the tick before it.
    lastTickMs = now;
    // The areas one tick asks for are compared with each other only (see alreadyRepainting).
    struct TickRepaints
    {
        std::vector<juce::Rectangle<int>>& asked;
        // A destructor, so that the list is emptied on every way out of the tick, the early
        // returns included.
        ~TickRepaints() { asked.clear(); }
    } const tickRepaints{repaintsThisTick};

    const bool showing = windowShowing();
    if (feed == nullptr)
        return pace(false);
    // The analysis runs only while active, so a clip flag found as it starts is left from before.
    if (showing && !feed->active.load(std::memory_order_relaxed))
        feed->inputClip.store(false, std::memory_order_relaxed);
    feed->active.store(showing, std::memory_order_relaxed);
    if (!showing)
        return pace(false);
    // A display scale the editor was not told of shows first in what painting was given.
    followDeviceScale(paintedScale);
    // Host automation reaches the controls here, on the message thread.
    pollParameters();

    // Worked out from the elapsed time at each tick, because pace() changes the tick rate and a
    // fixed share per tick would change the animation speed with it.
    const Rates rates{animation::coefficient(dt, animation::smoothing35),
                      animation::coefficient(dt, animation::smoothing45),
                      animation::coefficient(dt, animation::smoothing75)};

    // Read before the values: an update that lands in between leaves a different count for the
    // next tick, which then picks it up. The test is for inequality, so a counter that wraps round
    // still signals new data.
    const int count = feed->updateCount.load(std::memory_order_seq_cst);
    const bool newData = count != lastFeedCount;
    readFeed(now, count, newData);

    auto& r = sceneReading;
    const float level = animation::levelTarget(reading.level);
    // Must come before levelDisplay moves, since it measures the gap that move closes. The held
    // rise decays with a time constant of 0.11 s: 0.5 falls to about 0.18 in that time unless a
    // larger gap replaces it.
    r.levelRise = std::max(std::exp(-dt / 0.11f) * r.levelRise, std::max(0.0f, level - r.levelDisplay));
    animation::approach(r.levelDisplay, level, level > r.levelDisplay ? rates.k45 : rates.k75);

    // Zero up to an RMS of 0.0015, full from 0.1265 (0.125 * 8 = 1).
    const float drive = juce::jlimit(0.0f, 1.0f, (reading.highRms - 0.0015f) * 8.0f);
    animation::approach(r.sheenDrive, drive, drive > r.sheenDrive ? rates.k35 : rates.k75);

    if (isFullChain(variant))
        animateFullChainDisplays(now, dt, rates);

    r.beatRate = animation::tempoRate(reading.tempoBpm);
    // With a new, valid phase readFeed() has already set pulsePhase. Otherwise it runs on at the
    // tempo, and fmod wraps it: 0.98 + 0.04 becomes 0.02.
    if (!newData || reading.beatPhase < 0.0f)
        pulsePhase = std::fmod(pulsePhase + r.beatRate * dt, 1.0f);
    const float beat = beatWeight(pulsePhase);
    // On the beat the full level is the target, midway between beats 14% of it, so the pulse never
    // drops to nothing while there is sound.
    animation::approach(r.pulsedLevel, (0.86f * beat * beat + 0.14f) * r.levelDisplay, rates.k45);
    const float low = juce::jlimit(0.0f, 1.0f, (reading.lowRms - 0.002f) * 5.5f);
    animation::approach(r.bodyPulse, (0.72f * beat * beat + 0.28f) * low, rates.k45);
    // Drops quickly after each beat: at phase 0.25 the factor is exp(-2), about 0.14. The jump
    // back to 1 at the wrap is softened by the easing.
    animation::approach(r.densityDrive, std::exp(-8.0f * pulsePhase) * r.levelDisplay, rates.k35);

    if (isFullChain(variant))
        animateLimiterControls(rates);
    animateDials(rates);
    animateScenes(dt);
    if (isFullChain(variant))
        animateMeter(dt);
    // Judged by the requests made above, so it has to follow all the animation steps.
    pace(!repaintsThisTick.empty());
    // Painted in this wake-up, not in the display timer's next one: one message a frame, not two.
    if (!repaintsThisTick.empty())
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
}

// Slows the timer after a run of quiet ticks and restores the full rate at the first busy one. The
// count stops at the threshold instead of growing while the editor rests.
void ZephaneEditor::pace(bool busy)
{
    // A test that drives the ticks itself keeps the timer stopped.
    if (!isTimerRunning())
        return;
    quietTicks = busy ? 0 : std::min(quietTicks + 1, animation::ticksBeforeResting);
    const int hz = quietTicks >= animation::ticksBeforeResting ? animation::restingTickHz : animation::tickHz;
    // The same integer division startTimerHz uses, so equal rates compare equal and a running
    // timer is not restarted, which would reset its countdown.
    if (getTimerInterval() != 1000 / hz)
        startTimerHz(hz);
}

bool ZephaneEditor::windowShowing()
{
    if (environment.showing)
        return environment.showing();
    // Hidden by the host or taken off the desktop shows at once in the components' own state. Only
    // whether it is minimised costs a round trip to the display server on Linux, so a window that
    // shows is asked that again only every few ticks; a hidden one, resting, every tick.
    bool onDesktop = getPeer() != nullptr;
    for (const juce::Component* c = this; onDesktop && c != nullptr; c = c->getParentComponent())
        onDesktop = c->isVisible();
    if (!onDesktop)
    {
        showedWhenAsked = false;
        return false;
    }
    if (showedWhenAsked && --ticksUntilShowingAsked > 0)
        return true;
    ticksUntilShowingAsked = animation::ticksBetweenShowingChecks;
    showedWhenAsked = isShowing();
    return showedWhenAsked;
}

void ZephaneEditor::wake()
{
    // Brings a resting timer back to full rate without waiting for a busy tick. One already at
    // full rate is left alone, as restarting it would put off the next tick, and a stopped one
    // stays stopped.
    quietTicks = 0;
    if (isTimerRunning() && getTimerInterval() != 1000 / animation::tickHz)
        startTimerHz(animation::tickHz);
}

void ZephaneEditor::readFeed(double now, int count, bool newData)
{
    reading.tempoBpm = std::max(0.0f, finiteOr(feed->tempoBpm.load(std::memory_order_relaxed), 0.0f));
    // -1 stands for an unknown phase, whether the feed gives a negative or a non-finite value. A
    // valid one is kept below 1, so 1.0 becomes 0.99999.
    const float phase = finiteOr(feed->beatPhase.load(std::memory_order_relaxed), -1.0f);
    reading.beatPhase = phase < 0.0f ? -1.0f : std::min(phase, 0.99999f);

    if (newData)
    {
        lastFeedCount = count;
        lastFeedChangeMs = now;
        if (reading.beatPhase >= 0.0f)
            pulsePhase = reading.beatPhase;
        if (isFullChain(variant) || variant == attackSection)
            animation::copyScope(*feed, sceneReading.scope);
    }

    // Levels count only while the feed is fresh, so a stopped host lets every animation settle.
    const bool fresh = now - lastFeedChangeMs < animation::freshnessMs;
    const auto levelOf = [fresh](const std::atomic<float>& value) {
        return fresh ? animation::safeLevel(value.load(std::memory_order_relaxed)) : 0.0f;
    };
    reading.level = levelOf(feed->level);
    reading.lowRms = levelOf(feed->lowRms);
    reading.midRms = levelOf(feed->midRms);
    reading.highRms = levelOf(feed->highRms);
}

void ZephaneEditor::animateFullChainDisplays(double now, float dt, const Rates& rates)
{
    // The badge target is taken against the average as it stood before this tick's mid level is
    // blended in.
    const float badge = animation::badgeTarget(reading.lowRms, reading.midRms, reading.highRms, midAverage);
    animation::approach(midAverage, reading.midRms, animation::coefficient(dt, 0.13f));
    bool badgeMoved = animation::approach(badgeFlash, badge, badge > badgeFlash ? rates.k35 : rates.k75);

    animation::scheduleBlink(now, nextBlinkMs, blinkUntilMs, random);
    const bool blinking = now < blinkUntilMs;
    // `|=` and not `||`: the blink has to advance even when the flash has already moved.
    badgeMoved |= animation::approach(badgeBlink, blinking ? 1.0f : 0.0f, blinking ? rates.k35 : rates.k75);
    if (badgeMoved)
    {
        if (!badgeLayers.prepared())
            prepareBadgeLayers();
        repaintArea(designArea(design::makerBadge));
    }

    const float before = cardClock;
    if (cardCycleStartMs <= 0.0)
        cardCycleStartMs = now;
    cardClock = animation::cardClockAt(now, cardCycleStartMs);
    if (animation::cardNeedsRepaint(before, cardClock))
        repaintArea(designArea(design::cardFrame));

    // Reads and clears in one step, so a clip set between a separate read and write cannot be
    // lost. Each new clip restarts the lamp's full time.
    if (feed->inputClip.exchange(false, std::memory_order_relaxed))
        eventLampUntilMs = now + animation::clipLampMs;
    const bool lit = eventLampUntilMs > now;
    if (animation::approach(eventLamp, lit ? 1.0f : 0.0f, lit ? rates.k35 : rates.k75))
        repaintArea(designArea(design::clipLamp));
}

void ZephaneEditor::animateLimiterControls(const Rates& rates)
{
    // onLevel is settled here before animateMeter() uses it to count the lit LEDs.
    if (animation::approach(limiterSwitch.onLevel, limiterSwitch.getToggleState() ? 1.0f : 0.0f, rates.k75))
    {
        metalLook.limiterGlow = limiterSwitch.onLevel;
        repaintArea(limiterPanelArea);
    }
    if (animation::approach(limiterSwitch.pressLevel, limiterSwitch.isDown() ? 1.0f : 0.0f, rates.k35))
        repaintControl(limiterSwitch);
    for (auto& fader : faders)
        if (animation::approach(fader.shownValue, (float)fader.getValue(), rates.k35))
            repaintControl(fader);
}

void ZephaneEditor::animateDials(const Rates& rates)
{
    // An editor for a single section animates just that section's dial.
    const int first = isFullChain(variant) ? 0 : dialOfSection(variant);
    const int last = isFullChain(variant) ? numDials - 1 : first;
    for (int k = first; k <= last; ++k)
    {
        auto& dial = dials[(size_t)k];
        const bool pressChanged = animation::approach(dial.pressLevel, dial.pressed ? 1.0f : 0.0f, rates.k35);
        const bool positionChanged =
            animation::approach(dial.shownProportion, (float)dial.valueToProportionOfLength(dial.getValue()), rates.k35);
        // A negative section marks a dial without a plate or scene, which repaints only itself.
        const int s = sectionOfDial(k);
        if (s < 0)
        {
            if (pressChanged || positionChanged)
                repaintControl(dial);
            continue;
        }

        // A section with no enable parameter counts as switched on.
        const float enabled = dial.enableParameter != nullptr ? dial.enableParameter->getValue() : 1.0f;
        const bool enableChanged = animation::approach(dial.enableLevel, enabled, rates.k75);
        const bool activityChanged = animation::approach(dial.activity, (float)dial.getValue(), rates.k45);
        // The on/off state dims or lights the whole plate, not only the scene.
        if (enableChanged)
            repaintArea(designArea(geometry::plateArea(s)));
        else if (activityChanged)
            repaintArea(sceneAreas[(size_t)s]);
        if (pressChanged || positionChanged)
            repaintArea(dial.getBounds());
    }
}

void ZephaneEditor::animateScenes(float dt)
{
    readDials();
    const int first = isFullChain(variant) ? 0 : variant;
    const int last = isFullChain(variant) ? numSections - 1 : variant;
    for (int s = first; s <= last; ++s)
        if (scenes[(size_t)s]->advance(dt, sceneReading))
            repaintArea(sceneAreas[(size_t)s]);
}

void ZephaneEditor::animateMeter(float dt)
{
    const float reduction = limiterReduction != nullptr ? limiterReduction->load(std::memory_order_relaxed) : 0.0f;
    // The finite test comes first because jlimit passes NaN through: its comparisons with NaN are
    // all false.
    const float target = std::isfinite(reduction) ? juce::jlimit(0.0f, 1.0f, reduction) : 0.0f;
    // The meter shows the reduction only through its lit LEDs: none while the limiter is off,
    // all of them from about half a reduction on.
    const float litBefore = meter::litLeds(meterLevel, limiterSwitch.onLevel);
    // meterStep() moves meterLevel, so the second count sees the new level. A move that lights or
    // darkens no LED asks for no repaint.
    if (animation::meterStep(meterLevel, target, dt) && meter::litLeds(meterLevel, limiterSwitch.onLevel) != litBefore)
        repaintArea(meterArea);
}
