// Creating, preparing, releasing and re-preparing instances in the orders hosts use.
#include "Audio.h"
#include "Check.h"
#include "Parameters.h"

#include "host/PluginHost.h"

namespace validate
{
namespace
{
// How many instances are held at the same time, not just loaded one after another.
constexpr int instanceCount = 20;

struct RateAndBlock
{
    double rate;
    int block;
};
// The block size goes up and down between neighbours, so buffers set up for one entry meet both
// larger and smaller successors. Sizes 7 and 511 are not powers of two, and the last entry repeats
// the first after six others.
constexpr RateAndBlock prepareCycle[] = {{44100.0, 512},   {48000.0, 64}, {96000.0, 1024}, {22050.0, 7},
                                         {192000.0, 4096}, {48000.0, 1},  {88200.0, 511},  {44100.0, 512}};

// Parameter changes a host made reach the plug-in's own parameters on the message thread.
void deliverParameters()
{
    // The checks that compare two runs bit for bit call this between setBusySettings and the first
    // prepare, so that the changed settings are in place before any audio rather than arriving
    // partway through one run.
    plugin_host::settle();
}

// Keeps every instance alive until all are loaded, so that state shared between instances has a
// chance to show. Used and unused ones alternate, which also covers destroying an instance that
// was never prepared.
class CreateAndDestroy final : public Check
{
public:
    juce::String name() const override { return "lifecycle.create-destroy"; }

    Outcome run(Context& context) override
    {
        Findings findings;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        for (int i = 0; i < instanceCount; ++i)
        {
            noteStep("creating instance " + juce::String(i + 1));
            auto loaded = context.load();
            // A failed load ends the check at once; the instances created so far are destroyed
            // with the vector.
            if (!loaded)
                return {Outcome::Status::fail, "instance " + juce::String(i + 1) + ": " + loaded.error()};
            auto& instance = *loaded;

            // Every other one is used before it goes, every other one only created.
            if (i % 2 == 0)
            {
                // Index 0 is reported as instance 1, so the odd-numbered instances in the messages
                // are the ones that process audio, ten of the twenty.
                prepare(*instance, 48000.0, 512);
                auto audio = noise(2, 2048, 0.5f, i);
                processInBlocks(*instance, audio, 512);
                findings.expect(scan(audio).clean(),
                                "instance " + juce::String(i + 1) + ": " + scan(audio).describe());
            }
            // `instance` refers to the pointer inside `loaded` and is empty after this move, so
            // any use of it belongs above.
            instances.push_back(std::move(instance));
        }
        noteStep("destroying the instances");
        // Cleared by hand before the clock is read, so that the reported time includes the
        // destruction. Left to the end of the scope, it would happen after the message was built.
        instances.clear();
        const auto ms = juce::Time::getMillisecondCounterHiRes() - started;
        return findings.outcome(juce::String(instanceCount) +
                                " instances alive at once, created and destroyed in " +
                                juce::String(juce::roundToInt(ms)) + " ms");
    }
};

// Takes one instance through the whole table, so that anything left over from one rate and block
// size meets the next. Every cycle ends in a release, and the next prepare follows it directly.
class PrepareReleaseCycles final : public Check
{
public:
    juce::String name() const override { return "lifecycle.prepare-release"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;
        setBusySettings(*instance);

        Findings findings;
        int cycle = 0;
        for (const auto& c : prepareCycle)
        {
            const auto label = juce::String(c.rate) + " Hz / " + juce::String(c.block);
            noteStep("prepare-release cycle at " + label);
            prepare(*instance, c.rate, c.block);
            // The length is the same at each block size: 4096 samples are one block of 4096, but
            // 585 blocks of 7 with one sample left over.
            auto audio = noise(2, 4096, 0.5f, ++cycle);
            processInBlocks(*instance, audio, c.block);
            const auto s = scan(audio);
            findings.expect(s.clean(), label + ": " + s.describe());
            // An output of nothing but zeros could pass the test above, so the peak is checked on
            // its own.
            findings.expect(s.peak > 0.0f, label + ": silent output for noise in");
            instance->releaseResources();
        }
        // The ranges in this text are written by hand and have to follow any change to
        // `prepareCycle`.
        return findings.outcome(juce::String(std::size(prepareCycle)) +
                                " cycles, rates 22050 to 192000, blocks 1 to 4096");
    }
};

// Expects an instance that is not prepared to leave the audio bit for bit as it was, both when it
// has never been prepared and when it has been released.
class UnpreparedProcessing final : public Check
{
public:
    juce::String name() const override { return "lifecycle.unprepared"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;
        setBusySettings(*instance);

        Findings findings;
        const auto input = noise(2, 1024, 0.5f, 1);
        auto check = [&](const juce::String& when)
        {
            // Processing overwrites its buffer, so each call works on a copy and `input` stays
            // intact for the comparison.
            auto audio = input;
            processInBlocks(*instance, audio, 256);
            findings.expect(scan(audio).clean(), when + ": " + scan(audio).describe());
            findings.expect(sameBits(audio, input), when + ": the audio was changed, not passed through");
        };

        noteStep("processing before the first prepare");
        // Has to come before the prepare below, since the instance can be in its never-prepared
        // state only once.
        check("before the first prepare");
        noteStep("processing after release");
        prepare(*instance, 48000.0, 256);
        auto audio = input;
        // Gives the instance audio to work on before the release, so the second check does not
        // meet one that was merely prepared. The result itself is not examined.
        processInBlocks(*instance, audio, 256);
        instance->releaseResources();
        check("after release");
        return findings.outcome("before the first prepare and after release: audio passed through untouched");
    }
};

// Runs the same input through two instances, one with an empty block ahead of each real one, and
// compares the results.
class ZeroLengthBlocks final : public Check
{
public:
    juce::String name() const override { return "lifecycle.zero-length"; }

