// The window's cost as a host sees it: each case is telleran-window-cost in a process of its own
// (the first opening in a process is one of the figures), hosting a built bundle with music
// playing in real time and its window on the display. Needs an X display; the other benchmarks
// do not. `--benchmark_filter=Window` runs only these.
//
// With TELLERAN_BENCHMARK_BEFORE=<folder of bundles>, each case also runs the same-named bundle
// from there at the same time, in a process beside it: a shared machine's speed drifts by a
// quarter within an hour, so only figures taken together say what a change did.
#include "ProductBundles.h"
#include "WindowCostLine.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
enum class Figure
{
    messageThread, // the host's message thread, where the window's work is done
    pluginThreads, // the threads the plug-in started, with no window open
    firstOpen,     // the wall time of the first opening
};

struct WindowCase
{
    const char* name;
    const char* product; // the end of the bundle's name
    const char* options;
    double goal; // % of one core, or ms for a first opening
    Figure figure;
    // Also to cost this many times less than the bundle run beside it (TELLERAN_BENCHMARK_BEFORE),
    // where that is one from before the scenes drew themselves (commit 042080f); 0 for none.
    double timesUnderBefore = 0.0;
};

// 25 s covers one whole 24.78 s turn of the card, flips included, as a user watching sees it.
constexpr const char* measuring = "--warmup 3 --seconds 25";
constexpr const char* measuringInWords = "over 25 s after a 3 s warm-up";

constexpr WindowCase windowCases[] = {
    {"full chain 1200 x 400, playing", "Zephane Master", "", 3.0, Figure::messageThread, 8.0},
    {"full chain at scale 2 (2400 x 800), playing", "Zephane Master", "--scale 2", 6.0, Figure::messageThread},
    {"Body 330 x 440, playing", "Body", "", 2.0, Figure::messageThread},
    // Sheen and Density keep turning while their sections are on, as they must.
    {"full chain, settled and silent", "Zephane Master", "--silent", 1.5, Figure::messageThread},
    {"Body, settled and silent", "Body", "--silent", 0.5, Figure::messageThread},
    // Most hosts attach no run loop while no window is open, so the plug-in runs its own.
    {"full chain playing, no window", "Zephane Master", "--no-window", 0.2, Figure::pluginThreads},
    {"Body playing, no window", "Body", "--no-window", 0.2, Figure::pluginThreads},
    {"full chain, first open", "Zephane Master", "--first-open-only", 150.0, Figure::firstOpen},
    {"Body, first open", "Body", "--first-open-only", 100.0, Figure::firstOpen},
    // A host that opens the window as it inserts the plug-in gives the pictures no head start.
    {"full chain, first open at once", "Zephane Master", "--first-open-only --open-after 0", 150.0,
     Figure::firstOpen},
    {"Body, first open at once", "Body", "--first-open-only --open-after 0", 100.0, Figure::firstOpen},
};

struct Measured
{
    const WindowCase* windowCase;
    juce::StringPairArray figures;
    juce::StringPairArray before; // empty unless bundles to compare with were given
};

std::vector<Measured>& measuredCases()
{
    static std::vector<Measured> measured;
    return measured;
}

// Same-named bundles from the folder in `variable` when set (TELLERAN_BENCHMARK_BUNDLES, as for
// the hosted figures); otherwise the built ones.
juce::File bundleOf(const char* product, const char* variable = "TELLERAN_BENCHMARK_BUNDLES")
{
    const auto folder = juce::SystemStats::getEnvironmentVariable(variable, {});
    for (const char* bundle : productBundles)
    {
        const juce::File built(bundle);
        if (built.getFileNameWithoutExtension().endsWith(product))
            return folder.isEmpty() ? built : juce::File(folder).getChildFile(built.getFileName());
    }
    return {};
}

juce::String percent(const juce::String& value)
{
    return value.isEmpty() ? "-" : value + " %";
}

const char* keyOf(Figure figure)
{
    switch (figure)
    {
    case Figure::messageThread: return "message_cpu_pct";
    case Figure::pluginThreads: return "plugin_threads_cpu_pct";
    case Figure::firstOpen: return "first_open_ms";
    }
    return "";
}

bool meets(const Measured& m)
{
    const auto key = keyOf(m.windowCase->figure);
    const double now = m.figures[key].getDoubleValue(), then = m.before[key].getDoubleValue();
    const bool underBefore = m.windowCase->timesUnderBefore <= 0.0 || m.before.size() == 0 ||
                             now * m.windowCase->timesUnderBefore <= then;
    return now <= m.windowCase->goal && underBefore;
}

bool reopensNoSlower(const juce::StringPairArray& f)
{
    return f["reopen_median_ms"].getDoubleValue() <= f["first_open_ms"].getDoubleValue();
}

juce::String figureText(const WindowCase& c, const juce::StringPairArray& figures)
{
    const auto value = figures[keyOf(c.figure)];
    return c.figure == Figure::firstOpen ? value + " ms" : percent(value);
}

juce::String figureText(const Measured& m)
{
    return figureText(*m.windowCase, m.figures);
}

// The figure taken beside it from the bundle before, and this one's share of it.
juce::String beforeText(const Measured& m)
{
    const auto key = keyOf(m.windowCase->figure);
    if (m.before.size() == 0)
        return {};
    const double now = m.figures[key].getDoubleValue(), then = m.before[key].getDoubleValue();
    return "before " + figureText(*m.windowCase, m.before) +
           (then > 0.0 ? " (now " + juce::String(now / then, 2) + " of it)" : juce::String()) + "; ";
}

