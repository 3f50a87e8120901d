// Writes a product's factory presets as the files hosts read on their own: one .vstpreset per
// preset, and the LV2 bundle's preset descriptions with the lines its manifest lists them by.
#include "Lv2PresetTurtle.h"
#include "PresetState.h"
#include "presets/FileReplacement.h"
#include "presets/VstPresetFile.h"
#include "cli/CommandLine.h"

#include <juce_events/juce_events.h>

namespace
{
// The codes are two words after one option, which is why parse() reads them as a list.
constexpr const char* usage =
    R"(usage: telleran-presets --variant V --product NAME --codes MANUFACTURER PLUGIN --lv2-uri URI --out DIR

Writes DIR/vst3/NAME/<preset>.vstpreset for each of the product's factory presets, and
DIR/lv2/NAME/factory-presets.ttl with DIR/lv2/NAME/manifest-presets.ttl, the entries the LV2
bundle's manifest.ttl gains.
)";

const cli::Tool presetsTool{"telleran-presets", usage};

struct Options
{
    int variant = 0;
    // Tells a given --variant 0 from the default 0.
    bool hasVariant = false;
    juce::String product, manufacturerCode, pluginCode, lv2Uri;
    juce::File out;
};

Expected<Options> parse(const juce::StringArray& arguments)
{
    Options options;
    // Gathers however many words follow --codes; their number is checked after parsing.
    juce::StringArray codes;
    const auto parsed = cli::parse(
        arguments,
        {cli::value("--variant",
                    [&](const juce::String& v) { options.variant = v.getIntValue(), options.hasVariant = true; }),
         cli::value("--product", [&](const juce::String& v) { options.product = v; }),
         cli::list("--codes", [&](const juce::String& v) { codes.add(v); }),
         cli::value("--lv2-uri", [&](const juce::String& v) { options.lv2Uri = v; }),
         cli::value("--out",
                    [&](const juce::String& v) { options.out = juce::File::getCurrentWorkingDirectory().getChildFile(v); })});
    if (parsed.failed())
        return parsed;

    // The sizes are tested first, so both elements exist when their lengths are read.
    if (codes.size() != 2 || codes[0].length() != 4 || codes[1].length() != 4)
        return juce::Result::fail("--codes takes the four-character manufacturer and plug-in codes");
    options.manufacturerCode = codes[0];
    options.pluginCode = codes[1];
    if (!options.hasVariant || options.product.isEmpty() || options.lv2Uri.isEmpty() || options.out == juce::File())
        return juce::Result::fail("--variant, --product, --codes, --lv2-uri and --out are all required");
    // main() looks the variant up again and uses the result without a null check, relying on this
    // one.
    if (presetsOfVariant(options.variant) == nullptr)
        return juce::Result::fail("no product has variant " + juce::String(options.variant));
    return options;
}

juce::Result writeText(const juce::File& file, const juce::String& text)
{
    // The byte count leaves out the terminating null, so the file ends with the text itself.
    return file_replacement::replace(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

int main(int argc, char** argv)
{
    // Lives for the whole of main(), because each preset's state comes from a real processor.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto arguments = cli::argumentsOf(argc, argv);
    if (cli::Tool::asksForHelp(arguments))
        return presetsTool.help();
    const auto parsed = parse(arguments);
    if (!parsed)
        return presetsTool.usageError(parsed.error());
    const auto& options = *parsed;
    // Comes before the first file is written.
    cli::reportFileSizeLimitAsFailedWrites();
    const auto* product = presetsOfVariant(options.variant);

    // A preset renamed or removed from the table must not linger among the files.
    const auto vst3Folder = options.out.getChildFile("vst3").getChildFile(options.product);
    // Only .vstpreset files directly in this product's folder are removed; subfolders and other
    // files stay.
    for (const auto& stale : vst3Folder.findChildFiles(juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    // Depends on the two codes alone, so all the product's presets carry the same class id.
    const auto classId = vst_preset::componentClassId(options.manufacturerCode.toRawUTF8(),
                                                      options.pluginCode.toRawUTF8());
    // Filled while the .vstpreset files are written, so both formats hold the very same state
    // bytes.
    juce::Array<lv2_preset::Preset> lv2Presets;
    for (int i = 0; i < product->count; ++i)
    {
        const auto& preset = product->presets[i];
        // The first preset that cannot be built ends the run. Files already written stay, and the
        // LV2 files are not touched, since they are written only after the whole loop.
        const auto state = factoryPresetState(options.variant, preset);
        if (!state)
            return presetsTool.fail(state.error());

        const auto file = vst_preset::write(classId, *state, {preset.name, options.product, "Fx"});
        // The preset's name becomes the file name as it stands, unlike the LV2 URI, which uses a
        // reduced form.
        const auto written =
            file_replacement::replace(vst3Folder.getChildFile(juce::String(preset.name) + ".vstpreset"), file);
        if (written.failed())
            return presetsTool.fail(written.getErrorMessage());
        lv2Presets.add({preset.name, preset.description, *state});
    }

    const auto lv2Folder = options.out.getChildFile("lv2").getChildFile(options.product);
    // Both files are written before the loop looks at either result, so a failure of the first
    // does not stop the second; the first failure in this order is the one reported.
    for (const auto& written :
         {writeText(lv2Folder.getChildFile(lv2_preset::presetsFileName), lv2_preset::presetsFile(options.lv2Uri, lv2Presets)),
          writeText(lv2Folder.getChildFile("manifest-presets.ttl"), lv2_preset::manifestEntries(options.lv2Uri, lv2Presets))})
        if (written.failed())
            return presetsTool.fail(written.getErrorMessage());
    return 0;
}