    Outcome run(Context& context) override
    {
        // The same audio with and without empty blocks between the real ones must come out the same.
        const auto input = noise(2, 8192, 0.5f, 2);
        auto plain = input, withEmpty = input;
        for (auto* audio : {&plain, &withEmpty})
        {
            // Each run loads its own instance, so nothing carried over from the first can cause or
            // hide a difference in the second.
            auto loaded = context.load();
            if (!loaded)
                return {Outcome::Status::fail, loaded.error()};
            auto& instance = *loaded;
            setBusySettings(*instance);
            deliverParameters();
            prepare(*instance, 48000.0, 512);

            noteStep(audio == &plain ? "reference run" : "run with zero-length blocks");
            juce::MidiBuffer midi;
            auto* const* channels = audio->getArrayOfWritePointers();
            // Every step takes a full 512 samples without looking at what is left, so the input
            // length must stay a multiple of 512; 8192 gives 16 blocks.
            for (int start = 0; start < audio->getNumSamples(); start += 512)
            {
                if (audio == &withEmpty)
                {
                    // Refers to the real channels at `start` with a length of 0, so the plug-in
                    // gets ordinary channel pointers and only the sample count is unusual.
                    juce::AudioBuffer<float> empty(channels, 2, start, 0);
                    instance->processBlock(empty, midi);
                }
                juce::AudioBuffer<float> block(channels, 2, start, 512);
                instance->processBlock(block, midi);
            }
        }

        Findings findings;
        findings.expect(scan(withEmpty).clean(), scan(withEmpty).describe());
        findings.expect(sameBits(plain, withEmpty),
                        "zero-length blocks changed the output (largest difference " +
                            juce::String(largestDifference(plain, withEmpty)) + ")");
        return findings.outcome("an empty block before every block: output bit-identical");
    }
};

// A host reads the latency as soon as prepare returns, before its message loop has run.
class LatencyAtPrepare final : public Check
{
public:
    juce::String name() const override { return "lifecycle.latency-at-prepare"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;
        // prepare hands back the latency as it stands when preparing ends. It must be taken before
        // settle(), or both numbers would come from the same moment and always agree.
        const int atOnce = prepare(*instance, 48000.0, 512);
        plugin_host::settle();
        const int settled = instance->getLatencySamples();

        Findings findings;
        findings.expect(atOnce == settled, "the first prepare reports " + juce::String(atOnce) +
                                               ", the latency announced after it " + juce::String(settled));
        // Two zeros would satisfy the comparison above, so a missing latency needs its own test.
        findings.expect(settled > 0, "no latency reported (the oversampling delays the audio)");
        return findings.outcome("the first prepare reports " + juce::String(atOnce) + " samples at once");
    }
};

// Uses one instance for both runs, unlike the zero-length check, because what is tested is whether
// state from the first run survives into the second.
class Reprepare final : public Check
{
public:
    juce::String name() const override { return "lifecycle.reprepare"; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = *loaded;
        setBusySettings(*instance);
        deliverParameters();

        // Preparing starts the plug-in over: the same audio after a release and a new prepare must
        // come out exactly as it did the first time.
        const auto input = noise(2, 16384, 0.5f, 3);
        // Processing is in place, so each run gets its own copy of the same input.
        auto first = input, second = input;
        noteStep("first run");
        prepare(*instance, 48000.0, 512);
        processInBlocks(*instance, first, 512);
        instance->releaseResources();
        noteStep("run after release and a new prepare");
        prepare(*instance, 48000.0, 512);
        processInBlocks(*instance, second, 512);

        Findings findings;
        // Scanning the second run is enough: the comparison below fails if the first one differs
        // from it.
        findings.expect(scan(second).clean(), scan(second).describe());
        findings.expect(sameBits(first, second),
                        "the run after re-preparing differs (largest difference " +
                            juce::String(largestDifference(first, second)) + ")");
        return findings.outcome("prepared again after release: output bit-identical to the first run");
    }
};
} // namespace

// The classes above are visible only in this file, so a new check runs only if it is added here.
void addLifecycleChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<CreateAndDestroy>());
    checks.push_back(std::make_unique<PrepareReleaseCycles>());
    checks.push_back(std::make_unique<UnpreparedProcessing>());
    checks.push_back(std::make_unique<ZeroLengthBlocks>());
    checks.push_back(std::make_unique<LatencyAtPrepare>());
    checks.push_back(std::make_unique<Reprepare>());
}
} // namespace validate
