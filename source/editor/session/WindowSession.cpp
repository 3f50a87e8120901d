/*
 * Funnels every change of the whole setting, from presets, pastes, comparing or a reset, through
 * move, which applies it and records one step in the history. Changes made by hand arrive instead
 * as parameter gestures, and parameterGestureChanged gathers them into a step. The `applying` flag
 * keeps the two paths apart, since applying a setting sends gestures too. Undo and redo go
 * straight to set, so they add no steps of their own.
 */
#include "WindowSession.h"

#include "presets/FileReplacement.h"
#include "presets/VstPresetFile.h"
#include "processor/FactoryPresets.h"
#include "processor/Products.h"

namespace
{
const juce::AudioProcessorParameterWithID* withId(const juce::AudioProcessorParameter* parameter)
{
    // Gives null for a null parameter and for one without an id; the callers test for it.
    return dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter);
}

// The parameters a move names by what it did rather than by the parameter's own name.
struct MoveName
{
    const char* parameterId;
    const char* name;
};
constexpr MoveName moveNames[] = {
    {"in", "Input gain"},
    {"out", "Output gain"},
    {limiterThresholdId, "Limiter threshold"},
    {limiterReleaseId, "Limiter release"},
};
} // namespace

WindowSession::WindowSession(juce::AudioProcessor& p, const juce::Identifier& type, int productVariant)
    : processor(p), stateType(type), variant(productVariant),
      classId(vst_preset::componentClassId(manufacturerCode, productRowFor(productVariant).pluginCode)),
      folder(user_presets::folderFor(companyName, p.getName()))
{
    // The processor holds a bare pointer to this listener, so it must outlive the session and the
    // destructor must take the listener off every parameter again.
    for (auto* parameter : processor.getParameters())
        parameter->addListener(this);
}

WindowSession::~WindowSession()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener(this);
}

int WindowSession::factoryPresetCount() const
{
    const auto* presets = presetsOfVariant(variant);
    return presets != nullptr ? presets->count : 0;
}

const FactoryPreset& WindowSession::factoryPreset(int index) const
{
    // There is no check here: the index must be from 0 to factoryPresetCount() - 1, which also
    // rules out a variant without a table.
    return presetsOfVariant(variant)->presets[index];
}

void WindowSession::loadFactoryPreset(int index)
{
    const auto& preset = factoryPreset(index);
    // Parameters the preset does not list go to their defaults rather than staying where they are.
    auto target = settings::defaults(processor);
    const auto& parameters = processor.getParameters();
    // Entries with a null id are skipped, and an id that matches no parameter has no effect.
    for (const auto& value : preset.values)
        for (int i = 0; value.parameterId != nullptr && i < parameters.size(); ++i)
            if (const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*>(parameters[i]);
                parameter != nullptr && parameter->getParameterID() == value.parameterId)
                target[static_cast<size_t>(i)] = parameter->convertTo0to1(value.value);
    move("Preset " + juce::String(preset.name), target);
    // Captured after the move rather than copied from `target`: presetChanged compares exactly,
    // and a parameter may report a slightly different value from the one it was given.
    lastPreset = Preset{preset.name, settings::capture(processor)};
}

std::vector<user_presets::Entry> WindowSession::userPresets() const
{
    juce::StringArray factoryNames;
    for (int i = 0; i < factoryPresetCount(); ++i)
        factoryNames.add(factoryPreset(i).name);
    return user_presets::list(folder, factoryNames,
                              [this](const juce::MemoryBlock& bytes)
                              {
                                  // Each file is tried with the same checks that loading makes; an
                                  // empty string means it would load, anything else is the reason
                                  // it would not.
                                  const auto loaded = settingsInPresetFile(bytes);
                                  return loaded ? juce::String() : loaded.error();
                              });
}

Expected<Settings> WindowSession::settingsInPresetFile(const juce::MemoryBlock& bytes) const
{
    const auto contents = vst_preset::read(bytes);
    if (!contents)
        return contents.result();
    // Compared before the state is read, so a file of another plug-in gets this reason rather than
    // one about its state.
    if (contents->classId != classId)
        return juce::Result::fail("it belongs to another plug-in");
    return settings::fromStateBlock(processor, stateType, contents->componentState);
}

