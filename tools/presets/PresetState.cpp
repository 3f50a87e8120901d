#include "PresetState.h"

#include "processor/PyrelleFinish.h"

bool factoryPresetState(int variant, const FactoryPreset& preset, juce::MemoryBlock& state, juce::String& error)
{
    PyrelleFinish processor(variant);
    const auto what = "preset \"" + juce::String(preset.name) + "\" sets '";

    for (const auto& value : preset.values)
    {
        if (value.parameterId == nullptr)
            continue;
        auto* parameter = processor.getParameterTree().getParameter(value.parameterId);
        if (parameter == nullptr)
            return (error = what + value.parameterId + "', which " + processor.getName() + " does not have"), false;

        const auto& range = parameter->getNormalisableRange();
        if (!(value.value >= range.start && value.value <= range.end))
            return (error = what + value.parameterId + "' to " + juce::String(value.value) + ", outside its range"),
                   false;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value.value));
    }

    processor.getStateInformation(state);
    return true;
}
