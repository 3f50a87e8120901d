// Cost of the window: one tick of its 60 Hz timer, settled and silent and while audio drives every
// animation ("repaints/tick" counts the areas a tick asks to repaint; a settled, silent window asks
// only for the scenes that keep turning, Sheen and Density while on), and its painting with the
// software renderer into ARGB pixels, as a Linux window's are: a full repaint, what one driven tick
// asks to repaint, and the card's flip. Each scene's drawing is timed twice: in a loop, its pictures
// and pixels in the cache, and with the caches emptied before each drawing, as a host's window meets
// them 16 ms after its last frame (the hosted window's scenes measured as the second).
#include "BenchmarkSettings.h"
#include "editor/ZephaneEditor.h"
#include "processor/PyrelleFinish.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
struct TickedEditor
{
    TickedEditor(int variant, juce::Point<int> size) : processor(variant)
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
                                    [this](juce::Rectangle<int> r) {
                                        ++repaints;
                                        asked.add(r);
                                    }});
        if (size.x > 0)
            editor->setSize(size.x, size.y);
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
    juce::RectangleList<int> asked;
};

// Paints the window (or the part `region` covers) as the host's repaint would.
void paintWindow(ZephaneEditor& editor, juce::Image& canvas, const juce::RectangleList<int>& region)
{
    juce::Graphics g(canvas);
    g.reduceClipRegion(region);
    editor.paintEntireComponent(g, true);
}

void fullRepaint(benchmark::State& state, int variant, juce::Point<int> size)
{
    TickedEditor ticked(variant, size);
    for (int i = 0; i < 180; ++i)
    {
        ticked.publishChunk(i);
        ticked.tick();
    }
    juce::Image canvas(juce::Image::ARGB, size.x, size.y, true);
    const juce::RectangleList<int> everything(ticked.editor->getLocalBounds());
    for (auto _ : state)
        paintWindow(*ticked.editor, canvas, everything);
}

// The areas a tick asks for while audio drives every scene, painted the next time round.
void drivenTickPainting(benchmark::State& state, int variant, juce::Point<int> size)
{
    TickedEditor ticked(variant, size);
    juce::Image canvas(juce::Image::ARGB, size.x, size.y, true);
    int n = 0;
    double pixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ticked.asked.clear();
        ticked.publishChunk(n++);
        ticked.tick();
        for (const auto& r : ticked.asked)
            pixels += r.getWidth() * r.getHeight();
        state.ResumeTiming();
        paintWindow(*ticked.editor, canvas, ticked.asked);
    }
    state.counters["pixels/tick"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}

// The card frame through a whole flip, frame by frame; the time is the mean, the counter the worst.
void cardFlip(benchmark::State& state, juce::Point<int> size)
{
    TickedEditor ticked(-1, size);
    ticked.tick(); // starts the card's cycle
    const double start = ticked.clock;
    juce::Image canvas(juce::Image::ARGB, size.x, size.y, true);
    const juce::RectangleList<int> card(ticked.editor->designArea(design::cardFrame));
    double worst = 0.0;
    int frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ticked.clock = start + 20000.0 + (frame++ % 39) * (1000.0 / 60.0); // the 0.64 s flip at 60 Hz
        ticked.editor->timerCallback();
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        paintWindow(*ticked.editor, canvas, card);
        worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count());
    }
    state.counters["worst frame us"] = worst;
}

// One area of a driven full chain at 1200 x 400 (a section's scene, or the whole tick's areas
// without the scenes), to see where a tick's painting goes: each time round a tick moves the
// animations on (untimed) and the area is painted as it then looks.
void drivenArea(benchmark::State& state, int section)
{
    TickedEditor ticked(-1, {1200, 400});
    int n = 0;
    for (; n < 180; ++n)
    {
        ticked.publishChunk(n);
        ticked.tick();
    }
    juce::Image canvas(juce::Image::ARGB, 1200, 400, true);
    const auto regionOf = [&] {
        juce::RectangleList<int> region;
        if (section >= 0)
            region.add(ticked.editor->designArea(design::sceneDesignAreas[section]));
        else
        {
            region = ticked.asked;
            for (const auto& scene : design::sceneDesignAreas)
                region.subtract(ticked.editor->designArea(scene));
        }
        return region;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        ticked.asked.clear();
        ticked.publishChunk(n++);
        ticked.tick();
        const auto region = regionOf();
        state.ResumeTiming();
        paintWindow(*ticked.editor, canvas, region);
    }
}

