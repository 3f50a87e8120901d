// The product's window, opened through the VST3 hosting as a top-level window on the display.
#include "Audio.h"
#include "Check.h"
#include "Parameters.h"

#include "host/PluginHost.h"

#include <atomic>
#include <thread>

namespace validate
{
namespace
{
// Both ends are allowed sizes. The sides are whole numbers, so the ratio can be slightly off: 820
// wide at 3:1 would be 273.33 high and is listed as 273.
struct SizeLimits
{
    int minW, minH, maxW, maxH;
};
// The full chain's window is wide (3:1), a single section's tall (3:4).
constexpr SizeLimits wideLimits{820, 273, 1920, 640};
constexpr SizeLimits tallLimits{240, 320, 660, 880};

// Processes noise on its own thread until destroyed, as a host's audio callback does.
class AudioRunning
{
public:
    explicit AudioRunning(juce::AudioPluginInstance& p) : instance(p)
    {
        // Prepared before the thread starts, so the first processBlock cannot overlap the prepare.
        // The instance is held by reference and must outlive this object.
        prepare(instance, 48000.0, 512);
        thread = std::thread([this] { run(); });
    }
    ~AudioRunning()
    {
        // The order is fixed: ask the loop to stop, wait for the block in progress to end, and
        // only then release. Releasing before the join could pull resources away from a running
        // processBlock.
        stop = true;
        thread.join();
        instance.releaseResources();
    }
    int blockCount() const { return blocks.load(); }
    bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        const auto input = noise(2, 512, 0.5f, 15);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        while (!stop.load())
        {
            // processBlock overwrites the buffer, so each block starts again from the same noise.
            // Passing true lets the copy reuse the buffer's memory.
            buffer.makeCopyOf(input, true);
            instance.processBlock(buffer, midi);
            // Only ever set to false, so a single bad block is still seen when the flag is read at
            // the end.
            if (scan(buffer).nonFinite > 0)
                finite = false;
            ++blocks;
            // A block of 512 samples lasts about 10.7 ms at 48 kHz, so with a 2 ms pause blocks
            // can come faster than in real time, giving more chances to overlap with the window's
            // work.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> stop{false}, finite{true};
    std::atomic<int> blocks{0};
    std::thread thread;
};

// Shared start of the window checks: without a display they are skipped before anything is loaded.
// The instance reaches runWith unprepared and lives until runWith has returned, so a window held
// there is gone before its processor.
class EditorCheck : public Check
{
public:
    Outcome run(Context& context) final
    {
        if (!context.hasDisplay())
            return {Outcome::Status::skip, "no display to open a window on"};
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;
        return runWith(*instance, context);
    }

protected:
    virtual Outcome runWith(juce::AudioPluginInstance& instance, Context& context) = 0;
};

// Opens and closes the window over and over while another thread processes audio, so that the
// editor's setup and teardown overlap with processBlock.
class OpenClose final : public EditorCheck
{
public:
    juce::String name() const override { return "editor.open-close"; }

    Outcome runWith(juce::AudioPluginInstance& instance, Context& context) override
    {
        const int times = context.options.quick ? 10 : 50;
        Findings findings;
        int blocks = 0;
        bool finite = true;
        {
            AudioRunning audio(instance);
            for (int i = 0; i < times; ++i)
            {
                noteStep("opening the window, time " + juce::String(i + 1));
                auto window = plugin_host::openWindow(instance);
                if (window == nullptr)
                {
                    findings.fail("the window did not open, time " + juce::String(i + 1));
                    break;
                }
                // Rounds 0, 10, 20 and so on get 60 ms, the others 15 ms. A full run of 50 thus
                // pumps for about 975 ms, a quick run of 10 for 195 ms.
                pumpMessages(i % 10 == 0 ? 60 : 15); // now and then long enough for several timer ticks
                window.reset();
                findings.expect(instance.getActiveEditor() == nullptr,
                                "the window is still registered after closing");
            }
            // Read inside the scope because the closing brace stops the thread and destroys the
            // object that holds both values. A failed opening leaves the loop by break and still
            // gets here.
            blocks = audio.blockCount();
            finite = audio.allFinite();
        }
        findings.expect(finite, "non-finite audio while the window opened and closed");
        // Asks for more than one block per planned opening on average, which is 51 or more in a
        // full run.
        findings.expect(blocks > times, "the audio thread stalled: " + juce::String(blocks) + " blocks");
        return findings.outcome("opened and closed " + juce::String(times) + " times while " +
                                juce::String(blocks) + " blocks were processed");
    }
};

class Sizes final : public EditorCheck
{
public:
    juce::String name() const override { return "editor.sizes"; }

