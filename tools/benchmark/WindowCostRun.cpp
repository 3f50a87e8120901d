/*
 * Times how long a plug-in's window takes to open and what CPU and memory it costs while audio
 * plays, then prints the figures once as a machine-readable line and once as a sentence. The work
 * is a chain of steps on the message thread: each one ends by handing the next to after(), whose
 * timer runs it later. start() loads the plug-in and then branches to measure() without a window,
 * or to openFirst(), which goes on to measure() or to the reopen() cycles. Steps share the
 * instance, the player, the window and the map of figures, and report() turns whatever that map
 * holds by then into output. A failed load skips report() and goes straight to the finished
 * callback.
 */
#include "WindowCostRun.h"

#include "CpuClocks.h"
#include "ResidentMemory.h"
#include "WindowCostLine.h"
#include "host/PluginHost.h"
#include "render/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Four bars of the demo at its 100 BPM, so the loop joins on a bar line.
constexpr double programmeSeconds = 9.6;
// With five values the median is a true middle one, the third after sorting.
constexpr int reopenCycles = 5;
constexpr double settleAfterOpenSeconds = 1.0;
constexpr double closedSeconds = 0.5;
// Long enough for the framework's timer thread, started on the message loop, to be running.
constexpr double beforeLoadingSeconds = 0.1;

constexpr const char* amountIds[] = {"weight", "ignite", "heat", "air", "punch"};

juce::String fixed(double value, int decimals)
{
    return juce::String(value, decimals);
}

// Takes its own copy because sorting would otherwise disturb the order of the openings, which the
// report also lists. For {31, 28, 40, 29, 30} the sorted index is 5 / 2 = 2, so the result is 30;
// an even count gives the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double millisecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}
} // namespace

WindowCostRun::WindowCostRun(WindowCostOptions chosen, std::function<void(int)> onFinished)
    : options(std::move(chosen)), finished(std::move(onFinished))
{
    // This first wait starts the host's timer thread, so that every thread that appears while the
    // bundle loads is the plug-in's own.
    after(beforeLoadingSeconds, [this] { start(); });
}

void WindowCostRun::start()
{
    // Must come before load(): readClocks() adds up exactly these threads as the host's, so a
    // plug-in thread caught in this list would be missing from the plug-in's share.
    hostThreads = cpu_clocks::threadIds();
    if (const auto loaded = load(); loaded.failed())
    {
        finished(windowCostTool.fail(loaded.getErrorMessage()));
        return;
    }

    if (options.noWindow)
    {
        after(options.warmup, [this] { measure(); });
        return;
    }

    after(options.openAfter, [this] { openFirst(); });
}

void WindowCostRun::measure()
{
    // Captured by value in the step below, since this function has returned long before the second
    // reading is taken.
    const auto start = readClocks();
    after(options.seconds, [this, start] {
        measureFrom(start);
        report(0);
    });
}

// Runs once per process, because only the first opening pays for what later ones find already set
// up. The two figures are stored at once, so they appear in the report whichever branch follows.
void WindowCostRun::openFirst()
{
    double wallMs = 0.0, cpuMs = 0.0;
    if (!openWindow(wallMs, cpuMs))
    {
        report(3);
        return;
    }
    figures.set("first_open_ms", fixed(wallMs, 1));
    figures.set("first_open_cpu_ms", fixed(cpuMs, 1));

    if (options.firstOpenOnly)
    {
        after(settleAfterOpenSeconds, [this] { reopen(reopenCycles); });
        return;
    }

    after(options.warmup, [this] { measure(); });
}

WindowCostRun::~WindowCostRun()
{
    // The pending step captures this, so the timer has to stop before anything it could touch is
    // taken down.
    stopTimer();
    if (player != nullptr)
        player->stop();
    // The editor goes before its processor, as the framework requires, and the player, which works
    // on the instance, goes before the instance releases its resources.
    window.reset();
    player.reset();
    if (instance != nullptr)
        instance->releaseResources();
}

