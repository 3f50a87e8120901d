/*
 * Writes figures as one tagged line and reads them back; format() quotes values that contain
 * spaces and parse() unquotes them, so the two must change together.
 */
#include "WindowCostLine.h"

namespace window_cost_line
{
juce::String format(const juce::StringPairArray& figures)
{
    juce::String line(tag);
    for (const auto& key : figures.getAllKeys())
    {
        const auto value = figures[key];
        line << " " << key << "=" << (value.containsChar(' ') ? value.quoted() : value);
    }
    return line;
}

juce::StringPairArray parse(const juce::String& output)
{
    juce::StringPairArray figures;
    for (const auto& line : juce::StringArray::fromLines(output))
    {
        // The space after the tag rejects a line whose first word merely begins with it.
        if (!line.startsWith(juce::String(tag) + " "))
            continue;
        // Splitting on spaces outside quotes keeps quoted values whole.
        for (const auto& token : juce::StringArray::fromTokens(line.fromFirstOccurrenceOf(" ", false, false), " ", "\""))
            if (token.containsChar('='))
                figures.set(token.upToFirstOccurrenceOf("=", false, false),
                            token.fromFirstOccurrenceOf("=", false, false).unquoted());
        // Later tagged lines are ignored.
        break;
    }
    return figures;
}
} // namespace window_cost_line
