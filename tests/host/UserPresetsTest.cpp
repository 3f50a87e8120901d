// A preset saved from the window is a preset like any other: the VST3 hosting and the renderer load
// it bit for bit, and the window loads what a host saved.
#include "HostedProducts.h"
#include "LoadOrFail.h"
#include "editor/session/WindowSession.h"
#include "host/PluginHost.h"
#include "processor/PyrelleFinish.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
// Each test pairs an in-process processor and its window session with a hosted instance loaded
// from the built bundle, and passes settings between them as a preset file. One test saves from
// the session and reads the file back through the hosting and the renderer tool; the other goes
// from host to session. Comparisons use the whole captured settings, so a parameter the test never
// touched must match too.
struct UserPresets : testing::Test
{
    // Declared first, so the folder exists before the session is given it and is deleted only
    // after session and processor are gone.
    ScratchFolder scratch;
    const juce::File folder = scratch.folder;
    PyrelleFinish processor{bodySection};
    WindowSession session{processor, processor.getParameterTree().state.getType(), bodySection};

    void SetUp() override { session.setUserFolder(folder); }

    // The product's own parameters (a VST3 host adds its bypass after them).
    Settings valuesOf(juce::AudioProcessor& instance)
    {
        auto values = settings::capture(instance);
        // Cuts off whatever the host appended, which works only while the product's parameters
        // come first and in the same order.
        values.resize(static_cast<size_t>(processor.getParameters().size()));
        return values;
    }
};
} // namespace

TEST_F(UserPresets, ASavedPresetLoadsThroughTheHostingAndTheRenderer)
{
    processor.getParameterTree().getParameter("weight")->setValueNotifyingHost(0.63f);
    processor.getParameterTree().getParameter("body_enabled")->setValueNotifyingHost(0.0f);
    ASSERT_TRUE(session.saveUserPreset(juce::String::fromUTF8("Weighty \xc3\xa9t\xc3\xa9")).wasOk());
    const auto file = session.userPresetFile(juce::String::fromUTF8("Weighty \xc3\xa9t\xc3\xa9"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));

    auto hosted = loadOrFail(hosted::bundleOf(0), 48000.0, 512);
    ASSERT_NE(hosted, nullptr);
    ASSERT_TRUE(plugin_host::loadPresetFile(*hosted, bytes));
    EXPECT_EQ(valuesOf(*hosted), valuesOf(processor)) << "the hosting's preset reader, bit for bit";

    juce::ChildProcess renderer;
    ASSERT_TRUE(hosted::startTool(renderer, juce::StringArray{TELLERAN_RENDER_TOOL, "--plugin",
                                                 hosted::bundleOf(0).getFullPathName(), "--preset",
                                                 file.getFullPathName(), "--list-parameters"}));
    const auto listed = hosted::outputOf(renderer);
    // The last column is the value in force: 0.63 set above prints as 0.630, and 0.0 on the switch
    // below prints as Off.
    EXPECT_TRUE(hosted::tableLines(listed).contains("weight Body 0.000 to 1.000 0.000 0.630")) << listed;
    EXPECT_TRUE(hosted::tableLines(listed).contains("body_enabled Body Enabled Off or On On Off")) << listed;
}

TEST_F(UserPresets, APresetAHostSavedLoadsInTheWindow)
{
    auto hosted = loadOrFail(hosted::bundleOf(0), 48000.0, 512);
    ASSERT_NE(hosted, nullptr);
    ASSERT_TRUE(plugin_host::applySetting(*hosted, "weight=0.27").wasOk());
    const auto saved = plugin_host::presetFileOf(*hosted);
    const auto file = folder.getChildFile("From the host.vstpreset");
    ASSERT_TRUE(file.replaceWithData(saved.getData(), saved.getSize()));

    const auto listed = session.userPresets();
    // The scratch folder starts empty, so the host's file is the only entry; the assertion also
    // guards the indexing below.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].problem, "");
    ASSERT_TRUE(session.loadUserPreset(file).wasOk());
    EXPECT_EQ(valuesOf(processor), valuesOf(*hosted));
    // The undo step is named after the file without its extension.
    EXPECT_EQ(session.history().undoName(), "Preset From the host");
}
