// Cost of one tick of the window's 60 Hz timer: settled and silent, and while audio drives every
// animation. "repaints/tick" counts the areas a tick asks to repaint; a settled, silent window asks
// only for the scenes that keep turning (Sheen and Density, while on).
#include "editor/ZephaneEditor.h"
#include "processor/PyrelleFinish.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
struct TickedEditor
{
    explicit TickedEditor(int variant) : processor(variant)
    {
        for (const char* id : {"weight", "heat", "air", "punch", "ignite"})
            if (auto* amount = processor.getParameterTree().getParameter(id))
                amount->setValueNotifyingHost(0.7f);
        if (auto* limiter = processor.getParameterTree().getParameter("limiter_enabled"))
            limiter->setValueNotifyingHost(1.0f);
        editor = std::make_unique<ZephaneEditor>(processor, processor.getParameterTree(), &reduction,
                                                 &processor.getAnalysisFeed(), variant);
        editor->stopTimer();
        editor->setTickEnvironment({[this] { return clock; }, [] { return true; },
                                    [this](juce::Rectangle<int>) { ++repaints; }});
    }

    void tick()
    {
        clock += 1000.0 / 60.0;
        editor->timerCallback();
    }

    // What the audio thread publishes for one chunk of a busy programme.
    void publishChunk(int n)
    {
        auto& feed = processor.getAnalysisFeed();
        const float wobble = 0.5f + 0.5f * std::sin(0.37f * (float)n);
        feed.level.store(0.05f + 0.4f * wobble);
        feed.lowRms.store(0.2f * wobble);
        feed.midRms.store(0.15f * (1.0f - wobble));
        feed.highRms.store(0.05f * wobble);
        feed.tempoBpm.store(120.0f);
        feed.beatPhase.store(std::fmod(0.033f * (float)n, 1.0f));
        feed.inputClip.store(n % 50 == 0);
        for (int i = 0; i < 16; ++i)
            feed.scope[(size_t)((n * 16 + i) % AnalysisFeed::scopeSize)].store(0.3f * wobble);
        feed.scopeCount.fetch_add(16);
        feed.updateCount.fetch_add(1);
        reduction.store(0.2f * wobble);
    }

    PyrelleFinish processor;
    std::atomic<float> reduction{0.0f};
    std::unique_ptr<ZephaneEditor> editor;
    double clock = 1.0e6;
    int64_t repaints = 0;
};

void editorTick(benchmark::State& state, int variant, bool audio)
{
    TickedEditor ticked(variant);
    for (int i = 0; i < 600; ++i) // settle the opening animations
        ticked.tick();
    ticked.repaints = 0;
    int n = 0;
    for (auto _ : state)
    {
        if (audio)
            ticked.publishChunk(n++);
        ticked.tick();
        // Keep the card and the badge out of the settled figure: both run on wall-clock time.
        if (ticked.clock > 1.0e6 + 3000.0)
            ticked.clock = 1.0e6 + 1000.0;
    }
    state.counters["repaints/tick"] =
        benchmark::Counter((double)ticked.repaints, benchmark::Counter::kAvgIterations);
}

const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };

void registerEditorTicks()
{
    struct Case
    {
        const char* name;
        int variant;
        bool audio;
    } const cases[] = {{"Editor tick, full chain, settled and silent", -1, false},
                       {"Editor tick, full chain, audio driving every animation", -1, true},
                       {"Editor tick, Body, settled and silent", 0, false},
                       {"Editor tick, Body, audio driving", 0, true}};
    for (const auto& c : cases)
        benchmark::RegisterBenchmark(c.name, editorTick, c.variant, c.audio)->ComputeStatistics("min", fastest);
}
} // namespace

// Called by the benchmark's main before it runs.
void registerEditorBenchmarks()
{
    registerEditorTicks();
}
