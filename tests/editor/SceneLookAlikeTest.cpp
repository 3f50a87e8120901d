// The scenes' own raster path against the exact drawing through the framework, frame by frame,
// from the same inputs: sequences of ticks driven as music, sweeps, fades and the scenes' own
// turning points produce them, at both display scales and in both layouts. Every frame must pass
// the reference pictures' rule, and the rule must catch a scene drawn wrongly.
#include "EditorFixture.h"
#include "ExactScenes.h"
#include "PictureComparison.h"
#include "editor/scenes/SceneColours.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Access = EditorTestAccess;

// What happens at tick n: the feed published, parameters moved, a scene's state set.
using Drive = std::function<void(EditorUnderTest&, int)>;

void publishMusic(EditorUnderTest& t, int n, float loudness, float scopePeak)
{
    auto& feed = t.feed();
    const float wobble = 0.5f + 0.5f * std::sin(0.37f * (float)n);
    for (int i = 0; i < 16; ++i)
        feed.scope[(size_t)((n * 16 + i) % AnalysisFeed::scopeSize)].store(
            scopePeak * std::sin(0.4f * (float)(n * 16 + i)) * (0.6f + 0.4f * wobble));
    feed.scopeCount.fetch_add(16);
    feed.tempoBpm.store(120.0f);
    t.publish(loudness * (0.3f + 0.7f * wobble), 0.5f * loudness * wobble, 0.3f * loudness * (1.0f - wobble),
              0.2f * loudness * wobble, std::fmod(0.033f * (float)n, 1.0f));
}

// Every section the product has (a single-section product has only its own).
void setEach(EditorUnderTest& t, const char* SectionInfo::*id, float value)
{
    for (const auto& section : sectionTable)
        if (auto* parameter = t.processor->getParameterTree().getParameter(section.*id))
            parameter->setValueNotifyingHost(value);
}

void setAmounts(EditorUnderTest& t, float value)
{
    setEach(t, &SectionInfo::amountId, value);
}

void setEnabled(EditorUnderTest& t, bool on)
{
    setEach(t, &SectionInfo::enableId, on ? 1.0f : 0.0f);
}

// The window shown at a display scale, as a host shows it: told of the scale, then painted at it
// (the editor follows the scale its painting is given).
void showAtScale(EditorUnderTest& t, float scale)
{
    if (scale != 1.0f)
        t.editor->setScaleFactor(scale);
    t.editor->createComponentSnapshot(t.editor->getLocalBounds(), true, scale);
    t.tick();
}

struct Sequence
{
    const char* name;
    float amount; // every section's amount before the first tick
    Drive drive;
};

const Sequence sequences[] = {
    {"loud-music", 0.7f, [](EditorUnderTest& t, int n) { publishMusic(t, n, 0.9f, 0.8f); }},
    {"quiet-music", 0.7f, [](EditorUnderTest& t, int n) { publishMusic(t, n, 0.04f, 0.3f); }},
    {"amounts-sweep-through-0-and-1", 0.0f,
     [](EditorUnderTest& t, int n) {
         publishMusic(t, n, 0.5f, 0.6f);
         setAmounts(t, 0.5f - 0.5f * std::cos((float)n * 0.105f)); // 0 .. 1 .. 0 in 60 ticks
     }},
    {"bypass-fades-both-ways", 0.7f,
     [](EditorUnderTest& t, int n) {
         publishMusic(t, n, 0.5f, 0.6f);
         if (n == 10)
             setEnabled(t, false);
         if (n == 60)
             setEnabled(t, true);
     }},
    {"sheen-film-wraps", 0.9f,
     [](EditorUnderTest& t, int n) {
         publishMusic(t, n, 0.6f, 0.6f);
         if (n == 0)
             Access::sheen(*t.editor).filmPosition = 27.0f; // through 28 .. 32 and back to 0
     }},
    {"attack-peak-under-0.1", 0.8f, [](EditorUnderTest& t, int n) { publishMusic(t, n, 0.5f, 0.06f); }},
    {"tape-lamps-dark-then-full", 1.0f,
     [](EditorUnderTest& t, int n) {
         if (n < 40)
             t.publish(0.0f);
         else
             t.publish(1.0f, 1.0f, 0.5f, 0.3f, std::fmod(0.033f * (float)n, 1.0f));
     }},
};

struct Case
{
    const Sequence* sequence;
    int variant;
    float scale;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.sequence->name << ", variant " << c.variant << ", scale " << c.scale;
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& sequence : sequences)
        for (const int variant : {fullChainVariant, bodySection, tapeSection, sheenSection, attackSection, densitySection})
            for (const float scale : {1.0f, 2.0f})
                cases.push_back({&sequence, variant, scale});
    return cases;
}

float shadeStrengthOf(int variant)
{
    return isFullChain(variant) ? colours::fullChainShadeStrength : colours::singleSectionShadeStrength;
}

struct SceneLookAlike : testing::TestWithParam<Case>
{
};

