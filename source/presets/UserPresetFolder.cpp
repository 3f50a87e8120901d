/*
 * Locates a product's preset folder, lists its presets and vets names for new ones. The listing
 * reads each candidate file whole and keeps those that fail, with the reason in their entry.
 * Nothing here creates a folder or writes a file. The name check judges the trimmed text but
 * returns only a result, so a caller has to trim the name itself before using it.
 */
#include "UserPresetFolder.h"

namespace user_presets
{
juce::File folderFor(const juce::String& maker, const juce::String& product)
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("VST3 Presets")
        .getChildFile(maker)
        .getChildFile(product);
#else
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory)
        .getChildFile(".vst3/presets")
        .getChildFile(maker)
        .getChildFile(product);
#endif
}

std::vector<Entry> list(const juce::File& folder, const juce::StringArray& leaveOut,
                        const std::function<juce::String(const juce::MemoryBlock&)>& problemOf)
{
    std::vector<Entry> entries;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.vstpreset"))
    {
        const auto name = file.getFileNameWithoutExtension();
        // The comparison is case-sensitive: leaving out "Body" still lists "body".
        if (leaveOut.contains(name) || name.startsWithChar('.'))
            continue;
        juce::MemoryBlock bytes;
        const auto problem =
            file.loadFileAsData(bytes) ? problemOf(bytes) : juce::String("it cannot be read");
        entries.push_back({name, file, problem});
    }
    // Natural order compares runs of digits as numbers, so "Take 2" comes before "Take 10".
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name.compareNatural(b.name) < 0; });
    return entries;
}

juce::Result checkName(const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return juce::Result::fail("a preset needs a name");
    if (trimmed.containsOnly("."))
        return juce::Result::fail("a name of dots alone is not a file name");
    if (trimmed.containsAnyOf("/\\:*?\"<>|"))
        return juce::Result::fail("a name cannot hold any of / \\ : * ? \" < > |");
    for (const auto c : trimmed)
        if (c < 32)
            return juce::Result::fail("a name cannot hold control characters");
    if (trimmed.endsWithChar('.'))
        return juce::Result::fail("a name cannot end with a dot");
    // The limit counts bytes, not characters: 100 two-byte letters just fit.
    if (trimmed.getNumBytesAsUTF8() > 200)
        return juce::Result::fail("the name is too long");
    return juce::Result::ok();
}
} // namespace user_presets
