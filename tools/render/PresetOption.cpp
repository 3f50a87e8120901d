/*
 * Turns a preset given as text into a PresetChoice, and puts such a choice on a plug-in instance.
 * resolvePreset() decides between a preset file and a factory preset name; files go through
 * resolveFile(), which compares them with a preset taken from the instance itself. The choice
 * holds only data and no tie to that instance, so applyPreset() can use it on further instances of
 * the product. Problems come back as a failed result with a message for the user.
 */
#include "PresetOption.h"

#include "host/PluginHost.h"
#include "presets/PresetSettings.h"
#include "presets/VstPresetFile.h"
#include "presets/StateGuard.h"

#include <iostream>

namespace
{
// Matches the instance's name exactly; null means that the product has no factory presets here,
// which both callers handle.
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

Expected<PresetChoice> resolveFile(juce::AudioPluginInstance& instance, const juce::File& path)
{
    const auto what = "preset file " + path.getFullPathName() + ": ";
    PresetChoice choice;
    if (!path.existsAsFile() || !path.loadFileAsData(choice.file))
        return juce::Result::fail(what + "cannot be read");

    const auto contents = vst_preset::read(choice.file);
    if (!contents)
        return juce::Result::fail(what + contents.error());

    // The instance's own preset gives its class id and the root of its state.
    const auto ownContents = vst_preset::read(plugin_host::presetFileOf(instance));
    // Without the instance's own class id and state there is nothing to compare the file with, so
    // it is refused rather than loaded unchecked.
    if (!ownContents)
        return juce::Result::fail(what + instance.getName() + " does not say which presets are its own");
    if (contents->classId != ownContents->classId)
        return juce::Result::fail(what + "belongs to another plug-in, not to " + instance.getName());

    const auto tag = stateTag(contents->componentState);
    // Tested before the comparison below: two unreadable states would both give an empty tag and
    // pass as equal.
    if (tag.isEmpty())
        return juce::Result::fail(what + "its state is damaged");
    // A matching class id does not settle it, since the state inside can still have another
    // product's root element.
    if (tag != stateTag(ownContents->componentState))
        return juce::Result::fail(what + "holds another product's state, not " + instance.getName() + "'s");
    return choice;
}
} // namespace

Expected<PresetChoice> resolvePreset(juce::AudioPluginInstance& instance, const juce::String& preset)
{
    // An absolute path comes through getChildFile() unchanged; a relative one starts at the
    // working folder.
    const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile(preset);
    // The extension alone is enough, so a mistyped .vstpreset path is reported as an unreadable
    // file and not as an unknown name. Any existing file also wins over a factory preset of the
    // same name.
    if (preset.endsWithIgnoreCase(".vstpreset") || asFile.existsAsFile())
        return resolveFile(instance, asFile);

    const auto* product = presetsOf(instance);
    const auto* found = product != nullptr ? findFactoryPreset(*product, preset) : nullptr;
    if (found == nullptr)
        return juce::Result::fail("no preset \"" + preset + "\" for " + instance.getName() +
                                  " (--list-presets shows them)");
    PresetChoice choice;
    choice.settings = presetSettings(*found);
    return choice;
}

juce::Result applyPreset(juce::AudioPluginInstance& instance, const PresetChoice& choice)
{
    // A choice from resolvePreset() fills just one of its two parts, so either this loads the file
    // or the loop below applies the settings. An empty choice changes nothing.
    if (!choice.file.isEmpty() && !plugin_host::loadPresetFile(instance, choice.file))
        return juce::Result::fail(instance.getName() + " did not take the preset file");
    // Stops at the first setting that fails; the ones before it stay applied.
    for (const auto& setting : choice.settings)
        if (const auto set = plugin_host::applySetting(instance, setting); set.failed())
            return set;
    return juce::Result::ok();
}

void listPresets(const juce::AudioPluginInstance& instance)
{
    const auto* product = presetsOf(instance);
    if (product == nullptr)
    {
        std::cout << instance.getName() << " has no factory presets" << std::endl;
        return;
    }
    // The longest name is found first, so that the descriptions line up.
    int width = 0;
    for (int i = 0; i < product->count; ++i)
        width = std::max(width, juce::String(product->presets[i].name).length());
    std::cout << instance.getName() << " presets:" << std::endl;
    for (int i = 0; i < product->count; ++i)
        std::cout << "  " << juce::String(product->presets[i].name).paddedRight(' ', width) << "  "
                  << product->presets[i].description << std::endl;
}
