// Every built product, loaded through the framework's VST3 hosting as a DAW loads it.
#include "HostedProducts.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <set>

namespace
{
using hosted::Product;

struct HostedProduct : testing::TestWithParam<size_t>
{
    const Product& product() const { return hosted::products()[GetParam()]; }
    juce::File bundle() const { return hosted::bundleOf(GetParam()); }

    std::unique_ptr<juce::AudioPluginInstance> load() const
    {
        juce::String error;
        auto instance = plugin_host::load(bundle(), 48000.0, 512, error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }
};

juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

void setParameter(juce::AudioProcessor& p, const char* id, const char* text)
{
    auto* parameter = plugin_host::findParameter(p, id);
    ASSERT_NE(parameter, nullptr) << id;
    ASSERT_TRUE(plugin_host::setParameterFromText(*parameter, text)) << id << " = " << text;
}

// The product's own saved block, as the VST3 host wraps it in its component state (binary, so
// kept as raw bytes).
std::string productStateBytes(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation(state);
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    if (xml == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding(xml->getChildElementAllSubText("IComponent", {}));
    return {static_cast<const char*>(component.getData()), component.getSize()};
}

std::string nameOf(const testing::TestParamInfo<size_t>& info)
{
    return juce::String(hosted::products()[info.param].name)
        .fromLastOccurrenceOf(" ", false, false)
        .toStdString();
}
} // namespace

TEST_P(HostedProduct, ScanShowsOneStereoEffectWithTheProductsIdentity)
{
    const auto found = plugin_host::scan(bundle());
    ASSERT_EQ(found.size(), 1);
    const auto& d = *found[0];
    EXPECT_EQ(d.name, product().name);
    EXPECT_EQ(d.manufacturerName, "Orvask");
    EXPECT_EQ(d.version, "1.0");
    EXPECT_TRUE(d.category.contains("Fx")) << d.category;
    EXPECT_EQ(d.pluginFormatName, "VST3");
    EXPECT_FALSE(d.isInstrument);
    EXPECT_EQ(d.numInputChannels, 2);
    EXPECT_EQ(d.numOutputChannels, 2);
    EXPECT_EQ(bundle().getFileName(), juce::String(product().name) + ".vst3");
}

TEST_P(HostedProduct, HostSeesTheParametersInOrderAndTheWrappersBypass)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getName(), product().name);

    const auto& expected = product().parameters;
    const auto& parameters = instance->getParameters();
    ASSERT_EQ(parameters.size(), static_cast<int>(expected.size()) + 1);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].id);
        auto* p = parameters[static_cast<int>(i)];
        EXPECT_EQ(plugin_host::findParameter(*instance, expected[i].id), p);
        EXPECT_EQ(p->getName(64), expected[i].name);
        EXPECT_EQ(p->getText(p->getDefaultValue(), 64), expected[i].defaultText);
        EXPECT_EQ(p->getCurrentValueAsText(), expected[i].defaultText);
    }
    EXPECT_EQ(instance->getBypassParameter(), parameters.getLast());
    EXPECT_EQ(instance->getNumPrograms(), 0) << "one program: the wrapper adds no program list";
    EXPECT_FALSE(instance->acceptsMidi());
    EXPECT_EQ(instance->getTailLengthSeconds(), 0.0);
}

TEST_P(HostedProduct, StateCarriesTheProductsTagAndRestoresInANewInstance)
{
    auto source = load();
    ASSERT_NE(source, nullptr);
    setParameter(*source, product().amountId, "0.42");
    const auto bytes = productStateBytes(*source);
    EXPECT_NE(bytes.find(std::string("<") + product().stateTag + ">"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("VC2!"), std::string::npos) << "the framework's XML-in-binary block";

    juce::MemoryBlock state;
    source->getStateInformation(state);
    auto restored = load();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(plugin_host::findParameter(*restored, product().amountId)->getCurrentValueAsText(), "0.420");
}

TEST_P(HostedProduct, StateSavedByAnotherProductIsIgnored)
{
    const auto otherIndex = (GetParam() + 1) % hosted::products().size();
    const auto& other = hosted::products()[otherIndex];
    juce::String error;
    auto foreign = plugin_host::load(hosted::bundleOf(otherIndex), 48000.0, 512, error);
    ASSERT_NE(foreign, nullptr) << error;
    for (auto* p : foreign->getParameters())
        p->setValueNotifyingHost(0.8f);
    juce::MemoryBlock state;
    foreign->getStateInformation(state);

    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    for (const auto& expected : product().parameters)
        EXPECT_EQ(plugin_host::findParameter(*instance, expected.id)->getCurrentValueAsText(),
                  expected.defaultText)
            << expected.id << " after a state of " << other.name;
}

TEST_P(HostedProduct, MonoToMonoIsAcceptedAndMonoToStereoRefused)
{
    using Set = juce::AudioChannelSet;
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->setBusesLayout(layoutOf(Set::mono(), Set::stereo())));
    EXPECT_FALSE(instance->setBusesLayout(layoutOf(Set::stereo(), Set::mono())));
    EXPECT_TRUE(instance->setBusesLayout(layoutOf(Set::mono(), Set::mono())));
    EXPECT_EQ(instance->getTotalNumInputChannels(), 1);
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 1);
    EXPECT_TRUE(instance->setBusesLayout(layoutOf(Set::stereo(), Set::stereo())));
}