juce::String goalText(const WindowCase& c)
{
    if (c.figure == Figure::firstOpen)
        return "<= " + juce::String(c.goal, 0) + " ms";
    return "<= " + juce::String(c.goal) + " %" +
           (c.timesUnderBefore > 0.0 ? ", " + juce::String(c.timesUnderBefore, 0) + "x under before" : juce::String());
}

juce::String detailText(const Measured& m)
{
    const auto& f = m.figures;
    if (m.windowCase->figure == Figure::firstOpen)
        return "reopening " + f["reopen_median_ms"] + " ms median (" + f["reopen_ms"] + "), no slower than the first: " +
               (reopensNoSlower(f) ? "yes" : "no");
    // A late block means the machine could not keep the audio in real time, which the figure should say.
    const auto late = f["late_blocks"].getIntValue();
    // The whole process beside the message thread shows that no work moved to another thread.
    const auto whole = f["message_cpu_pct"].getDoubleValue() + f["audio_cpu_pct"].getDoubleValue() +
                       f["other_cpu_pct"].getDoubleValue();
    const auto window = f["window"].isEmpty() ? juce::String() : ", window " + f["window"].replace("x", " x ");
    return "whole process " + juce::String(whole, 2) + " %, message thread " + percent(f["message_cpu_pct"]) +
           ", audio thread " + percent(f["audio_cpu_pct"]) + ", other threads " + percent(f["other_cpu_pct"]) +
           " (the plug-in's own " + percent(f["plugin_threads_cpu_pct"]) + "), " + f["rss_mb"] + " MB resident" + window +
           (late > 0 ? ", " + juce::String(late) + " late audio blocks" : juce::String());
}

void printTable()
{
    const auto& measured = measuredCases();
    if (measured.empty())
        return;
    std::printf("\nHosted window, as a host sees it: the message thread's CPU (timer, painting, blitting) as %% of "
                "one core\n%s (with no window, the CPU of the threads the plug-in started), or the wall time of "
                "the window's\nfirst opening in a fresh process\n",
                measuringInWords);
    std::printf("%-46s %10s %26s %6s  %s\n", "", "figure", "goal", "meets", "");
    for (const auto& m : measured)
        std::printf("%-46s %10s %26s %6s  %s%s\n", m.windowCase->name, figureText(m).toRawUTF8(),
                    goalText(*m.windowCase).toRawUTF8(), meets(m) ? "yes" : "no", beforeText(m).toRawUTF8(),
                    detailText(m).toRawUTF8());
}

void windowCost(benchmark::State& state, const WindowCase* windowCase)
{
    const auto tool =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("telleran-window-cost");
    const auto argumentsFor = [&](const juce::File& bundle) {
        juce::StringArray arguments{tool.getFullPathName(), "--plugin", bundle.getFullPathName()};
        arguments.addTokens(windowCase->figure == Figure::firstOpen ? "" : measuring, " ", "");
        arguments.addTokens(windowCase->options, " ", "");
        arguments.removeEmptyStrings();
        return arguments;
    };
    const bool comparing = juce::SystemStats::getEnvironmentVariable("TELLERAN_BENCHMARK_BEFORE", {}).isNotEmpty();

    juce::String output, outputBefore;
    int exitCode = -1;
    for (auto _ : state)
    {
        juce::ChildProcess child, childBefore;
        // Both started before either is read: they run side by side.
        const bool started = child.start(argumentsFor(bundleOf(windowCase->product)));
        const bool startedBefore =
            started && comparing &&
            childBefore.start(argumentsFor(bundleOf(windowCase->product, "TELLERAN_BENCHMARK_BEFORE")));
        if (started)
        {
            output = child.readAllProcessOutput();
            child.waitForProcessToFinish(10000);
            exitCode = static_cast<int>(child.getExitCode());
        }
        if (startedBefore)
        {
            outputBefore = childBefore.readAllProcessOutput();
            childBefore.waitForProcessToFinish(10000);
        }
    }

    const auto figures = window_cost_line::parse(output);
    if (exitCode != 0 || figures.size() == 0)
    {
        const auto lines = juce::StringArray::fromLines(output.trim());
        const auto why = lines.isEmpty() ? "could not run " + tool.getFullPathName() : lines[lines.size() - 1];
        state.SkipWithError(("exit " + juce::String(exitCode) + ": " + why).toRawUTF8());
        return;
    }

    Measured measured{windowCase, figures, window_cost_line::parse(outputBefore)};
    state.SetLabel((figureText(measured) + " (goal " + goalText(*windowCase) + "), " + beforeText(measured) +
                    detailText(measured))
                       .toStdString());
    if (measuredCases().empty())
        std::atexit(printTable); // once every case has run, the figures next to their goals
    measuredCases().push_back(measured);
}

bool registerWindowCosts()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        std::printf("Hosted window figures need an X display: xvfb-run -a -s \"-screen 0 2560x1440x24\" "
                    "build/tools/telleran-benchmark --benchmark_filter=Window\n");
        return false;
    }
    for (const auto& windowCase : windowCases)
        benchmark::RegisterBenchmark((std::string("Window cost, ") + windowCase.name).c_str(), windowCost,
                                     &windowCase)
            ->Iterations(1)
            ->Repetitions(1)
            ->Unit(benchmark::kSecond);
    return true;
}

// Registered as the file loads, as the framework's BENCHMARK macro does, ahead of main.
[[maybe_unused]] const bool windowCostsRegistered = registerWindowCosts();
} // namespace
