/*
 * Gets a preset's state by setting its values on a fresh processor and asking that processor to
 * save itself, so the format is always the product's own.
 */
#include "PresetState.h"

#include "processor/PyrelleFinish.h"

Expected<juce::MemoryBlock> factoryPresetState(int variant, const FactoryPreset& preset)
{
    PyrelleFinish processor(variant);
    const auto what = "preset \"" + juce::String(preset.name) + "\" sets '";

    for (const auto& value : preset.values)
    {
        // Entries without an id are empty places in the table.
        if (value.parameterId == nullptr)
            continue;
        auto* parameter = processor.getParameterTree().getParameter(value.parameterId);
        if (parameter == nullptr)
            return juce::Result::fail(what + value.parameterId + "', which " + processor.getName() + " does not have");

        const auto& range = parameter->getNormalisableRange();
        // Written as a negated test so that NaN, which fails both comparisons, is refused.
        if (!(value.value >= range.start && value.value <= range.end))
            return juce::Result::fail(what + value.parameterId + "' to " + juce::String(value.value) +
                                      ", outside its range");
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value.value));
    }

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    return state;
}