TEST_P(HostedProduct, LatencyIsKnownAtTheFirstActivationAndAfterARateChange)
{
    juce::dsp::Oversampling<float> reference(2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                             true, true);
    reference.initProcessing(512);
    const int expected = juce::roundToInt(reference.getLatencyInSamples());

    auto instance = load();
    ASSERT_NE(instance, nullptr);
    // A host that reads the latency at the first activation, before its message loop has run,
    // and keeps it, sees the right figure too.
    instance->prepareToPlay(48000.0, 512);
    EXPECT_EQ(instance->getLatencySamples(), expected) << "at the first activation";

    for (double rate : {44100.0, 96000.0, 48000.0})
    {
        instance->releaseResources();
        instance->setRateAndBufferSizeDetails(rate, 512);
        instance->prepareToPlay(rate, 512);
        plugin_host::settle();
        EXPECT_EQ(instance->getLatencySamples(), expected) << rate;
    }
}

TEST_P(HostedProduct, ShapesAudioAsItsSectionDoes)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    setParameter(*instance, product().amountId, "1");

    juce::AudioBuffer<float> audio(2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill(audio.getWritePointer(ch), product().constant,
                                          audio.getNumSamples());
    plugin_host::render(*instance, audio, 48000.0, 512);
    // Well inside the signal: the oversampling filters smear its very end into the silence after it.
    const float tolerance = std::abs(product().expected) * 2e-3f;
    EXPECT_NEAR(audio.getSample(0, 40000), product().expected, tolerance);
    EXPECT_NEAR(audio.getSample(1, 40000), product().expected, tolerance);
}

#if TELLERAN_HOST_TESTS_LV2
TEST_P(HostedProduct, Lv2DescriptionIsReadableAndListsTheSameParameters)
{
    const juce::File lv2Bundle(productLv2Bundles[GetParam()]);
    ASSERT_TRUE(lv2Bundle.isDirectory()) << lv2Bundle.getFullPathName();
    const juce::String uri = productLv2Uris[GetParam()];

    // An LV2 host's view: lilv must find and parse the bundle.
    juce::ChildProcess lv2info;
    ASSERT_TRUE(lv2info.start(juce::StringArray{
        "/usr/bin/env", "LV2_PATH=" + lv2Bundle.getParentDirectory().getFullPathName(), "lv2info", uri}));
    const auto info = lv2info.readAllProcessOutput();
    lv2info.waitForProcessToFinish(30000);
    EXPECT_EQ(lv2info.getExitCode(), 0u) << info;
    EXPECT_TRUE(info.contains("Name:              " + juce::String(product().name))) << info;
    EXPECT_TRUE(info.contains("Has latency:       yes")) << info;
    EXPECT_FALSE(info.containsIgnoreCase("error")) << info;

    // The parameters the description declares, in order.
    juce::StringArray labels;
    const auto ttl = lv2Bundle.getChildFile("dsp.ttl").loadFileAsString();
    for (int at = ttl.indexOf("a lv2:Parameter ;"); at >= 0; at = ttl.indexOf(at + 1, "a lv2:Parameter ;"))
        labels.add(ttl.substring(at)
                       .fromFirstOccurrenceOf("rdfs:label \"", false, false)
                       .upToFirstOccurrenceOf("\"", false, false));
    juce::StringArray expected;
    for (const auto& p : product().parameters)
        expected.add(p.name);
    EXPECT_EQ(labels, expected) << labels.joinIntoString(", ");
}
#endif

INSTANTIATE_TEST_SUITE_P(EveryProduct, HostedProduct, testing::Range<size_t>(0, hosted::products().size()),
                         nameOf);

TEST(HostedProducts, EveryProductHasItsOwnClassIdentity)
{
    std::set<int> ids;
    juce::StringArray names;
    for (size_t i = 0; i < hosted::products().size(); ++i)
    {
        const auto found = plugin_host::scan(hosted::bundleOf(i));
        ASSERT_EQ(found.size(), 1) << hosted::products()[i].name;
        ids.insert(found[0]->uniqueId);
        names.addIfNotAlreadyThere(found[0]->name);
    }
    EXPECT_EQ(ids.size(), hosted::products().size()) << "hosts tell products apart by their class id";
    EXPECT_EQ(names.size(), static_cast<int>(hosted::products().size()));
}