// Gets the instance from bundle to running audio in a fixed order: bus layout, settings,
// preparation, memory reading, player. Any failure returns before the player exists, and start()
// then ends the run.
juce::Result WindowCostRun::load()
{
    auto loaded = plugin_host::load(options.plugin, sampleRate, blockSize);
    if (!loaded)
        return loaded.result();
    instance = std::move(*loaded);

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add(juce::AudioChannelSet::stereo());
    stereo.outputBuses.add(juce::AudioChannelSet::stereo());
    if (!instance->setBusesLayout(stereo))
        return juce::Result::fail(instance->getName() + " does not take stereo in and out");

    // Products differ in which of these parameters they have, so the missing ones are left out; a
    // setting that is found but refused fails the load.
    juce::StringArray settings;
    for (const char* id : amountIds)
        if (plugin_host::findParameter(*instance, id) != nullptr)
            settings.add(juce::String(id) + "=0.7");
    if (plugin_host::findParameter(*instance, "limiter_enabled") != nullptr)
        settings.add("limiter_enabled=On");
    for (const auto& setting : settings)
        if (const auto set = plugin_host::applySetting(*instance, setting); set.failed())
            return set;

    plugin_host::prepareToRender(*instance, sampleRate, blockSize);
    figures.set("product", instance->getName());
    figures.set("mode", options.noWindow ? "no-window" : options.silent ? "silent" : "playing");
    if (!options.noWindow)
        figures.set("scale", juce::String(options.scale));
    // Read before the demo signal and the player are made, so their buffers do not count as the
    // plug-in's memory.
    figures.set("rss_loaded_mb", fixed(resident_memory::currentMegabytes(), 1));

    programme = makeDemoSignal(sampleRate, programmeSeconds);
    player = std::make_unique<RealtimePlayer>(*instance, programme, options.silent, sampleRate, blockSize);
    player->start();
    return juce::Result::ok();
}

// Fills in both times even when no window appears. The CPU time covers the calling thread only, so
// wall time above it is waiting or work done on other threads. Setting the scale belongs to the
// timed span, since a host would do it as part of opening.
bool WindowCostRun::openWindow(double& wallMs, double& cpuMs)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpu_clocks::thisThread();
    window = plugin_host::openWindow(*instance);
    // The host's side forwards this to the plug-in's view as its content scale, as a DAW on a
    // high-density screen does.
    if (window != nullptr && options.scale != 1)
        window->setScaleFactor(static_cast<float>(options.scale));
    wallMs = millisecondsBetween(wallStart, std::chrono::steady_clock::now());
    cpuMs = 1000.0 * (cpu_clocks::thisThread() - cpuStart);

    if (window == nullptr)
        windowCostTool.fail(instance->getName() + " opened no window");
    return window != nullptr;
}

// Closes the window, waits, opens it again, waits, and calls itself through the timer with one
// cycle fewer. Starting from 5 it stores five times and reports on the call with 0. A window that
// fails to open ends the run with exit code 3.
void WindowCostRun::reopen(int cyclesLeft)
{
    if (cyclesLeft == 0)
    {
        juce::StringArray each;
        for (double ms : reopenMs)
            each.add(fixed(ms, 1));
        figures.set("reopen_median_ms", fixed(median(reopenMs), 1));
        figures.set("reopen_ms", each.joinIntoString(","));
        report(0);
        return;
    }

    // The framework returns the editor that is already open instead of making a second one, so the
    // old one has to be gone before openWindow() is called again.
    window.reset();
    after(closedSeconds, [this, cyclesLeft] {
        double wallMs = 0.0, cpuMs = 0.0;
        if (!openWindow(wallMs, cpuMs))
        {
            report(3);
            return;
        }
        reopenMs.push_back(wallMs);
        after(settleAfterOpenSeconds, [this, cyclesLeft] { reopen(cyclesLeft - 1); });
    });
}

// Needs a running player and must be called on the message thread, because the "message" figure is
// the calling thread's own clock. The values are running totals; only the difference of two
// readings means anything.
WindowCostRun::Clocks WindowCostRun::readClocks()
{
    double host = 0.0;
    for (const auto thread : hostThreads)
        host += cpu_clocks::ofThreadId(thread);
    return {std::chrono::steady_clock::now(), cpu_clocks::thisThread(), player->cpuSeconds(),
            cpu_clocks::wholeProcess(), host};
}

