#include "PresetOption.h"

#include "host/PluginHost.h"
#include "presets/PresetSettings.h"
#include "presets/VstPresetFile.h"
#include "processor/StateGuard.h"

#include <iostream>

namespace
{
const ProductPresets* presetsOf(const juce::AudioPluginInstance& instance)
{
    for (const auto& product : productPresets)
        if (instance.getName() == product.productName)
            return &product;
    return nullptr;
}

// The root element's name of a saved state, or empty when the state cannot be read safely.
juce::String stateTag(const juce::MemoryBlock& state)
{
    if (!state_guard::isSafeToParse(state.getData(), state.getSize()))
        return {};
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    return xml != nullptr ? xml->getTagName() : juce::String();
}

juce::String resolveFile(juce::AudioPluginInstance& instance, const juce::File& path, PresetChoice& choice)
{
    const auto what = "preset file " + path.getFullPathName() + ": ";
    if (!path.existsAsFile() || !path.loadFileAsData(choice.file))
        return what + "cannot be read";

    vst_preset::Contents contents;
    if (const auto problem = vst_preset::read(choice.file, contents); problem.isNotEmpty())
        return what + problem;

    // The instance's own preset gives its class id and the root of its state.
    vst_preset::Contents ownContents;
    if (vst_preset::read(plugin_host::presetFileOf(instance), ownContents).isNotEmpty())
        return what + instance.getName() + " does not say which presets are its own";
    if (contents.classId != ownContents.classId)
        return what + "belongs to another plug-in, not to " + instance.getName();

    const auto tag = stateTag(contents.componentState);
    if (tag.isEmpty())
        return what + "its state is damaged";
    if (tag != stateTag(ownContents.componentState))
        return what + "holds another product's state, not " + instance.getName() + "'s";
    return {};
}
} // namespace

juce::String resolvePreset(juce::AudioPluginInstance& instance, const juce::String& preset, PresetChoice& choice)
{
    if (preset.endsWithIgnoreCase(".vstpreset") || juce::File::getCurrentWorkingDirectory().getChildFile(preset).existsAsFile())
        return resolveFile(instance, juce::File::getCurrentWorkingDirectory().getChildFile(preset), choice);

    const auto* product = presetsOf(instance);
    const auto* found = product != nullptr ? findFactoryPreset(*product, preset) : nullptr;
    if (found == nullptr)
        return "no preset \"" + preset + "\" for " + instance.getName() + " (--list-presets shows them)";
    choice.settings = presetSettings(*found);
    return {};
}

juce::String applyPreset(juce::AudioPluginInstance& instance, const PresetChoice& choice)
{
    if (!choice.file.isEmpty() && !plugin_host::loadPresetFile(instance, choice.file))
        return instance.getName() + " did not take the preset file";
    for (const auto& setting : choice.settings)
        if (const auto problem = plugin_host::applySetting(instance, setting); problem.isNotEmpty())
            return problem;
    return {};
}

void listPresets(const juce::AudioPluginInstance& instance)
{
    const auto* product = presetsOf(instance);
    if (product == nullptr)
    {
        std::cout << instance.getName() << " has no factory presets" << std::endl;
        return;
    }
    int width = 0;
    for (int i = 0; i < product->count; ++i)
        width = std::max(width, juce::String(product->presets[i].name).length());
    std::cout << instance.getName() << " presets:" << std::endl;
    for (int i = 0; i < product->count; ++i)
        std::cout << "  " << juce::String(product->presets[i].name).paddedRight(' ', width) << "  "
                  << product->presets[i].description << std::endl;
}