TEST_P(SceneLookAlike, EveryFrameLooksAsTheExactDrawing)
{
    const auto& c = GetParam();
    EditorUnderTest t(c.variant);
    setAmounts(t, c.sequence->amount);
    showAtScale(t, c.scale);

    const int first = isFullChain(c.variant) ? 0 : c.variant;
    const int last = isFullChain(c.variant) ? numSections - 1 : c.variant;
    for (int n = 0; n < 120; ++n)
    {
        c.sequence->drive(t, n);
        t.tick(1000.0 / 60.0);
        const auto& reading = Access::reading(*t.editor);
        for (int s = first; s <= last; ++s)
        {
            auto& scene = Access::scene(*t.editor, s);
            ASSERT_EQ(scene.getScale(), c.scale);
            const auto fast = scene.pixels(reading);
            const auto exact = exactScenePixels(scene, reading, shadeStrengthOf(c.variant));
            ASSERT_TRUE(fast.isValid() && exact.isValid());
            const auto d = difference(fast, exact);
            ASSERT_TRUE(looksTheSame(d)) << "tick " << n << ", section " << s << ": mean error " << d.meanError
                                         << ", " << d.worstBlockFarPixels << " pixels far off in the square at "
                                         << d.worstBlock.toString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, SceneLookAlike, testing::ValuesIn(allCases()), [](const auto& info) {
    const auto& c = info.param;
    const auto product = isFullChain(c.variant) ? juce::String("full_chain") : juce::String(sectionTable[c.variant].displayName);
    return (juce::String(c.sequence->name).replaceCharacters("-.", "__") + "_" + product + "_scale_" +
            juce::String((int)c.scale))
        .toStdString();
});

// The rule is not blind: each fault, put into the exact drawing of a busy full chain, fails it.
TEST(SceneLookAlikeRule, CatchesAScenePlacedOrTurnedWrongly)
{
    struct Fault
    {
        const char* what;
        int section;
        ExactFaults faults;
    } const cases[] = {
        {"a trace one pixel too high", attackSection, {1.0f, false, false, 0.0f}},
        {"a film turning the wrong way", sheenSection, {0.0f, true, false, 0.0f}},
        {"a dot cloud without perspective", densitySection, {0.0f, false, true, 0.0f}},
        {"a reel at the wrong angle", tapeSection, {0.0f, false, false, 0.5f}},
    };
    for (const float scale : {1.0f, 2.0f})
    {
        EditorUnderTest t(fullChainVariant);
        setAmounts(t, 0.8f);
        showAtScale(t, scale);
        for (int n = 0; n < 60; ++n)
        {
            publishMusic(t, n, 0.8f, 0.7f);
            t.tick(1000.0 / 60.0);
        }
        // Turned far enough for a wrong turn to show.
        Access::sheen(*t.editor).spin = 0.6f;
        Access::density(*t.editor).spin = 0.9f;
        const auto& reading = Access::reading(*t.editor);
        for (const auto& fault : cases)
        {
            auto& scene = Access::scene(*t.editor, fault.section);
            const auto fast = scene.pixels(reading);
            EXPECT_TRUE(looksTheSame(difference(fast, exactScenePixels(scene, reading, colours::fullChainShadeStrength))))
                << fault.what << ": the scene without the fault, scale " << scale;
            const auto d = difference(fast, exactScenePixels(scene, reading, colours::fullChainShadeStrength, fault.faults));
            EXPECT_FALSE(looksTheSame(d)) << fault.what << " passes at scale " << scale << ": mean error "
                                          << d.meanError << ", " << d.worstBlockFarPixels << " pixels far off";
        }
    }
}

// One moment of a busy full chain, the window as it shows it above the same window with its scenes
// drawn exactly: the README's pair. Set TELLERAN_WRITE_SCENE_PAIR=<file.png> to write it.
TEST(SceneLookAlikeRule, TheReadmePairLooksTheSame)
{
    EditorUnderTest t(fullChainVariant);
    setAmounts(t, 0.8f);
    t.parameter(limiterEnabledId).setValueNotifyingHost(1.0f);
    for (int n = 0; n < 90; ++n)
    {
        publishMusic(t, n, 0.8f, 0.7f);
        t.tick(1000.0 / 60.0);
    }
    auto& editor = *t.editor;
    const auto fast = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
    auto exact = fast.createCopy();
    {
        juce::Graphics g(exact);
        for (int s = 0; s < numSections; ++s)
        {
            auto& scene = Access::scene(editor, s);
            const auto origin = scene.deviceOrigin();
            g.drawImageAt(exactScenePixels(scene, Access::reading(editor), colours::fullChainShadeStrength), origin.x,
                          origin.y);
        }
    }
    const auto d = difference(fast, exact);
    EXPECT_TRUE(looksTheSame(d)) << "mean error " << d.meanError << ", " << d.worstBlockFarPixels << " far off";

    const auto file = juce::SystemStats::getEnvironmentVariable("TELLERAN_WRITE_SCENE_PAIR", {});
    if (file.isEmpty())
        return;
    juce::Image pair(juce::Image::RGB, fast.getWidth(), fast.getHeight() * 2, true);
    {
        juce::Graphics g(pair);
        g.drawImageAt(fast, 0, 0);
        g.drawImageAt(exact, 0, fast.getHeight());
    }
    juce::File out(file);
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(stream.openedOk()) << file;
    juce::PNGImageFormat().writeImageToStream(pair, stream);
}
} // namespace