    Outcome runWith(juce::AudioPluginInstance& instance, Context&) override
    {
        auto window = plugin_host::openWindow(instance);
        if (window == nullptr)
            return {Outcome::Status::fail, "the window did not open"};
        pumpMessages(50);

        // The opening shape decides which limits apply, so the same check serves both kinds of
        // window.
        const bool wide = window->getWidth() > window->getHeight();
        const auto& limits = wide ? wideLimits : tallLimits;
        // Kept as text now, because the requests below change the size and the window is closed
        // before the outcome is built.
        const auto opening = juce::String(window->getWidth()) + "x" + juce::String(window->getHeight());
        struct Ask
        {
            int w, h, expectW, expectH;
        };
        // The exact limits must be granted as asked. Half the minimum and double the maximum keep
        // the ratio but lie outside the range; for a wide window they are 410x136 and 3840x1280.
        // The square requests break the ratio as well, and must still end at the nearest limit.
        const Ask asks[] = {{limits.minW, limits.minH, limits.minW, limits.minH},
                            {limits.minW / 2, limits.minH / 2, limits.minW, limits.minH},
                            {100, 100, limits.minW, limits.minH},
                            {limits.maxW, limits.maxH, limits.maxW, limits.maxH},
                            {limits.maxW * 2, limits.maxH * 2, limits.maxW, limits.maxH},
                            {8000, 8000, limits.maxW, limits.maxH}};

        Findings findings;
        for (const auto& ask : asks)
        {
            noteStep("resizing to " + juce::String(ask.w) + "x" + juce::String(ask.h));
            window->setSize(ask.w, ask.h);
            // Gives a resize that is finished through posted messages time to arrive before the
            // size is read.
            pumpMessages(5);
            const int w = window->getWidth(), h = window->getHeight();
            // A side of a ratio that does not divide evenly may round either way.
            findings.expect(std::abs(w - ask.expectW) <= 1 && std::abs(h - ask.expectH) <= 1,
                            "asked " + juce::String(ask.w) + "x" + juce::String(ask.h) + ", got " +
                                juce::String(w) + "x" + juce::String(h) + ", expected " +
                                juce::String(ask.expectW) + "x" + juce::String(ask.expectH));
        }
        window.reset();
        return findings.outcome(juce::String(wide ? "wide" : "tall") + " window opened at " + opening +
                                ", held to " + juce::String(limits.minW) + "x" + juce::String(limits.minH) +
                                " .. " + juce::String(limits.maxW) + "x" + juce::String(limits.maxH));
    }
};

// Covers the order in which the editor is created while the processor has no sample rate or block
// size yet, and then stays open while both are set.
class BeforePrepare final : public EditorCheck
{
public:
    juce::String name() const override { return "editor.before-prepare"; }

    Outcome runWith(juce::AudioPluginInstance& instance, Context&) override
    {
        Findings findings;
        noteStep("opening the window before the first prepare");
        auto window = plugin_host::openWindow(instance);
        if (window == nullptr)
            return {Outcome::Status::fail, "the window did not open before the first prepare"};
        pumpMessages(100);

        noteStep("preparing and processing with the window open");
        setBusySettings(instance);
        // Passing true runs the message loop, so a latency changed by the new settings arrives
        // while the window is open.
        prepare(instance, 48000.0, 512, true);
        // Half a second at 48 kHz. It is no multiple of 512: 46 full blocks leave 448 samples
        // over.
        auto audio = noise(2, 24000, 0.5f, 16);
        processInBlocks(instance, audio, 512);
        pumpMessages(100);
        // Stricter than the test in OpenClose, as denormal samples fail here too.
        findings.expect(scan(audio).clean(), scan(audio).describe());
        // The window goes first, so no editor is open when the resources are released.
        window.reset();
        instance.releaseResources();
        return findings.outcome("opened before the first prepare, then prepared and processed with it open");
    }
};
} // namespace

void addEditorChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<OpenClose>());
    checks.push_back(std::make_unique<Sizes>());
    checks.push_back(std::make_unique<BeforePrepare>());
}
} // namespace validate
