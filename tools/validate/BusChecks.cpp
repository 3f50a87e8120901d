// The channel layouts a host may ask for, and buffers wider than the layout.
#include "Audio.h"
#include "Check.h"
#include "Parameters.h"

#include "host/PluginHost.h"

namespace validate
{
namespace
{
using Set = juce::AudioChannelSet;

// Asks for exactly one bus each way. Passing Set::disabled() for a side keeps that bus in the list
// but gives it no channels.
juce::AudioProcessor::BusesLayout layoutOf(const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

// A busy instance in the given layout, or why there is none.
Expected<std::unique_ptr<juce::AudioPluginInstance>> loadIn(Context& context, const Set& layout)
{
    auto loaded = context.load();
    if (!loaded)
        return loaded;
    auto& instance = *loaded;
    // The layout is asked for while the instance is still unprepared, with the same set on both
    // sides. A refusal ends the load with an error, so callers never go on with an instance in
    // some other layout.
    if (!instance->setBusesLayout(layoutOf(layout, layout)))
        return juce::Result::fail("the " + layout.getDescription() + " layout was refused");
    setBusySettings(*instance);
    plugin_host::settle();
    return loaded;
}

// The same signal on every channel, processed in a buffer of `channels` channels.
juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance, int channels)
{
    // Preparing first drops what an earlier render left in the processor, so several renders on
    // one instance can be compared bit for bit. The callers rely on this, and on noise giving the
    // same signal for the same arguments.
    prepare(instance, 48000.0, 512);
    auto audio = noise(1, 16384, 0.5f, 12);
    // Widens the one-channel noise, keeping channel 0 and zeroing the new channels, which the loop
    // then fills with copies of channel 0. With one channel the loop does not run. The 16384
    // samples make 32 blocks of 512.
    audio.setSize(channels, audio.getNumSamples(), true, true);
    for (int c = 1; c < channels; ++c)
        audio.copyFrom(c, 0, audio, 0, 0, audio.getNumSamples());
    processInBlocks(instance, audio, 512);
    return audio;
}

// Feeds the same noise to two separate instances, one per layout, and compares the results, then
// uses the stereo instance again for the crosstalk test.
class MonoAndStereo final : public Check
{
public:
    juce::String name() const override { return "buses.mono-stereo"; }

    Outcome run(Context& context) override
    {
        auto monoLoaded = loadIn(context, Set::mono());
        auto stereoLoaded = loadIn(context, Set::stereo());
        if (!monoLoaded || !stereoLoaded)
            return {Outcome::Status::fail, monoLoaded.error() + stereoLoaded.error()};
        auto& mono = *monoLoaded;
        auto& stereo = *stereoLoaded;

        Findings findings;
        findings.expect(mono->getTotalNumInputChannels() == 1 && mono->getTotalNumOutputChannels() == 1,
                        "mono layout reports " + juce::String(mono->getTotalNumOutputChannels()) +
                            " channels");
        const auto monoOut = render(*mono, 1);
        const auto stereoOut = render(*stereo, 2);
        // The peak must be above zero because two silent outputs would also match in the
        // comparison below. The stereo output needs no such test, as its left channel has to equal
        // the mono one.
        findings.expect(scan(monoOut).clean() && scan(monoOut).peak > 0.0f,
                        "mono: " + scan(monoOut).describe());
        findings.expect(scan(stereoOut).clean(), "stereo: " + scan(stereoOut).describe());

        // Each channel runs the same chain, so mono and either stereo channel must agree.
        juce::AudioBuffer<float> left(1, stereoOut.getNumSamples());
        left.copyFrom(0, 0, stereoOut, 0, 0, stereoOut.getNumSamples());
        findings.expect(sameBits(monoOut, left), "mono differs from stereo's left channel by up to " +
                                                         juce::String(largestDifference(monoOut, left)));

        // Nothing crosses from one channel to the other.
        prepare(*stereo, 48000.0, 512);
        // Noise on the left, exact silence on the right. The prepare before this matters: a tail
        // of the stereo render above could otherwise sound on the right and pass for a leak. The
        // result must be exactly zero, and only the direction from left to right is tested.
        auto oneSided = noise(2, 16384, 0.5f, 13);
        oneSided.clear(1, 0, oneSided.getNumSamples());
        processInBlocks(*stereo, oneSided, 512);
        findings.expect(oneSided.getMagnitude(1, 0, oneSided.getNumSamples()) == 0.0f,
                        "audio on the left only leaks into the right channel");
        return findings.outcome("mono and stereo processed alike, no crosstalk");
    }
};

// Either answer to a switched-off bus is allowed, and the outcome reports which one came. What
// must hold is that a refusal leaves two output channels and that processing afterwards gives
// finite samples.
class DisabledBuses final : public Check
{
public:
    juce::String name() const override { return "buses.disabled"; }

