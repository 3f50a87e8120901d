/*
 * Defines the parameters a product variant offers and the names it goes by. A single-section
 * product gets one amount and one switch; the full chain gets its slots, the section switches and
 * then the limiter. The processor's constructor passes the layout and the state type to its
 * parameter tree, then looks the parameters up by the same ids.
 */
#include "ParameterLayout.h"
#include "Products.h"

#include "SectionTable.h"

namespace
{
constexpr int parameterVersionHint = 1;

std::unique_ptr<juce::AudioParameterFloat> makeFloat(const char* id, const juce::String& name, float minimum,
                                                     float maximum, float step, float skew,
                                                     float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID{id, parameterVersionHint}, name,
        juce::NormalisableRange<float>{minimum, maximum, step, skew}, defaultValue);
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch(const char* id, const juce::String& name,
                                                     bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool>(juce::ParameterID{id, parameterVersionHint}, name,
                                                      defaultValue);
}

std::unique_ptr<juce::AudioParameterFloat> makeAmount(const SectionInfo& row)
{
    return makeFloat(row.amountId, row.displayName, 0.0f, 1.0f, 0.001f, 1.0f, 0.0f);
}

// Sections start switched on but with an amount of 0, so raising the amount is enough to bring one
// in.
std::unique_ptr<juce::AudioParameterBool> makeSectionSwitch(const SectionInfo& row)
{
    return makeSwitch(row.enableId, juce::String(row.displayName) + switchNameSuffix, true);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(int variant)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Negative variants take the other branch, so the variant can index the table directly here.
    if (!isFullChain(variant))
    {
        const auto& row = sectionTable[variant];
        layout.add(makeAmount(row), makeSectionSwitch(row));
        return layout;
    }

    for (int slot = 0; slot < numChainSlots; ++slot)
    {
        // The two gain slots run from -24 to 24 dB; the others are amounts from 0 to 1. All start
        // at 0.
        const bool isGain = slot == inputGainSlot || slot == outputGainSlot;
        layout.add(makeFloat(slotParameterIds[slot], slotDisplayNames[slot], isGain ? -24.0f : 0.0f,
                             isGain ? 24.0f : 1.0f, 0.001f, 1.0f, 0.0f));
    }

    // Switches in chain order (Body, Density, Tape, Sheen, Attack), not in table order.
    for (int slot = 1; slot <= numSections; ++slot)
        layout.add(makeSectionSwitch(sectionTable[sectionOfSlot(slot)]));

    // The release's skew below 1 gives low values more of the control's travel: its midpoint is
    // about 139, not 500.
    layout.add(makeSwitch(limiterEnabledId, "Limiter Enabled", false),
               makeFloat(limiterThresholdId, "Limiter Threshold", -30.0f, 0.0f, 0.01f, 1.0f, -2.0f),
               makeFloat(limiterReleaseId, "Limiter Release", 1.0f, 1000.0f, 1.0f, 0.35f, 100.0f));
    return layout;
}

// Loading refuses a state whose root tag differs from this type, so changing a string here makes
// states saved earlier be ignored.
juce::Identifier stateTypeFor(int variant)
{
    if (isFullChain(variant))
        return "PyrelleFinish";
    return juce::String("Kq") + sectionTable[variant].displayName;
}

juce::String productNameFor(int variant)
{
    return productRowFor(variant).name;
}
