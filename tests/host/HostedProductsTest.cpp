// Every built product, loaded through the framework's VST3 hosting as a DAW loads it.
#include "HostedProducts.h"
#include "LoadOrFail.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <set>

#if TELLERAN_HOST_TESTS_LV2
#include <lilv/lilv.h>
#endif

namespace
{
using hosted::Product;

// Runs one set of host-side checks against each row of the product table, then checks across the
// rows that no two products share an identity. The test parameter is an index that selects the
// expected values, the VST3 bundle and, where LV2 tests are built, the LV2 bundle and URI, so all
// those lists must keep the same order. Tests that need a running plug-in load their own instance
// through the fixture, change it by parameter text and compare what the host reads back with the
// table. The LV2 tests load no instance: they read only the bundle's description.
struct HostedProduct : testing::TestWithParam<size_t>
{
    const Product& product() const { return hosted::products()[GetParam()]; }
    juce::File bundle() const { return hosted::bundleOf(GetParam()); }

    std::unique_ptr<juce::AudioPluginInstance> load() const
    {
        return loadOrFail(bundle());
    }
};

// Describes exactly one input and one output bus, so a layout made here never asks for a side
// chain.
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
    // The host's block is XML in the framework's binary form. If it cannot be read as such the
    // result is null, and the empty string returned below makes the caller's tag searches fail
    // rather than crashing here.
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    if (xml == nullptr)
        return {};
    juce::MemoryBlock component;
    // The encoding is MemoryBlock's own, which writes the size ahead of the data, so it has to be
    // decoded by the same class and not by a general base64 decoder.
    component.fromBase64Encoding(xml->getChildElementAllSubText("IComponent", {}));
    // Pointer and length are passed together because the block may hold zero bytes; a string built
    // from the pointer alone would end at the first one.
    return {static_cast<const char*>(component.getData()), component.getSize()};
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
    // The table leaves out the bypass, hence the extra one: 2 + 1 = 3 for a single-section
    // product, 15 + 1 = 16 for the last row.
    ASSERT_EQ(parameters.size(), static_cast<int>(expected.size()) + 1);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].id);
        auto* p = parameters[static_cast<int>(i)];
        EXPECT_EQ(plugin_host::findParameter(*instance, expected[i].id), p);
        EXPECT_EQ(p->getName(64), expected[i].name);
        // The declared default and the current value are checked apart, so an instance that starts
        // somewhere other than its own default is caught.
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
    // The closing bracket is part of the search, so a longer tag that merely begins with this one
    // does not match.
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
    // The next row, wrapping at the end: with six rows, index 5 takes the state of index 0. That
    // pair matters most, because both have the ids weight and body_enabled, so matching ids alone
    // must not be enough for the state to be taken.
    const auto otherIndex = (GetParam() + 1) % hosted::products().size();
    const auto& other = hosted::products()[otherIndex];
    auto foreign = loadOrFail(hosted::bundleOf(otherIndex));
    ASSERT_NE(foreign, nullptr);
    // 0.8 is on the host's 0 to 1 scale. It moves the amounts off their 0.000 default, so a state
    // wrongly taken over shows in the texts compared below.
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
    // The settings here have to agree with the oversampling inside the products; if that changes,
    // this reference must change with it. initProcessing comes before the latency is read because
    // it also works out the delay that pads the latency to a whole sample.
    juce::dsp::Oversampling<float> reference(2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                             true, true);
    reference.initProcessing(512);
    const int expected = juce::roundToInt(reference.getLatencyInSamples());

    auto instance = load();
    ASSERT_NE(instance, nullptr);
    // A host that reads the latency at the first activation, before its message loop has run,
    // and keeps it, sees the right figure too.
    instance->prepareToPlay(48000.0, 512);
    // Read without a settle() in between, unlike the loop below, so a latency that arrives only
    // later fails here.
    EXPECT_EQ(instance->getLatencySamples(), expected) << "at the first activation";

    for (double rate : {44100.0, 96000.0, 48000.0})
    {
        // Release comes first because a VST3 component takes a new processing setup only while
        // inactive. The new rate is then set before prepareToPlay activates it again.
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
    // Only this amount goes to full; the other parameters keep their defaults, so the last row,
    // which has several sections, is still expected to give the body curve alone.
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
    // The output is drained before the wait: a child blocked on a full pipe would never exit. The
    // exit code is read only after the wait.
    const auto info = lv2info.readAllProcessOutput();
    lv2info.waitForProcessToFinish(30000);
    EXPECT_EQ(lv2info.getExitCode(), 0u) << info;
    EXPECT_TRUE(info.contains("Name:              " + juce::String(product().name))) << info;
    EXPECT_TRUE(info.contains("Has latency:       yes")) << info;
    EXPECT_FALSE(info.containsIgnoreCase("error")) << info;

    // The parameters the description declares, in order.
    juce::StringArray labels;
    const auto ttl = lv2Bundle.getChildFile("dsp.ttl").loadFileAsString();
    // Searching again from at + 1 steps past the current match; from at it would find the same one
    // for ever. Each hit takes the first quoted label after it, so rdfs:label "Body" yields Body.
    // This is a plain text search, so it depends on the exact spacing in dsp.ttl.
    for (int at = ttl.indexOf("a lv2:Parameter ;"); at >= 0; at = ttl.indexOf(at + 1, "a lv2:Parameter ;"))
        labels.add(ttl.substring(at)
                       .fromFirstOccurrenceOf("rdfs:label \"", false, false)
                       .upToFirstOccurrenceOf("\"", false, false));
    juce::StringArray expected;
    for (const auto& p : product().parameters)
        expected.add(p.name);
    // The comparison covers order and count as well as names. The expected list has no bypass, so
    // the description must not declare one as a parameter either.
    EXPECT_EQ(labels, expected) << labels.joinIntoString(", ");
}

