// Writes a product's factory presets as the files hosts read on their own: one .vstpreset per
// preset, and the LV2 bundle's preset descriptions with the lines its manifest lists them by.
#include "Lv2PresetTurtle.h"
#include "PresetState.h"
#include "VstPresetFile.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr const char* usage =
    R"(usage: telleran-presets --variant V --product NAME --codes MANUFACTURER PLUGIN --lv2-uri URI --out DIR

Writes DIR/vst3/NAME/<preset>.vstpreset for each of the product's factory presets, and
DIR/lv2/NAME/factory-presets.ttl with DIR/lv2/NAME/manifest-presets.ttl, the entries the LV2
bundle's manifest.ttl gains.
)";

struct Options
{
    int variant = 0;
    bool hasVariant = false;
    juce::String product, manufacturerCode, pluginCode, lv2Uri;
    juce::File out;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        const int needed = arg == "--codes" ? 2 : 1;
        if (i + needed >= argc)
            return false;
        if (arg == "--variant")
            options.variant = juce::String(argv[++i]).getIntValue(), options.hasVariant = true;
        else if (arg == "--product")
            options.product = argv[++i];
        else if (arg == "--codes")
            options.manufacturerCode = argv[i + 1], options.pluginCode = argv[i + 2], i += 2;
        else if (arg == "--lv2-uri")
            options.lv2Uri = argv[++i];
        else if (arg == "--out")
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[++i]);
        else
            return false;
    }
    return options.hasVariant && options.product.isNotEmpty() && options.manufacturerCode.length() == 4
           && options.pluginCode.length() == 4 && options.lv2Uri.isNotEmpty() && options.out != juce::File();
}

bool writeFile(const juce::File& file, const void* data, size_t size)
{
    if (file.getParentDirectory().createDirectory().failed() || !file.replaceWithData(data, size))
    {
        std::cerr << "telleran-presets: cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}

bool writeText(const juce::File& file, const juce::String& text)
{
    return writeFile(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Options options;
    if (!parse(argc, argv, options))
    {
        std::cerr << usage;
        return 2;
    }

    const auto* product = presetsOfVariant(options.variant);
    if (product == nullptr)
    {
        std::cerr << "telleran-presets: no product has variant " << options.variant << "\n";
        return 2;
    }

    // A preset renamed or removed from the table must not linger among the files.
    const auto vst3Folder = options.out.getChildFile("vst3").getChildFile(options.product);
    for (const auto& stale : vst3Folder.findChildFiles(juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    const auto classId = vst_preset::componentClassId(options.manufacturerCode.toRawUTF8(),
                                                      options.pluginCode.toRawUTF8());
    juce::Array<lv2_preset::Preset> lv2Presets;
    for (int i = 0; i < product->count; ++i)
    {
        const auto& preset = product->presets[i];
        juce::MemoryBlock state;
        juce::String error;
        if (!factoryPresetState(options.variant, preset, state, error))
        {
            std::cerr << "telleran-presets: " << error << "\n";
            return 1;
        }

        const auto file = vst_preset::write(classId, state, {preset.name, options.product, "Fx"});
        if (!writeFile(vst3Folder.getChildFile(juce::String(preset.name) + ".vstpreset"), file.getData(),
                       file.getSize()))
            return 1;
        lv2Presets.add({preset.name, preset.description, state});
    }

    const auto lv2Folder = options.out.getChildFile("lv2").getChildFile(options.product);
    if (!writeText(lv2Folder.getChildFile(lv2_preset::presetsFileName),
                   lv2_preset::presetsFile(options.lv2Uri, lv2Presets))
        || !writeText(lv2Folder.getChildFile("manifest-presets.ttl"),
                      lv2_preset::manifestEntries(options.lv2Uri, lv2Presets)))
        return 1;
    return 0;
}
