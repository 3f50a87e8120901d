// The audio thread running while the message thread does what a host's user does meanwhile.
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
// Shared by AllowedValues and the control loop, so a value added here is both written and allowed.
// All five are exact in binary floating point, which suits the exact comparison in allows().
constexpr float candidates[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
// Enough rounds of control-thread work that every action overlaps the audio many times, however
// fast the audio runs.
constexpr int minimumRounds = 20;
constexpr int minimumQuickRounds = 5;

// The values a parameter may read back: those written and what the product snaps them to (which
// a restored state brings back), and its value before the run.
class AllowedValues
{
public:
    // Moves the parameters itself, so it has to finish before the audio thread starts, and it
    // leaves them at what the last candidate restored to. Each parameter ends up with 11 entries,
    // duplicates included: its starting value, then two for each of the five candidates.
    AllowedValues(juce::AudioPluginInstance& instance,
                  const juce::Array<juce::AudioProcessorParameter*>& parameters)
        : values(static_cast<size_t>(parameters.size()))
    {
        for (int i = 0; i < parameters.size(); ++i)
            values[static_cast<size_t>(i)].push_back(parameters[i]->getValue());
        for (float candidate : candidates)
        {
            // All parameters take the candidate together, so one save and restore serves the whole
            // list: five in total, not five for each parameter.
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost(candidate);
            juce::MemoryBlock state;
            instance.getStateInformation(state);
            instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            for (int i = 0; i < parameters.size(); ++i)
            {
                values[static_cast<size_t>(i)].push_back(candidate);
                // Read after the restore, this is the snapped value. A two-position parameter
                // written as 0.25 might come back as 0, and then both 0.25 and 0 are allowed.
                values[static_cast<size_t>(i)].push_back(parameters[i]->getValue());
            }
        }
    }

    // The index is a position in the parameter list given to the constructor and is not
    // range-checked. NaN equals nothing, so it is refused. Nothing changes the values after
    // construction, which lets both threads read them without a lock.
    bool allows(size_t index, float value) const
    {
        for (float allowed : values[index])
            if (value == allowed)
                return true;
        return false;
    }

private:
    std::vector<std::vector<float>> values;
};

// The control thread writes stop and the audio thread writes the rest. The index and value of a
// torn read are two separate stores, so they are sure to belong together only once the audio
// thread has been joined.
struct AudioThreadReport
{
    std::atomic<bool> stop{false};
    std::atomic<juce::int64> samples{0};
    std::atomic<int> nonFinite{0}, torn{0};
    std::atomic<int> tornIndex{-1};
    std::atomic<float> tornValue{0.0f};
};

// The calling thread plays the host's user while a second thread processes audio without a break.
// Both judge the parameter values they read against the same AllowedValues, and the audio thread's
// findings reach the outcome through AudioThreadReport after the join.
class ConcurrentControl final : public Check
{
public:
    juce::String name() const override { return "threads.concurrent"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;

        const auto parameters = productParameters(*instance);
        noteStep("finding the values each parameter may read back");
        const AllowedValues allowed(*instance, parameters);
        plugin_host::settle();
        // Must come before the thread starts, because its first action is to process a block of
        // this size.
        prepare(*instance, rate, blockSize);

        const auto target = static_cast<juce::int64>(context.options.seconds * rate);
        AudioThreadReport report;
        // The thread holds references to locals of this function, so every path from here has to
        // reach the join before they go out of scope.
        std::thread audio([&] { runAudio(*instance, parameters, allowed, report); });

        noteStep("saving, restoring, moving parameters, selecting the program and opening the window");
        Findings findings;
        juce::Random random(11);
        juce::MemoryBlock previous;
        instance->getStateInformation(previous);
        int rounds = 0, windows = 0;
        const int leastRounds = context.options.quick ? minimumQuickRounds : minimumRounds;
        // Both conditions must be met: fast audio could reach the target within a round or two,
        // and quick rounds could finish before enough audio has run.
        while (rounds < leastRounds || report.samples.load() < target)
        {
            for (int i = 0; i < parameters.size(); ++i)
            {
                const float value = candidates[random.nextInt(static_cast<int>(std::size(candidates)))];
                parameters[i]->setValueNotifyingHost(value);
                const float read = parameters[i]->getValue();
                findings.expect(allowed.allows(static_cast<size_t>(i), read),
                                parameters[i]->getName(64) + " written " + juce::String(value) + ", read " +
                                    juce::String(read));
            }

            juce::MemoryBlock state;
            instance->getStateInformation(state);
            // Restores the state from one round earlier, not the one just saved, so the restore
            // really moves values under the audio thread. Round 3 restores what round 2 saved;
            // round 1 restores the state from before the loop.
            instance->setStateInformation(previous.getData(), static_cast<int>(previous.getSize()));
            previous = state;
            for (int i = 0; i < parameters.size(); ++i)
                findings.expect(allowed.allows(static_cast<size_t>(i), parameters[i]->getValue()),
                                parameters[i]->getName(64) + " reads " +
                                    juce::String(parameters[i]->getValue()) + " after a restore");

            instance->setCurrentProgram(0);
            if (context.hasDisplay())
                windows += openAndClose(*instance) ? 1 : 0;
            // Gives messages and timers 2 ms to run. This loop occupies the message thread, so
            // work posted to it would otherwise wait.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
            ++rounds;
        }
        // The order matters: releaseResources() must not run while processBlock() may still be
        // active, and the join makes the report final before it is read.
        report.stop = true;
        audio.join();
        instance->releaseResources();

        findings.expect(report.nonFinite.load() == 0,
                        juce::String(report.nonFinite.load()) + " blocks with non-finite output");
        // An if instead of expect(), because expect() would build its message even with no torn
        // read, and would then look up a parameter at index -1.
        if (report.torn.load() > 0)
            findings.fail("the audio thread read " + parameters[report.tornIndex.load()]->getName(64) +
                          " as " + juce::String(report.tornValue.load()) + ", never written (" +
                          juce::String(report.torn.load()) + " such reads)");
        if (context.hasDisplay())
            findings.expect(windows == rounds,
                            "the window failed to open " + juce::String(rounds - windows) + " times");

        const auto audioSeconds = static_cast<double>(report.samples.load()) / rate;
        return findings.outcome(juce::String(audioSeconds, 1) + " s of audio against " +
                                juce::String(rounds) +
                                " rounds of parameter moves, save/restore, program select (" +
                                juce::String(instance->getNumPrograms()) + " programs listed)" +
                                (context.hasDisplay() ? ", window open/close" : ", no window: no display"));
    }

private:
    // Dispatches messages for 10 ms while the window exists, so that it can do some work before
    // the next round. A failed opening is not retried; run() finds it by comparing the windows
    // opened with the rounds.
    static bool openAndClose(juce::AudioPluginInstance& instance)
    {
        const auto window = plugin_host::openWindow(instance);
        if (window == nullptr)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return true;
    }

    // Nothing paces the loop, so blocks follow each other as fast as the machine allows and the
    // seconds reported are seconds of audio, not of elapsed time.
    static void runAudio(juce::AudioPluginInstance& instance,
                         const juce::Array<juce::AudioProcessorParameter*>& parameters,
                         const AllowedValues& allowed, AudioThreadReport& report)
    {
        const auto input = noise(2, blockSize, 0.5f, 9);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        while (!report.stop.load())
        {
            // processBlock() overwrites its buffer, so the input is copied in afresh each time;
            // otherwise each block would process the previous output. Passing true reuses the
            // buffer's memory where it is large enough.
            buffer.makeCopyOf(input, true);
            instance.processBlock(buffer, midi);
            if (scan(buffer).nonFinite > 0)
                ++report.nonFinite;
            for (int i = 0; i < parameters.size(); ++i)
            {
                const float value = parameters[i]->getValue();
                if (!allowed.allows(static_cast<size_t>(i), value))
                {
                    // Counts reads, so one block can add several, while nonFinite counts blocks.
                    // The index and value are overwritten each time, which leaves the last such
                    // read for the message.
                    ++report.torn;
                    report.tornIndex = i;
                    report.tornValue = value;
                }
            }
            report.samples += blockSize;
        }
    }
};
} // namespace

void addThreadChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<ConcurrentControl>());
}
} // namespace validate