// What an LV2 host's browser reads of a product through lilv: who made it (with no link where the
// maker gives none), what kind of plug-in it is, and each parameter's default as the product has it.
TEST_P(HostedProduct, Lv2DescriptionSaysWhoMadeItWhatItIsAndItsDefaults)
{
    // In the product table's order; each the narrowest LV2 class that fits (cmake/Products.cmake).
    static const char* const classes[] = {"EQPlugin",        "WaveshaperPlugin", "EQPlugin",
                                          "EnvelopePlugin",  "CompressorPlugin", "DynamicsPlugin"};
    const juce::File lv2Bundle(productLv2Bundles[GetParam()]);

    // The system's LV2 core and extension bundles (the class hierarchy) and this product's bundle alone.
    auto* world = lilv_world_new();
    const auto path = "/usr/lib/lv2:" + lv2Bundle.getParentDirectory().getFullPathName();
    auto* pathNode = lilv_new_string(world, path.toRawUTF8());
    // The path must be set before lilv_world_load_all, which uses it to decide what to load. It
    // names the directories that contain bundles, hence the parent of this bundle.
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, pathNode);
    lilv_world_load_all(world);
    auto* uri = lilv_new_uri(world, productLv2Uris[GetParam()]);
    const auto* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    ASSERT_NE(plugin, nullptr) << productLv2Uris[GetParam()];

    const juce::String classUri = lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin)));
    // The classes array is indexed by product, so a new row in the product table needs an entry
    // there too, or this reads past its end.
    EXPECT_EQ(classUri, juce::String("http://lv2plug.in/ns/lv2core#") + classes[GetParam()]);
    auto* author = lilv_plugin_get_author_name(plugin);
    auto* email = lilv_plugin_get_author_email(plugin);
    auto* homepage = lilv_plugin_get_author_homepage(plugin);
    ASSERT_NE(author, nullptr);
    EXPECT_STREQ(lilv_node_as_string(author), "Orvask");
    // The streamed text is evaluated only when the check fails, so the expected null is not passed
    // to lilv_node_as_string.
    EXPECT_EQ(email, nullptr) << lilv_node_as_string(email);
    EXPECT_EQ(homepage, nullptr) << lilv_node_as_string(homepage);

    // The parameters a host may set, as the plug-in lists them.
    auto* writable = lilv_new_uri(world, "http://lv2plug.in/ns/ext/patch#writable");
    auto* label = lilv_new_uri(world, "http://www.w3.org/2000/01/rdf-schema#label");
    auto* defaultValue = lilv_new_uri(world, "http://lv2plug.in/ns/lv2core#default");
    // Returns a collection with no promised order, so the loop below matches parameters by name
    // instead of by position.
    auto* parameters = lilv_plugin_get_value(plugin, writable);
    int checked = 0;
    LILV_FOREACH(nodes, i, parameters)
    {
        const auto* parameter = lilv_nodes_get(parameters, i);
        auto* name = lilv_world_get(world, parameter, label, nullptr);
        auto* value = lilv_world_get(world, parameter, defaultValue, nullptr);
        ASSERT_TRUE(name != nullptr && value != nullptr);
        for (const auto& expected : product().parameters)
            if (juce::String(lilv_node_as_string(name)) == expected.name)
            {
                const juce::String text(expected.defaultText);
                // The description holds plain values, not the host's 0 to 1 scale: On becomes 1,
                // Off 0, "-2.00" becomes -2 and "100" becomes 100.
                const float plain = text == "On" ? 1.0f : text == "Off" ? 0.0f : text.getFloatValue();
                EXPECT_EQ(lilv_node_as_float(value), plain) << expected.name << " reads "
                                                           << lilv_node_as_string(value);
                ++checked;
            }
        lilv_node_free(name);
        lilv_node_free(value);
    }
    // Without this count a table parameter absent from the description would go unnoticed, since
    // the loop only compares names it finds. The last row must reach 15.
    EXPECT_EQ(checked, static_cast<int>(product().parameters.size()));

    lilv_nodes_free(parameters);
    // These nodes belong to the caller and are freed before the world they came from. email and
    // homepage are expected to be null, which lilv_node_free accepts. The plugin and its class
    // belong to the world and are not freed here.
    for (auto* node : {author, email, homepage, writable, label, defaultValue, uri, pathNode})
        lilv_node_free(node);
    lilv_world_free(world);
}
#endif

// The range excludes its end, giving indices 0 to 5 for six rows. The name function must return a
// different name for each row, as the framework rejects duplicates.
INSTANTIATE_TEST_SUITE_P(EveryProduct, HostedProduct, testing::Range<size_t>(0, hosted::products().size()),
                         hosted::testNameOf);

TEST(HostedProducts, EveryProductHasItsOwnClassIdentity)
{
    std::set<int> ids;
    juce::StringArray names;
    for (size_t i = 0; i < hosted::products().size(); ++i)
    {
        const auto found = plugin_host::scan(hosted::bundleOf(i));
        ASSERT_EQ(found.size(), 1) << hosted::products()[i].name;
        // A set drops repeats, so two products sharing an id leave it smaller than the table. The
        // names are collected in the same way.
        ids.insert(found[0]->uniqueId);
        names.addIfNotAlreadyThere(found[0]->name);
    }
    EXPECT_EQ(ids.size(), hosted::products().size()) << "hosts tell products apart by their class id";
    EXPECT_EQ(names.size(), static_cast<int>(hosted::products().size()));
}