    Outcome run(Context& context) override
    {
        struct Case
        {
            const char* label;
            Set in, out;
        };
        const Case cases[] = {{"input off", Set::disabled(), Set::stereo()},
                              {"output off", Set::stereo(), Set::disabled()},
                              {"both off", Set::disabled(), Set::disabled()}};

        Findings findings;
        juce::StringArray refused, accepted;
        for (const auto& c : cases)
        {
            noteStep(c.label);
            auto loaded = context.load();
            if (!loaded)
                return {Outcome::Status::fail, loaded.error()};
            auto& instance = *loaded;

            const bool ok = instance->setBusesLayout(layoutOf(c.in, c.out));
            (ok ? accepted : refused).add(c.label);
            if (!ok)
                findings.expect(instance->getTotalNumOutputChannels() == 2,
                                juce::String(c.label) + ": refused, but the layout changed anyway");

            // Runs after a refusal as well as after an acceptance. The buffer has two channels in
            // each case, even where an accepted layout has none left.
            prepare(*instance, 48000.0, 512);
            auto audio = noise(2, 8192, 0.5f, 14);
            processInBlocks(*instance, audio, 512);
            // Finite is all that is asked when the output is off, since the buffer may then still
            // hold the input noise. Of the three cases, only an accepted "input off" goes on to
            // the silence test.
            findings.expect(scan(audio).nonFinite == 0,
                            juce::String(c.label) + ": " + scan(audio).describe());
            // With its input switched off the plug-in hears silence, whatever the buffer held.
            if (ok && c.in == Set::disabled() && c.out != Set::disabled())
                findings.expect(scan(audio).peak == 0.0f,
                                juce::String(c.label) + ": sound out of a switched-off input");
        }
        // A VST3 host keeps the bus and switches it off (activateBus), so it may accept all three.
        return findings.outcome(
            "refused: " + (refused.isEmpty() ? juce::String("none") : refused.joinIntoString(", ")) +
            "; accepted (bus switched off): " +
            (accepted.isEmpty() ? juce::String("none") : accepted.joinIntoString(", ")) +
            "; finite output after each");
    }
};

// Renders once at the layout's own width as the reference, then repeats the render in wider
// buffers on the same instance. This works only because render prepares again each time.
class WideBuffers final : public Check
{
public:
    juce::String name() const override { return "buses.wide-buffers"; }

    Outcome run(Context& context) override
    {
        Findings findings;
        for (const auto& layout : {Set::mono(), Set::stereo()})
        {
            auto loaded = loadIn(context, layout);
            if (!loaded)
                return {Outcome::Status::fail, loaded.error()};
            auto& instance = *loaded;
            const int own = layout.size();
            const auto reference = render(*instance, own);

            // For mono this gives 2 and 8 channels, for stereo 3 and 8: one channel too many, then
            // far too many.
            for (int channels : {own + 1, 8})
            {
                const auto where =
                    layout.getDescription() + " layout, " + juce::String(channels) + "-channel buffer: ";
                noteStep(where);
                const auto wide = render(*instance, channels);
                findings.expect(scan(wide).nonFinite == 0, where + scan(wide).describe());
                // Only the layout's own channels are compared with the reference. The extra ones
                // also start out holding the noise and need only stay finite.
                juce::AudioBuffer<float> first(own, wide.getNumSamples());
                for (int c = 0; c < own; ++c)
                    first.copyFrom(c, 0, wide, c, 0, wide.getNumSamples());
                findings.expect(sameBits(first, reference),
                                where + "the layout's channels come out differently");
            }
        }
        return findings.outcome(
            "mono and stereo layouts given 2, 3 and 8-channel buffers: their own channels unchanged");
    }
};
} // namespace

void addBusChecks(CheckList& checks)
{
    checks.push_back(std::make_unique<MonoAndStereo>());
    checks.push_back(std::make_unique<DisabledBuses>());
    checks.push_back(std::make_unique<WideBuffers>());
}
} // namespace validate