void WindowCostRun::measureFrom(const Clocks& start)
{
    const auto end = readClocks();
    const double seconds = millisecondsBetween(start.wall, end.wall) / 1000.0;
    // Percent of one core: 0.25 s of CPU over 10 s gives 2.50, and several busy threads together
    // can pass 100.
    const auto percent = [seconds](double cpuSeconds) { return fixed(100.0 * cpuSeconds / seconds, 2); };
    const double message = end.message - start.message;
    const double audio = end.audio - start.audio;
    figures.set("seconds", fixed(seconds, 2));
    figures.set("message_cpu_pct", percent(message));
    figures.set("audio_cpu_pct", percent(audio));
    // The message thread is taken off here by itself, while the next figure takes it off as part
    // of the host's threads. With process 3.0 s, audio 1.0 s, message 0.5 s and host 0.6 s over 10
    // s, this one is 15 % and the next 14 %.
    figures.set("other_cpu_pct", percent(end.process - start.process - message - audio));
    // What the threads the plug-in started cost: the process less the audio thread and the host's.
    figures.set("plugin_threads_cpu_pct", percent(end.process - start.process - audio - (end.host - start.host)));
    figures.set("late_blocks", juce::String(player->lateBlocks()));
}

void WindowCostRun::report(int exitCode)
{
    if (window != nullptr)
        figures.set("window", juce::String(window->getWidth()) + "x" + juce::String(window->getHeight()));
    figures.set("rss_mb", fixed(resident_memory::currentMegabytes(), 1));
    figures.set("peak_rss_mb", fixed(resident_memory::peakMegabytes(), 1));

    // Built from the stored strings, so the sentence cannot disagree with the machine-readable
    // line; a clause appears only if its figure was set on the path taken.
    juce::String human = figures["product"];
    if (options.noWindow)
        human << ", no window";
    else
        human << ", window " << figures["window"].replace("x", " x ") << " at scale " << options.scale;
    human << (options.silent ? ", silent and stopped" : ", music playing") << ": ";
    if (figures.containsKey("message_cpu_pct"))
        human << "message thread " << figures["message_cpu_pct"] << " % of one core over " << figures["seconds"]
              << " s (audio thread " << figures["audio_cpu_pct"] << " %, other threads " << figures["other_cpu_pct"]
              << " %, of them the plug-in's own " << figures["plugin_threads_cpu_pct"] << " %, "
              << figures["late_blocks"] << " late blocks); ";
    if (figures.containsKey("first_open_ms"))
        human << "first open " << figures["first_open_ms"] << " ms (" << figures["first_open_cpu_ms"]
              << " ms of it on the CPU); ";
    if (figures.containsKey("reopen_median_ms"))
        human << "reopening " << figures["reopen_median_ms"] << " ms median of " << figures["reopen_ms"] << "; ";
    human << figures["rss_loaded_mb"] << " MB resident after loading, " << figures["rss_mb"] << " MB at the end (peak "
          << figures["peak_rss_mb"] << " MB)";

    std::cout << window_cost_line::format(figures) << "\n" << human << std::endl;
    finished(exitCode);
}

// Holds a single pending step: a second call before the first has run replaces it. The step never
// runs inside this call, since even a wait of zero goes through the timer with 1 ms.
void WindowCostRun::after(double seconds, std::function<void()> step)
{
    nextStep = std::move(step);
    stepDue = std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    startTimer(std::max(1, juce::roundToInt(seconds * 1000.0)));
}

void WindowCostRun::timerCallback()
{
    // The framework's first callback can come early; wait out the rest.
    const auto remaining = std::chrono::duration<double, std::milli>(stepDue - std::chrono::steady_clock::now());
    if (remaining.count() > 0.0)
    {
        // Rounded up so that the next callback does not fall short again: 2.3 ms left becomes 3.
        startTimer(std::max(1, static_cast<int>(std::ceil(remaining.count()))));
        return;
    }
    // Stopped before the step runs, because the step may start the timer again, and because
    // loading runs a nested message loop in which a live timer would call back into this function.
    stopTimer();
    // The step may schedule the next one, which replaces nextStep while it runs.
    auto step = std::move(nextStep);
    nextStep = nullptr;
    step();
}