juce::Result WindowSession::loadUserPreset(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return juce::Result::fail(file.getFullPathName() + " cannot be read");
    // Everything that can fail comes before move, so a refused file leaves the setting, the
    // history and the current preset as they were.
    const auto loaded = settingsInPresetFile(bytes);
    if (!loaded)
        return juce::Result::fail(file.getFileNameWithoutExtension() +
                                  " cannot be loaded: " + loaded.error());
    const auto name = file.getFileNameWithoutExtension();
    move("Preset " + name, *loaded);
    lastPreset = Preset{name, settings::capture(processor)};
    return juce::Result::ok();
}

juce::File WindowSession::userPresetFile(const juce::String& name) const
{
    return folder.getChildFile(name.trim() + ".vstpreset");
}

juce::Result WindowSession::saveUserPreset(const juce::String& name)
{
    // The name becomes part of a path in userPresetFile, so it is checked before any file is
    // touched.
    if (const auto checked = user_presets::checkName(name); checked.failed())
        return checked;
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto bytes = vst_preset::write(classId, state, {name.trim(), processor.getName(), "Fx"});
    if (const auto saved = file_replacement::replace(userPresetFile(name), bytes); saved.failed())
        return saved;
    // Reached only once the file is in place; a failed save leaves the earlier preset as the
    // current one.
    lastPreset = Preset{name.trim(), settings::capture(processor)};
    return juce::Result::ok();
}

void WindowSession::undo()
{
    if (const auto* step = edits.undo())
    {
        set(step->before);
        // The slot goes back with the setting; otherwise undoing a compare would restore A's
        // values while B still counted as in use.
        slot = step->slotBefore;
    }
}

void WindowSession::redo()
{
    if (const auto* step = edits.redo())
    {
        set(step->after);
        slot = step->slotAfter;
    }
}

void WindowSession::compare()
{
    // A slot's stored copy is not updated while its setting is being edited, so the live values
    // must be stored before leaving it. On the first switch from A, slot 0 takes the current
    // values, the empty slot 1 gets a copy of them, and the move to slot 1 is recorded although no
    // parameter changes.
    slots[static_cast<size_t>(slot)] = settings::capture(processor);
    const int other = 1 - slot;
    if (!slots[static_cast<size_t>(other)])
        slots[static_cast<size_t>(other)] = slots[static_cast<size_t>(slot)];
    move(other == 0 ? "Compare A" : "Compare B", *slots[static_cast<size_t>(other)], other);
}

void WindowSession::copyAToB()
{
    copySlot(0, 1, "Copy A to B");
}

void WindowSession::copyBToA()
{
    copySlot(1, 0, "Copy B to A");
}

void WindowSession::copySlot(int from, int to, const juce::String& name)
{
    // Refreshes the slot in use first, as its stored copy may be old. With A in use, copying A to
    // B only fills slot 1: no parameter moves and no step is recorded. With B in use, the same
    // copy also moves the parameters to A's values. Copying from a slot not yet filled changes
    // nothing more.
    slots[static_cast<size_t>(slot)] = settings::capture(processor);
    if (!slots[static_cast<size_t>(from)])
        return;
    slots[static_cast<size_t>(to)] = slots[static_cast<size_t>(from)];
    if (slot == to) // the setting in use is the one replaced
        move(name, *slots[static_cast<size_t>(to)], to);
}

juce::String WindowSession::settingsText() const
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    return xml != nullptr ? xml->toString() : juce::String();
}

juce::Result WindowSession::pasteSettings(const juce::String& text)
{
    const auto pasted = settings::fromStateText(processor, stateType, text);
    // The reason is worded to follow a preset's name, so here it is made a sentence: "its state is
    // damaged" would become "Its state is damaged."
    if (!pasted)
        return juce::Result::fail(pasted.error().substring(0, 1).toUpperCase() + pasted.error().substring(1) +
                                  ".");
    move("Paste settings", *pasted);
    return juce::Result::ok();
}

void WindowSession::resetToDefault()
{
    move("Reset to default", settings::defaults(processor));
}

