// The window as a host keeps it: each tick paints only the areas the editor asked for, over what
// the earlier ticks left. Whatever the editor decides not to repaint must look the same as a fresh
// paint of the whole window, or the screen would go stale.
#include "EditorFixture.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

// Paints `areas` of the editor over `canvas`, as a host's repaint of those areas does.
void paintAreas(ZephaneEditor& editor, juce::Image& canvas, const juce::RectangleList<int>& areas)
{
    juce::Graphics g(canvas);
    g.reduceClipRegion(areas);
    editor.paintEntireComponent(g, true);
}

struct Staleness
{
    int worst = 0;
    juce::Rectangle<int> where;
};

// Rasterising a shape against a clip edge may move a boundary pixel by a level or two; a stale
// area is off by far more.
Staleness staleness(const juce::Image& kept, const juce::Image& fresh)
{
    Staleness s;
    for (int y = 0; y < kept.getHeight(); ++y)
        for (int x = 0; x < kept.getWidth(); ++x)
        {
            const int d = colourDistance(kept.getPixelAt(x, y), fresh.getPixelAt(x, y));
            if (d > 2)
                s.where = s.where.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : s.where.getUnion({x, y, 1, 1});
            s.worst = std::max(s.worst, d);
        }
    return s;
}

// One chunk of a busy programme as the audio thread publishes it.
void publishMusic(EditorUnderTest& t, int n)
{
    auto& feed = t.feed();
    const float wobble = 0.5f + 0.5f * std::sin(0.37f * (float)n);
    for (int i = 0; i < 16; ++i)
        feed.scope[(size_t)((n * 16 + i) % AnalysisFeed::scopeSize)].store(0.3f * wobble * std::sin(0.4f * (float)i));
    feed.scopeCount.fetch_add(16);
    feed.tempoBpm.store(120.0f);
    feed.inputClip.store(n % 40 == 0);
    t.reduction.store(0.3f * wobble);
    t.publish(0.05f + 0.4f * wobble, 0.2f * wobble, 0.15f * (1.0f - wobble), 0.05f * wobble,
              std::fmod(0.033f * (float)n, 1.0f));
}

struct Scenario
{
    const char* name;
    int variant;
    std::vector<std::pair<const char*, float>> settings; // parameter id, normalised value
    // What happens at tick n besides the music of the first half (silence after it).
    std::function<void(EditorUnderTest&, int)> event;
};

void PrintTo(const Scenario& s, std::ostream* os)
{
    *os << s.name;
}

struct IncrementalRepaint : testing::TestWithParam<Scenario>
{
};

TEST_P(IncrementalRepaint, WhatIsNotRepaintedLooksAsAFreshPaint)
{
    const auto& s = GetParam();
    EditorUnderTest t(s.variant);
    for (const auto& [id, value] : s.settings)
        t.parameter(id).setValueNotifyingHost(value);
    t.tick();

    juce::Image kept(juce::Image::ARGB, t.editor->getWidth(), t.editor->getHeight(), true);
    paintAreas(*t.editor, kept, t.editor->getLocalBounds());
    for (int n = 0; n < 240; ++n)
    {
        t.repaints.clear();
        if (n < 120)
            publishMusic(t, n);
        if (s.event)
            s.event(t, n);
        t.tick(1000.0 / 60.0);
        juce::RectangleList<int> asked;
        for (const auto& r : t.repaints)
            asked.add(r);
        if (!asked.isEmpty())
            paintAreas(*t.editor, kept, asked);

        if (n % 20 == 19)
        {
            const auto fresh = render(*t.editor);
            const auto stale = staleness(kept, fresh);
            ASSERT_LE(stale.worst, 2) << "tick " << n << ", stale in " << stale.where.toString();
        }
    }
}

const Scenario scenarios[] = {
    {"FullChainBusy", fullChainVariant,
     {{"weight", 0.7f}, {"heat", 0.7f}, {"air", 0.7f}, {"punch", 0.7f}, {"ignite", 0.7f}, {"limiter_enabled", 1.0f}},
     {}},
    // Sections at amount 0 and the limiter off: music moves nothing they show.
    {"FullChainIdleSectionsAndLimiterOff", fullChainVariant,
     {{"weight", 0.0f}, {"heat", 0.0f}, {"air", 0.0f}, {"punch", 0.0f}, {"ignite", 0.0f}, {"limiter_enabled", 0.0f}},
     {}},
    // Host automation switching sections, moving amounts and the limiter while music plays.
    {"FullChainAutomated", fullChainVariant,
     {{"weight", 0.5f}, {"heat", 0.4f}, {"limiter_enabled", 1.0f}},
     [](EditorUnderTest& t, int n) {
         if (n == 10)
             t.parameter("tape_enabled").setValueNotifyingHost(0.0f);
         if (n == 30)
             t.parameter("body_enabled").setValueNotifyingHost(0.0f);
         if (n == 50)
             t.parameter("weight").setValueNotifyingHost(0.0f);
         if (n == 60)
             t.parameter("limiter_enabled").setValueNotifyingHost(0.0f);
         if (n == 70)
             t.parameter("tape_enabled").setValueNotifyingHost(1.0f);
         if (n == 90)
             t.parameter("air").setValueNotifyingHost(0.9f);
         if (n == 130)
             t.parameter("heat").setValueNotifyingHost(0.0f);
     }},
    {"BodyBusy", 0, {{"weight", 0.7f}}, {}},
    {"BodyAtZero", 0, {{"weight", 0.0f}}, {}},
    {"TapeAtZero", 1, {{"heat", 0.0f}}, {}},
    {"TapeBusy", 1, {{"heat", 0.6f}}, {}},
    {"SheenBusy", 2, {{"air", 0.6f}}, {}},
    {"AttackBusy", 3, {{"punch", 0.6f}}, {}},
    {"DensityBusy", 4, {{"ignite", 0.6f}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, IncrementalRepaint, testing::ValuesIn(scenarios),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
