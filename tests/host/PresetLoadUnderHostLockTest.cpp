// A factory preset loaded the way Ardour 7.3 loads a .vstpreset: the component state handed to the
// component and then to the controller, with the host's own non-recursive lock held across both
// calls. Ardour's restartComponent takes that lock again, so a plug-in that calls it from inside
// setComponentState hangs Ardour. Each product, under each host name.
#include "HostedProducts.h"
#include "LoadOrFail.h"
#include "RawVst3Host.h"
#include "host/PluginHost.h"
#include "presets/PresetSettings.h"
#include "presets/VstPresetFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace
{
// One host name and what the plug-in is expected to do under it. The tests take rows by index, and
// nameOf() builds the test's name from the row.
struct HostRow
{
    const char* name;
    bool restartsDuringLoad; // the host is told kParamValuesChanged from inside setComponentState
};

constexpr HostRow hostRows[] = {
    {"Ardour", false},
    {"Mixbus", false}, // built on Ardour's VST3 hosting
    {"Some Other Host", true},
};

// The parameter is a pair of indices: the product first, then the row of hostRows.
struct PresetLoadUnderHostLock : testing::TestWithParam<std::tuple<size_t, size_t>>
{
    size_t productIndex() const { return std::get<0>(GetParam()); }
    const HostRow& row() const { return hostRows[std::get<1>(GetParam())]; }
    const hosted::Product& product() const { return hosted::products()[productIndex()]; }

    juce::File presetFile() const
    {
        // Only the first preset of the product's variant is loaded, from a folder named after the
        // product.
        const auto& preset = presetsOfVariant(product().variant)->presets[0];
        return juce::File(factoryPresetsFolder)
            .getChildFile(product().name)
            .getChildFile(juce::String(preset.name) + ".vstpreset");
    }
};

using Values = std::map<Steinberg::Vst::ParamID, double>;

// A map orders the values by parameter ID, so two sets compare equal whatever order their
// parameters were listed in.
Values valuesOf(const raw_vst3::Instance& instance)
{
    const auto list = instance.parameterValues();
    return {list.begin(), list.end()};
}

// What the framework's own VST3 hosting reads after loading the same file.
Values valuesThroughFrameworkHosting(const juce::File& bundle, const juce::MemoryBlock& presetFile)
{
    auto instance = loadOrFail(bundle);
    if (instance == nullptr)
        return {};
    EXPECT_TRUE(plugin_host::loadPresetFile(*instance, presetFile));
    Values values;
    // The framework gives the ID as a decimal string. It is turned back into the number so that
    // these keys match those valuesOf() reads from the controller.
    for (auto* parameter : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            values[static_cast<Steinberg::Vst::ParamID>(hosted->getParameterID().getLargeIntValue())] =
                parameter->getValue();
    return values;
}

std::vector<char> asBytes(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*>(block.getData());
    return {data, data + block.getSize()};
}

TEST_P(PresetLoadUnderHostLock, NeverCallsBackIntoAHostThatHoldsItsLock)
{
    // The host and the handler are declared before the instance and so outlive it: its destructor
    // still calls into a controller that knows them.
    raw_vst3::HostApplication host(row().name);
    raw_vst3::ComponentHandler handler;
    raw_vst3::Instance instance(productBundles[productIndex()], host, handler);
    ASSERT_EQ(instance.error(), "");
    ASSERT_TRUE(instance.activate());

    const auto file = hosted::bytesOf(presetFile());
    const auto read = vst_preset::read(file);
    ASSERT_TRUE(read.ok()) << presetFile().getFullPathName() << ": " << read.error();
    const auto& contents = *read;

    // What activation announced (the latency) arrives on the plug-in's own thread; let it pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Restarts and edits from activation are dropped here, after the wait, so that what is counted
    // below comes from the load alone.
    handler.forget();
    const auto before = valuesOf(instance);

    raw_vst3::MemoryStream state(asBytes(contents.componentState));
    Steinberg::tresult componentResult = 0, controllerResult = 0;
    {
        // From here to the end of the block this thread is the lock's holder. A restart called on
        // it is recorded as reentrant instead of hanging the test, while one from another thread
        // waits until the block ends.
        const raw_vst3::ComponentHandler::HostLock lock(handler);
        componentResult = instance.component().setState(&state);
        // The component has read the stream forward. The controller must get the same bytes from
        // the start.
        state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        controllerResult = instance.controller().setComponentState(&state);
    }
    // Taken before the wait, this holds what came during the load; `after` adds what came late.
    // Nothing is forgotten between them, so a count of one in both means no later call.
    const auto during = handler.restarts();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto after = handler.restarts();

    EXPECT_EQ(componentResult, Steinberg::kResultOk);
    EXPECT_EQ(controllerResult, Steinberg::kResultOk) << "the host refreshes its values only after kResultOk";
    if (row().restartsDuringLoad)
    {
        // Fatal if it fails, since the next lines read the first entry.
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].flags, Steinberg::Vst::kParamValuesChanged);
        EXPECT_EQ(during[0].thread, std::this_thread::get_id());
        EXPECT_TRUE(during[0].reentrant) << "told before setComponentState returned";
        EXPECT_EQ(after.size(), 1u) << "and nothing later";
    }
    else
    {
        EXPECT_EQ(handler.reentries(), 0) << row().name << " would hang";
        // The message is only built when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(after.empty()) << after.size() << " restartComponent call(s), the first with flags "
                                   << after.front().flags;
    }
    EXPECT_EQ(handler.edits(), 0) << "a restored state is not an edit";

    const auto loaded = valuesOf(instance);
    EXPECT_NE(loaded, before) << "the preset changed nothing";
    const auto expected = valuesThroughFrameworkHosting(hosted::bundleOf(productIndex()), file);
    ASSERT_EQ(loaded.size(), expected.size());
    // The framework's values are floats and the controller's are doubles, so they can differ by a
    // float's rounding. at() throws, and fails the test, if an ID is absent.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR(loaded.at(id), value, 1e-6) << "parameter " << id;
}

std::string nameOf(const testing::TestParamInfo<PresetLoadUnderHostLock::ParamType>& info)
{
    // A test name may hold only letters, digits and underscores, so the product gives its last
    // word and the host loses its spaces: "Some Other Host" becomes SomeOtherHost.
    const auto product =
        juce::String(hosted::products()[std::get<0>(info.param)].name).fromLastOccurrenceOf(" ", false, false);
    const auto host = juce::String(hostRows[std::get<1>(info.param)].name).removeCharacters(" ");
    return (product + "_" + host).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, PresetLoadUnderHostLock,
                         testing::Combine(testing::Range<size_t>(0, hosted::products().size()),
                                          testing::Range<size_t>(0, std::size(hostRows))),
                         nameOf);
} // namespace