void WindowSession::parameterGestureChanged(int index, bool starting)
{
    // Only the window's moves: a host that sends gestures from elsewhere is not the user here.
    if (applying || !juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (starting)
    {
        // Gestures may overlap, as when one drag moves two parameters: the count goes 1, 2, 1, 0,
        // the setting is captured at the first start, and a single step is recorded at the last
        // end.
        if (openGestures++ == 0)
        {
            beforeGesture = settings::capture(processor);
            gestureParameter = index;
        }
        return;
    }
    // The zero test comes first so that an end whose start was not counted, for example one that
    // came from another thread, cannot push the count below zero.
    if (openGestures == 0 || --openGestures > 0)
        return;
    EditHistory::Step step;
    step.before = std::move(beforeGesture);
    step.after = settings::capture(processor);
    // Taken from the gesture that opened the move, whereas `index` is the parameter whose gesture
    // closed it.
    step.control = controlOf(gestureParameter);
    step.endMs = juce::Time::getMillisecondCounterHiRes();
    step.slotBefore = step.slotAfter = slot;
    edits.record(std::move(step), juce::MouseEvent::getDoubleClickTimeout(),
                 [this, index](const Settings& before, const Settings& after)
                 {
                     // Runs after any joining, so it compares the whole joined step. If exactly
                     // one parameter differs, it gives the name; otherwise the parameter whose
                     // gesture ended last does.
                     int changed = -1, count = 0;
                     for (size_t i = 0; i < before.size(); ++i)
                         if (before[i] != after[i])
                             changed = static_cast<int>(i), ++count;
                     return nameOfMove(count == 1 ? changed : index, after);
                 });
}

void WindowSession::move(const juce::String& name, const Settings& target, std::optional<int> slotAfter)
{
    EditHistory::Step step;
    step.before = settings::capture(processor);
    step.slotBefore = slot;
    set(target);
    if (slotAfter)
        slot = *slotAfter;
    // Read back from the processor, so that the step holds what the parameters really took. A
    // later undo or redo then compares and restores true values.
    step.after = settings::capture(processor);
    step.slotAfter = slot;
    step.endMs = juce::Time::getMillisecondCounterHiRes();
    // A switch of slots is a step even where both hold the same setting.
    if (step.before == step.after && step.slotBefore == step.slotAfter)
        return;
    // The control stays `none`, so this step never joins another. Holding `name` by reference is
    // fine because record calls the function before it returns.
    edits.record(std::move(step), 0.0, [&name](const Settings&, const Settings&) { return name; });
}

void WindowSession::set(const Settings& target)
{
    // Set for the length of apply, whose gestures come back to parameterGestureChanged and are
    // ignored there; the earlier value returns on leaving the scope.
    const juce::ScopedValueSetter<bool> ours(applying, true);
    settings::apply(processor, target);
}

juce::String WindowSession::nameOfMove(int index, const Settings& after) const
{
    const auto& parameters = processor.getParameters();
    if (index < 0 || index >= parameters.size())
        return "change";
    const auto* parameter = withId(parameters[index]);
    // A parameter without an id gets an empty one and normally falls through to its own name at
    // the end.
    const auto id = parameter != nullptr ? parameter->paramID : juce::String();
    for (const auto& section : sectionTable)
    {
        if (id == section.amountId)
            return juce::String(section.displayName) + " amount";
        // Switches are normalised values too, so 0.5 and above reads as on. `after` is indexed
        // like the parameters and must be as long.
        if (id == section.enableId)
            return juce::String(section.displayName) +
                   (after[static_cast<size_t>(index)] >= 0.5f ? " on" : " off");
    }
    if (id == limiterEnabledId)
        return after[static_cast<size_t>(index)] >= 0.5f ? "Limiter on" : "Limiter off";
    for (const auto& move : moveNames)
        if (id == move.parameterId)
            return move.name;
    return parameters[index]->getName(64);
}

int WindowSession::controlOf(int index) const
{
    const auto* parameter = withId(processor.getParameters()[index]);
    for (int row = 0; parameter != nullptr && row < numSections; ++row)
        if (parameter->paramID == sectionTable[row].amountId ||
            parameter->paramID == sectionTable[row].enableId)
            return row;
    // Starting above the rows keeps the numbers apart: with 5 sections the rows use 0 to 4, and
    // parameter 7 becomes 12.
    return numSections + index; // every other parameter is a control of its own
}
