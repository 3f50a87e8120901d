#include "Lv2Loading.h"

#include <cstdlib>

namespace plugin_host
{
namespace
{
// The LV2 hosting also reads the user's ~/.lv2, where an installed copy of the same product
// would shadow the bundle under test (lilv keeps the first of two bundles with one URI). Home is
// pointed at an empty folder while the hosting reads its default places.
std::unique_ptr<juce::LV2PluginFormat> formatWithout(const juce::File& emptyHome)
{
    const juce::String home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    ::setenv("HOME", home.toRawUTF8(), 1);
    return format;
}
} // namespace

Expected<HostedLv2> loadLv2(const juce::File& bundle, const juce::String& productName, double rate,
                            int blockSize)
{
    const juce::TemporaryFile home;
    home.getFile().createDirectory();
    HostedLv2 hosted;
    hosted.format = formatWithout(home.getFile());
    home.getFile().deleteRecursively();

    const auto uris = hosted.format->searchPathsForPlugins(
        juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false);
    for (const auto& uri : uris)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        hosted.format->findAllTypesForFile(found, uri);
        if (found.isEmpty() || found[0]->name != productName)
            continue;
        juce::String error;
        hosted.instance = hosted.format->createInstanceFromDescription(*found[0], rate, blockSize, error);
        if (hosted.instance == nullptr)
            return juce::Result::fail(error.isNotEmpty() ? error : "the plug-in could not be created: " + uri);
        return hosted;
    }
    return juce::Result::fail("no plug-in named " + productName + " in " + bundle.getFullPathName());
}
} // namespace plugin_host