// Larger than a processor's last-level cache (32 MB here) by a margin, so that writing it all
// leaves nothing of a scene's drawing in any cache.
constexpr std::size_t cacheEmptyingBytes = std::size_t{96} << 20;
constexpr int coldDrawings = 200;

void emptyCaches(std::vector<std::uint8_t>& filler)
{
    for (std::size_t i = 0; i < filler.size(); i += 64)
        ++filler[i];
    benchmark::DoNotOptimize(filler.data());
}

// One scene's own drawing, of a driven full chain at 1200 x 400 (or at scale 2), without the
// framework's painting around it: each time round a tick moves the animations on (untimed) and the
// scene draws its pixels for that moment; cold, the caches are emptied first (untimed).
void sceneDrawing(benchmark::State& state, int section, float scale, bool cold)
{
    TickedEditor ticked(-1, {1200, 400});
    if (scale != 1.0f)
    {
        // As a host shows it: told of the scale, then painted at it, which the editor follows.
        ticked.editor->setScaleFactor(scale);
        ticked.editor->createComponentSnapshot(ticked.editor->getLocalBounds(), true, scale);
    }
    int n = 0;
    for (; n < 180; ++n)
    {
        ticked.publishChunk(n);
        ticked.tick();
    }
    auto& scene = ticked.editor->getScene(section);
    std::vector<std::uint8_t> filler(cold ? cacheEmptyingBytes : 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        ticked.publishChunk(n++);
        ticked.tick();
        emptyCaches(filler);
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.pixels(ticked.editor->getSceneReading()));
    }
}

void editorTick(benchmark::State& state, int variant, bool audio)
{
    TickedEditor ticked(variant, {});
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

using bench::fastest;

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

void registerEditorPainting()
{
    struct Case
    {
        const char* name;
        int variant;
        juce::Point<int> size;
    } const cases[] = {{"full chain 1200 x 400", -1, {1200, 400}},
                       {"full chain 1920 x 640", -1, {1920, 640}},
                       {"Body 330 x 440", 0, {330, 440}}};
    for (const auto& c : cases)
    {
        benchmark::RegisterBenchmark((std::string("Paint, whole window, ") + c.name).c_str(), fullRepaint, c.variant,
                                     c.size)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark((std::string("Paint, one driven tick, ") + c.name).c_str(), drivenTickPainting,
                                     c.variant, c.size)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    }
    const char* const areas[] = {"Body scene", "Tape scene", "Sheen scene", "Attack scene", "Density scene"};
    for (int i = -1; i < 5; ++i)
        benchmark::RegisterBenchmark((std::string("Paint, driven, full chain 1200 x 400, ") +
                                      (i < 0 ? "a tick's areas outside the scenes" : areas[i]))
                                         .c_str(),
                                     drivenArea, i)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    for (const bool cold : {false, true})
        for (const float scale : {1.0f, 2.0f})
            for (int i = 0; i < 5; ++i)
            {
                auto* drawing = benchmark::RegisterBenchmark(
                    (std::string("Scene drawing, ") + (cold ? "caches cold" : "driven") + ", full chain 1200 x 400" +
                     (scale == 1.0f ? ", " : " at scale 2, ") + areas[i])
                        .c_str(),
                    sceneDrawing, i, scale, cold);
                drawing->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
                // Emptying the caches takes far longer than the drawing it precedes.
                if (cold)
                    drawing->Iterations(coldDrawings);
            }
    for (const auto size : {juce::Point<int>{1200, 400}, {1920, 640}})
        benchmark::RegisterBenchmark(
            ("Paint, card flip frame, full chain " + std::to_string(size.x) + " x " + std::to_string(size.y)).c_str(),
            cardFlip, size)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
}
} // namespace

// Called by the benchmark's main before it runs.
void registerEditorBenchmarks()
{
    registerEditorTicks();
    registerEditorPainting();
}
