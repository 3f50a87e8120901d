/*
 * Builds the Turtle text of two files that describe the same presets. Both start each entry with
 * header(), which takes the subject from presetUri(), so the manifest's entry and the full
 * description name the same preset; one then adds the state, the other a pointer to the full file.
 */
#include "Lv2PresetTurtle.h"

namespace lv2_preset
{
namespace
{
constexpr const char* prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

// Backslashes are doubled first; the other way round, those added before quotes would be doubled
// too.
juce::String quoted(const juce::String& text)
{
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

// Ends in a semicolon, so the caller must add at least one property and the closing full stop.
juce::String header(const juce::String& pluginUri, const Preset& preset)
{
    return "<" + presetUri(pluginUri, preset.name) + ">\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri
           + "> ;\n\trdfs:label " + quoted(preset.name) + " ;\n";
}
} // namespace

juce::String presetUri(const juce::String& pluginUri, const juce::String& presetName)
{
    juce::String slug;
    for (const auto c : presetName.toLowerCase())
        slug << (juce::CharacterFunctions::isLetterOrDigit(c) ? juce::String::charToString(c) : juce::String("-"));
    // "Warm & Wide" becomes "warm---wide", then "warm-wide".
    while (slug.contains("--"))
        slug = slug.replace("--", "-");
    // Drops hyphens left by outer punctuation: "(Loud)" gives "loud".
    return pluginUri + ":preset-" + slug.trimCharactersAtStart("-").trimCharactersAtEnd("-");
}

juce::String presetsFile(const juce::String& pluginUri, const juce::Array<Preset>& presets)
{
    // The framework's wrapper reads its state as its own base-64 text under "<URI>:StateString".
    juce::String text(prefixes);
    for (const auto& preset : presets)
        text << header(pluginUri, preset) << "\trdfs:comment " << quoted(preset.description) << " ;\n"
             << "\tstate:state [\n\t\t<" << pluginUri << ":StateString> "
             << quoted(preset.state.toBase64Encoding()) << "\n\t] .\n\n";
    return text;
}

juce::String manifestEntries(const juce::String& pluginUri, const juce::Array<Preset>& presets)
{
    juce::String text;
    for (const auto& preset : presets)
        text << header(pluginUri, preset) << "\trdfs:seeAlso <" << presetsFileName << "> .\n\n";
    return text;
}
} // namespace lv2_preset
