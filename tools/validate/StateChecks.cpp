// Saving and restoring state through the host, and restoring blocks that are broken.
#include "Audio.h"
#include "Check.h"
#include "Parameters.h"
#include "StateBlocks.h"

#include "host/PluginHost.h"

namespace validate
{
namespace
{
// The block is new on each call, so two results can be compared with ==, which looks at size and
// content.
juce::MemoryBlock stateOf(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    return state;
}

// Returns straight after the call without settling: RoundTrip compares states at once, while
// RestoredAudio calls plugin_host::settle() itself before it goes on.
void restore(juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

// The fixed seed makes a run repeatable: parameters take one draw each, in the order
// productParameters() lists them, so a change of that order changes the settings under test.
// Switches get exactly 0 or 1, since nextInt(2) returns nothing else; the rest get a value from 0
// up to but not including 1.
void setRandomValues(juce::AudioPluginInstance& instance, juce::int64 seed)
{
    juce::Random random(seed);
    for (auto* parameter : productParameters(instance))
        parameter->setValueNotifyingHost(isSwitch(*parameter) ? static_cast<float>(random.nextInt(2))
                                                              : random.nextFloat());
    plugin_host::settle();
}

// Whether the instance still works: every parameter a finite value in range, audio finite.
juce::Result healthOf(juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
    {
        const float value = parameter->getValue();
        // Written as a negated range test so that NaN fails too: NaN compares false with both
        // bounds, and a test for below 0 or above 1 would let it through.
        if (!(value >= 0.0f && value <= 1.0f))
            return juce::Result::fail(parameter->getName(64) + " reads " + juce::String(value));
    }
    // The audio runs after the parameter test, so a bad restored value is reported by its
    // parameter's name and not by the sound it leads to. 1024 samples at 256 a block are four
    // blocks.
    prepare(instance, 48000.0, 256);
    auto audio = noise(2, 1024, 0.5f, 5);
    processInBlocks(instance, audio, 256);
    if (const auto s = scan(audio); s.nonFinite > 0)
        return juce::Result::fail("audio: " + s.describe());
    return juce::Result::ok();
}

// Compares at two levels: the saved bytes, first in the same instance and then in a fresh one, and
// after that the parameter values of the two instances. The values show which parameter went wrong
// when the bytes can only say that something did.
class RoundTrip final : public Check
{
public:
    juce::String name() const override { return "state.round-trip"; }

    Outcome run(Context& context) override
    {
        auto a = context.load(), b = context.load();
        if (!a || !b)
            return {Outcome::Status::fail, a.error() + b.error()};

        Findings findings;
        setRandomValues(**a, 1);
        const auto saved = stateOf(**a);
        restore(**a, saved);
        // A byte comparison, so a difference that leaves every parameter alone still fails, such
        // as the same content written in another order.
        findings.expect(stateOf(**a) == saved,
                        "get, set, get: the second state differs from the first");

        restore(**b, saved);
        findings.expect(stateOf(**b) == saved,
                        "a fresh instance saves a different state than it restored");
        // Walks the instance's full parameter list, not the productParameters() one, and pairs the
        // two instances by index, which relies on both listing the same parameters in the same
        // order. The comparison has no tolerance.
        const auto parameters = (*a)->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            const float before = parameters[i]->getValue(),
                        after = (*b)->getParameters()[i]->getValue();
            findings.expect(before == after, parameters[i]->getName(64) + " restored as " +
                                                 juce::String(after) + ", saved as " + juce::String(before));
        }
        return findings.outcome(juce::String(static_cast<int>(saved.getSize())) +
                                " bytes, identical after get/set/get and in a fresh instance");
    }
};

class RestoredAudio final : public Check
{
public:
    juce::String name() const override { return "state.restored-audio"; }

    Outcome run(Context& context) override
    {
        auto source = context.load(), restored = context.load();
        if (!source || !restored)
            return {Outcome::Status::fail, source.error() + restored.error()};

        setRandomValues(**source, 2);
        restore(**restored, stateOf(**source));
        plugin_host::settle();

        const auto input = noise(2, 24000, 0.5f, 6);
        auto a = input, b = input;
        // The pairs hold pointers because an initializer list keeps copies: audio held by value
        // would be processed there and leave a and b unchanged. Both instances get the same input,
        // rate and block size, and neither has processed audio before, so their settings are the
        // one intended difference.
        for (auto [instance, audio] :
             {std::pair{(*source).get(), &a}, std::pair{(*restored).get(), &b}})
        {
            prepare(*instance, 48000.0, 512);
            processInBlocks(*instance, *audio, 512);
        }
        Findings findings;
        // Tested apart from the comparison below, because two outputs with the same NaN bits would
        // count as identical.
        findings.expect(scan(b).nonFinite == 0, scan(b).describe());
        findings.expect(sameBits(a, b), "the restored instance sounds different (largest difference " +
                                                juce::String(largestDifference(a, b)) + ")");
        return findings.outcome("random settings restored into a fresh instance: 0.5 s bit-identical");
    }
};

// Restores each block into one instance and checks the instance still works after every one.
class BrokenBlocks final : public Check
{
public:
    BrokenBlocks(const char* n, bool mutate) : checkName(n), mutations(mutate) {}

    juce::String name() const override { return checkName; }

    Outcome run(Context& context) override
    {
        auto loaded = context.load();
        if (!loaded)
            return {Outcome::Status::fail, loaded.error()};
        auto& instance = **loaded;
        setRandomValues(instance, 3);

        const auto saved = stateOf(instance);
        // Without a successful read there is no place to put a broken block, so the check fails
        // here instead of running with nothing tested.
        WrappedState wrapped;
        if (const auto read = wrapped.read(saved); read.failed())
            return {Outcome::Status::fail, read.getErrorMessage()};

        const auto blocks = mutations ? mutatedBlocks(wrapped.productBlock(), context.options.quick ? 16 : 64)
                                      : badBlocks(wrapped.productBlock());
        Findings findings;
        for (const auto& block : blocks)
        {
            noteStep("restoring: " + block.name);
            // The host's wrapping and the trailer stay intact and just the product's block is
            // replaced. The instance is not reset between blocks, so each one lands on whatever
            // the block before it left behind, and a failure may depend on the order. The loop
            // goes on after a failure.
            restore(instance, wrapped.with(block.bytes));
            if (const auto health = healthOf(instance); health.failed())
                findings.fail(block.name + ": " + health.getErrorMessage());
        }

        noteStep("restoring the real state after the broken ones");
        // Uses the state saved before the first broken block. This finds damage that healthOf()
        // cannot see, where values are in range and audio is finite but the instance no longer
        // takes a good state exactly.
        restore(instance, saved);
        findings.expect(stateOf(instance) == saved,
                        "the real state no longer restores exactly after the broken ones");
        return findings.outcome(juce::String(static_cast<int>(blocks.size())) +
                                " blocks restored: no crash, parameters in range, audio finite");
    }

private:
    // Only the pointer is kept, so the name must outlive the check; addStateChecks() passes string
    // literals.
    const char* checkName;
    bool mutations;
};
} // namespace

void addStateChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<RoundTrip>());
    checks.push_back(std::make_unique<RestoredAudio>());
    checks.push_back(std::make_unique<BrokenBlocks>("state.bad-blocks", false));
    checks.push_back(std::make_unique<BrokenBlocks>("state.mutations", true));
}
} // namespace validate
