// The built Body bundle, loaded through the framework's VST3 hosting as a DAW loads it.
#include "host/PluginHost.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
// Checks one built plug-in bundle from the host's side: what a scan reports, which parameters
// show, whether state survives, which channel layouts pass, what latency is reported and what a
// constant signal becomes. The scan test reads the bundle directly; the others load a fresh
// instance through loadBody, so no parameter change carries over from one test to the next.
// Parameters are set as text through setParameter, and layoutOf builds the layouts to try.
const juce::File bundle{TELLERAN_BODY_BUNDLE};

std::unique_ptr<juce::AudioPluginInstance> loadBody(double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = plugin_host::load(bundle, rate, block, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

// Returns void because the ASSERT_ macros leave a function with a bare return. A failed assertion
// ends this helper only and the calling test runs on; id and text are streamed so the failure
// names the setting.
void setParameter(juce::AudioProcessor& p, const char* id, const char* text)
{
    auto* parameter = plugin_host::findParameter(p, id);
    ASSERT_NE(parameter, nullptr) << id;
    ASSERT_TRUE(plugin_host::setParameterFromText(*parameter, text)) << id << " = " << text;
}
} // namespace

TEST(HostedBody, ScanShowsOneStereoEffectWithTheProductsIdentity)
{
    const auto found = plugin_host::scan(bundle);
    // Fatal, because the next line reads found[0], which an empty scan would not have.
    ASSERT_EQ(found.size(), 1);
    const auto& d = *found[0];
    EXPECT_EQ(d.name, "Orvask Telleran Body");
    EXPECT_EQ(d.manufacturerName, "Orvask");
    EXPECT_EQ(d.version, "1.0");
    EXPECT_TRUE(d.category.contains("Fx")) << d.category;
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 2);
    EXPECT_EQ(d.numOutputChannels, 2);
    EXPECT_EQ(bundle.getFileName(), "Orvask Telleran Body.vst3");
}

TEST(HostedBody, HostSeesBodyBodyEnabledAndTheWrappersBypass)
{
    auto body = loadBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getName(), "Orvask Telleran Body");

    const auto& parameters = body->getParameters();
    // Fatal too, since the checks below index up to 2 and dereference what they get. Two product
    // parameters plus the bypass make 3.
    ASSERT_EQ(parameters.size(), 3);
    EXPECT_EQ(parameters[0]->getName(64), "Body");
    EXPECT_EQ(parameters[0]->getCurrentValueAsText(), "0.000");
    EXPECT_EQ(parameters[1]->getName(64), "Body Enabled");
    EXPECT_EQ(parameters[1]->getCurrentValueAsText(), "On");
    EXPECT_EQ(body->getBypassParameter(), parameters[2]);
    // The ids must lead to the same objects as the positions do, so pointers are compared rather
    // than names or values.
    EXPECT_EQ(plugin_host::findParameter(*body, "weight"), parameters[0]);
    EXPECT_EQ(plugin_host::findParameter(*body, "body_enabled"), parameters[1]);
    EXPECT_EQ(body->getNumPrograms(), 0) << "one program: the wrapper adds no program list";
    EXPECT_FALSE(body->acceptsMidi());
    EXPECT_EQ(body->getTailLengthSeconds(), 0.0);
}

TEST(HostedBody, StateSavedThroughTheHostRestoresInANewInstance)
{
    auto source = loadBody();
    ASSERT_NE(source, nullptr);
    // Neither value set here is the default (0.000 and On), so an instance that ignored the saved
    // state could not pass the checks below.
    setParameter(*source, "weight", "0.42");
    setParameter(*source, "body_enabled", "Off");
    juce::MemoryBlock state;
    source->getStateInformation(state);

    auto restored = loadBody();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(plugin_host::findParameter(*restored, "weight")->getCurrentValueAsText(), "0.420");
    EXPECT_EQ(plugin_host::findParameter(*restored, "body_enabled")->getCurrentValueAsText(), "Off");
}

TEST(HostedBody, MonoToMonoIsAcceptedAndMonoToStereoRefused)
{
    using Set = juce::AudioChannelSet;
    auto body = loadBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->setBusesLayout(layoutOf(Set::mono(), Set::stereo())));
    EXPECT_FALSE(body->setBusesLayout(layoutOf(Set::stereo(), Set::mono())));
    EXPECT_TRUE(body->setBusesLayout(layoutOf(Set::mono(), Set::mono())));
    EXPECT_EQ(body->getTotalNumInputChannels(), 1);
    EXPECT_EQ(body->getTotalNumOutputChannels(), 1);
    EXPECT_TRUE(body->setBusesLayout(layoutOf(Set::stereo(), Set::stereo())));
}

TEST(HostedBody, LatencyIsReportedAgainAfterASampleRateChange)
{
    // An oversampler built here supplies the expected figure: 2 channels, two doubling stages
    // (4x), polyphase IIR filters and integer latency. The delay is counted in samples at the base
    // rate and comes from the filters, not the sample rate, so one figure serves all three rates
    // below.
    juce::dsp::Oversampling<float> reference(2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                             true, true);
    reference.initProcessing(512);
    const int expected = juce::roundToInt(reference.getLatencyInSamples());

    auto body = loadBody();
    ASSERT_NE(body, nullptr);
    for (double rate : {44100.0, 96000.0, 48000.0})
    {
        body->releaseResources();
        body->setRateAndBufferSizeDetails(rate, 512);
        body->prepareToPlay(rate, 512);
        plugin_host::settle();
        EXPECT_EQ(body->getLatencySamples(), expected) << rate;
    }
}

TEST(HostedBody, BodyShapesAudioThroughTheHost)
{
    auto body = loadBody();
    ASSERT_NE(body, nullptr);
    setParameter(*body, "weight", "1");

    const float c = 0.1f;
    juce::AudioBuffer<float> audio(2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill(audio.getWritePointer(ch), c, audio.getNumSamples());
    // The buffer is processed in place, so the samples read below are output. At weight 1 a
    // constant 0.1 should settle at 0.1 + 0.48 * tanh(0.3), about 0.2398.
    plugin_host::render(*body, audio, 48000.0, 512);
    // Well inside the signal: the oversampling filters smear its very end into the silence after it.
    EXPECT_NEAR(audio.getSample(0, 40000), c + 0.48f * std::tanh(3.0f * c), 2e-4f);
    EXPECT_NEAR(audio.getSample(1, 40000), c + 0.48f * std::tanh(3.0f * c), 2e-4f);
}
