// The audio thread inside the product's blocks, as a host runs it through each format's wrapper:
// no allocation, no free, no lock. The probe (RealtimeProbe.h) counts the C library's calls made
// on the audio thread during a block whose stack passes through the product's module, and each
// distinct call chain is reported with how often it happens.
#include "Audio.h"
#include "ChainReport.h"
#include "Check.h"
#include "LoadedModule.h"
#include "host/Lv2Loading.h"
#include "Parameters.h"
#include "RealtimeProbe.h"

#include "host/PluginHost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace validate
{
namespace
{
constexpr int blocksPerCase = 300;
constexpr int quickBlocksPerCase = 100;
// Blocks come at the pace of a host's audio callback, so the window's timers and the host's
// parameter dispatch run between them as they would in a session.
constexpr auto blockPeriod = std::chrono::microseconds(static_cast<long>(blockSize / rate * 1.0e6));
// In the open-close case the window stays open this long, then closed this long, round again.
constexpr int openMs = 120;
constexpr int closedMs = 40;
// Lets a freshly opened window finish its first paints before the blocks are counted.
constexpr int windowSettleMs = 300;

enum class Format
{
    vst3,
    lv2
};

struct Case
{
    const char* name;
    bool windowOpen;   // open for the whole run
    bool automated;    // one amount moved every block
    bool windowCycles; // opened and closed on the message thread while the blocks run
};
constexpr Case cases[] = {
    {"closed", false, false, false},   {"open", true, false, false},
    {"automated", false, true, false}, {"automated-open", true, true, false},
    {"open-close", false, true, true},
};

// Locks the framework still takes on the audio thread, by the function that takes them (its class
// and name, whatever namespace holds it), and why each may stay: none is ever held for long by another thread while blocks run. Every allocation,
// every free and any other lock fails the check. The README lists the same.
struct LockThatStays
{
    const char* takenIn;
    const char* why;
};
constexpr LockThatStays locksThatStay[] = {
    {"JuceVST3Component::processAudio",
     "the VST3 wrapper's callback lock, which the message thread holds only while it prepares, releases "
     "or restores the processor"},
    {"LV2PluginInstance::runPiece", "the LV2 wrapper's callback lock, held elsewhere as the VST3 wrapper's is"},
    {"AudioProcessorParameter::sendValueChangedMessageToListeners",
     "a parameter's listener list, taken when the host changes it; listeners are added and removed only "
     "as an instance is made and destroyed (the window polls its parameters and adds none)"},
    {"AudioProcessorValueTreeState::ParameterAdapter::parameterValueChanged",
     "the parameter tree's listener list for a parameter; nothing adds to it, so nothing else holds it"},
};

const LockThatStays* stayingLock(const rt_probe::ReportedChain& chain)
{
    if (chain.kind != rt_probe::Kind::lock)
        return nullptr;
    // The innermost frames: the lock's own function (jumped on) and the one that took it.
    for (size_t i = 0; i < std::min<size_t>(3, chain.frames.size()); ++i)
        for (const auto& stays : locksThatStay)
            if (chain.frames[i].isFunction(stays.takenIn))
                return &stays;
    return nullptr;
}

// The automated amount sweeps between 0.2 and 0.8 over 64 blocks, a new value every block.
float automationValue(int block)
{
    const auto phase = juce::MathConstants<double>::twoPi * (block % 64) / 64.0;
    return static_cast<float>(0.5 + 0.3 * std::sin(phase));
}

struct Hosted
{
    plugin_host::HostedLv2 lv2;
    std::unique_ptr<juce::AudioPluginInstance> vst3;
    juce::AudioPluginInstance* instance = nullptr;
    juce::File bundle;
};

Expected<Hosted> load(Format format, Context& context)
{
    auto vst3 = context.load();
    if (!vst3)
        return vst3.result();
    Hosted hosted;
    hosted.vst3 = std::move(*vst3);
    hosted.bundle = context.options.plugin;
    if (format == Format::lv2)
    {
        // The VST3 instance only says which product the LV2 bundle must hold.
        const auto productName = hosted.vst3->getName();
        hosted.vst3.reset();
        auto lv2 = plugin_host::loadLv2(context.options.lv2, productName, rate, blockSize);
        if (!lv2)
            return lv2.result();
        hosted.lv2 = std::move(*lv2);
        hosted.bundle = context.options.lv2;
    }
    hosted.instance = format == Format::vst3 ? hosted.vst3.get() : hosted.lv2.instance.get();
    return hosted;
}

// The host's audio thread: `count` blocks of noise at the pace of real time, the automated
// parameter set from this thread before each block as a host's automation does.
class AudioThread
{
public:
    AudioThread(juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* automated, int count)
        : thread([this, &instance, automated, count] { run(instance, automated, count); })
    {
    }
    ~AudioThread() { thread.join(); }

    bool finished() const { return done.load(); }

private:
    void run(juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* automated, int count)
    {
        const auto input = noise(2, blockSize, 0.5f, 21);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        for (int block = 0; block < count; ++block)
        {
            buffer.makeCopyOf(input, true);
            if (automated != nullptr)
                automated->setValue(automationValue(block));
            {
                const rt_probe::BlockScope inPlugin;
                instance.processBlock(buffer, midi);
            }
            next += blockPeriod;
            std::this_thread::sleep_until(next);
        }
        done = true;
    }

    std::atomic<bool> done{false};
    std::thread thread;
};

// The product's own code must allocate where the probe can see it; if a save of its state shows
// nothing, the interposition does not reach this module and a clean run would mean nothing.
bool probeSeesModule(juce::AudioPluginInstance& instance)
{
    rt_probe::reset();
    {
        const rt_probe::BlockScope inPlugin;
        juce::MemoryBlock state;
        instance.getStateInformation(state);
    }
    const auto recording = rt_probe::recorded();
    rt_probe::reset();
    for (const auto& chain : recording.chains)
        if (rt_probe::kindOf(chain.call) == rt_probe::Kind::allocation)
            return true;
    return false;
}

juce::String summaryOf(const std::vector<rt_probe::ReportedChain>& reported, int blocks)
{
    std::int64_t calls[3] = {};
    int chains[3] = {};
    for (const auto& chain : reported)
    {
        calls[static_cast<int>(chain.kind)] += chain.calls;
        ++chains[static_cast<int>(chain.kind)];
    }
    juce::StringArray parts;
    for (auto kind : {rt_probe::Kind::allocation, rt_probe::Kind::free, rt_probe::Kind::lock})
    {
        const auto k = static_cast<int>(kind);
        if (calls[k] > 0)
            parts.add(juce::String(calls[k]) + " " + rt_probe::nameOf(kind) + (calls[k] == 1 ? "" : "s") +
                      " (" + juce::String(static_cast<double>(calls[k]) / blocks, 2) + " per block, " +
                      juce::String(chains[k]) + (chains[k] == 1 ? " chain" : " chains") + ")");
    }
    return parts.joinIntoString(", ");
}

class RealtimeCheck final : public Check
{
public:
    RealtimeCheck(Format f, const Case& c) : format(f), which(c) {}

    juce::String name() const override
    {
        return juce::String("rt.") + (format == Format::vst3 ? "vst3-" : "lv2-") + which.name;
    }
    bool onlyWhenNamed() const override { return true; }

    Outcome run(Context& context) override
    {
        if (!rt_probe::interposed())
            return {Outcome::Status::skip, "this build does not interpose the C library (sanitizer build)"};
        if (format == Format::lv2 && context.options.lv2 == juce::File())
            return {Outcome::Status::skip, "no --lv2 bundle given"};
        if ((which.windowOpen || which.windowCycles) && !context.hasDisplay())
            return {Outcome::Status::skip, "no display to open a window on"};

        noteStep("loading");
        auto loaded = load(format, context);
        if (!loaded)
            return {Outcome::Status::fail, "the bundle did not load: " + loaded.error()};
        auto& hosted = *loaded;
        auto& instance = *hosted.instance;

        const auto module = rt_probe::codeLoadedFrom(hosted.bundle.getFullPathName().toStdString());
        if (module.empty())
            return {Outcome::Status::fail,
                    "no module from " + hosted.bundle.getFullPathName() + " is loaded"};
        rt_probe::watch(module);
        rt_probe::warmUp();
        noteStep("checking that the probe sees the module's calls");
        if (!probeSeesModule(instance))
            return {Outcome::Status::fail, "the probe saw no allocation while the product saved its state: "
                                           "the interposition does not reach its module"};

        setBusySettings(instance);
        auto* automated = which.automated ? firstAmount(instance) : nullptr;
        if (which.automated && automated == nullptr)
            return {Outcome::Status::fail, "the product has no amount to automate"};
        prepare(instance, rate, blockSize, true);

        std::unique_ptr<juce::AudioProcessorEditor> window;
        if (which.windowOpen)
        {
            noteStep("opening the window");
            window = plugin_host::openWindow(instance);
            if (window == nullptr)
                return {Outcome::Status::fail, "the window did not open"};
            pumpMessages(windowSettleMs);
        }

        const int count = context.options.quick ? quickBlocksPerCase : blocksPerCase;
        noteStep("running blocks");
        rt_probe::reset();
        int openings = 0;
        {
            AudioThread audio(instance, automated, count);
            while (!audio.finished())
            {
                if (!which.windowCycles)
                {
                    pumpMessages(10);
                    continue;
                }
                window = plugin_host::openWindow(instance);
                openings += window != nullptr ? 1 : 0;
                pumpMessages(openMs);
                window.reset();
                pumpMessages(closedMs);
            }
        }
        const auto recording = rt_probe::recorded();
        window.reset();
        instance.releaseResources();
        rt_probe::watch({});

        auto setting = juce::String(recording.blocks) + " blocks";
        if (automated != nullptr)
            setting << ", " << automated->getName(64) << " automated";
        if (which.windowOpen)
            setting << ", window open";
        if (which.windowCycles)
            setting << ", window opened " << openings << " times";
        if (which.windowCycles && openings == 0)
            return {Outcome::Status::fail, setting + ": the window did not open"};

        rt_probe::FrameNames names;
        std::vector<rt_probe::ReportedChain> forbidden, staying;
        for (auto& chain : rt_probe::reportedChains(recording, names))
            (stayingLock(chain) != nullptr ? staying : forbidden).push_back(std::move(chain));

        juce::String known;
        for (const auto& lock : staying)
            known << "; the lock in " << stayingLock(lock)->takenIn << " " << lock.frequency << " (stays: "
                  << stayingLock(lock)->why << ")";
        if (forbidden.empty() && recording.unrecorded == 0)
            return {Outcome::Status::pass,
                    setting + ": no allocation or free, and no lock but the framework's listed ones" + known};

        auto detail = setting + ": " + summaryOf(forbidden, recording.blocks);
        if (recording.unrecorded > 0)
            detail << "; " << juce::String(recording.unrecorded) << " more calls in chains beyond the table";
        for (size_t i = 0; i < forbidden.size(); ++i)
            detail << "\n    #" << juce::String(static_cast<int>(i) + 1) << " "
                   << rt_probe::describe(forbidden[i]);
        return {Outcome::Status::fail, detail + known};
    }

private:
    Format format;
    const Case& which;
};
} // namespace

void addRealtimeChecks(CheckList& checks)
{
    for (auto format : {Format::vst3, Format::lv2})
        for (const auto& c : cases)
            checks.push_back(std::make_unique<RealtimeCheck>(format, c));
}
} // namespace validate
