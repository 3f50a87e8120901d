/*
 * Builds the panel's fonts from a family name chosen once.
 */
#include "PanelFont.h"

juce::Font arialFont(float height, bool bold)
{
    // The installed typefaces are listed at the first call only; a font installed later goes
    // unnoticed until restart.
    static const juce::String family = [] {
        const auto installed = juce::Font::findAllTypefaceNames();
        for (const char* candidate : {"Arial", "Liberation Sans"})
            if (installed.contains(candidate))
                return juce::String(candidate);
        return juce::Font::getDefaultSansSerifFontName();
    }();
    return juce::Font(family, height, bold ? juce::Font::bold : juce::Font::plain);
}
