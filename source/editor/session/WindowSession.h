#pragma once

#include "EditHistory.h"
#include "Settings.h"
#include "presets/UserPresetFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

struct FactoryPreset;

// What the window keeps for as long as its instance lives, across windows closed and opened
// again: the moves to undo and redo, the two settings compared (A/B), the preset loaded last.
// Never saved with the instance's state. Everything here runs on the message thread.
class WindowSession final : private juce::AudioProcessorParameter::Listener
{
public:
    // `stateType`: the product's saved state's root tag.
    WindowSession(juce::AudioProcessor& processor, const juce::Identifier& stateType, int variant);
    ~WindowSession() override;

    // Factory presets: the product's table, in its order.
    int factoryPresetCount() const;
    const FactoryPreset& factoryPreset(int index) const;
    void loadFactoryPreset(int index);

    // User presets: the product's folder as it is now (another, for tests).
    juce::File userFolder() const { return folder; }
    void setUserFolder(const juce::File& other) { folder = other; }
    std::vector<user_presets::Entry> userPresets() const;
    juce::Result loadUserPreset(const juce::File& file);
    // Saves the setting as `name` (checked first) in the folder; a file of that name is replaced.
    juce::Result saveUserPreset(const juce::String& name);
    juce::File userPresetFile(const juce::String& name) const;

    // The preset loaded or saved last, and whether the setting has moved since.
    juce::String currentPreset() const { return lastPreset ? lastPreset->name : juce::String(); }
    bool presetChanged() const { return lastPreset && settings::capture(processor) != lastPreset->settings; }

    const EditHistory& history() const { return edits; }
    void undo();
    void redo();

    // Compare: switches to the other setting (the first switch copies this one into B).
    int slotInUse() const { return slot; }
    void compare();
    void copyAToB();
    void copyBToA();

    // The setting as text (the product's saved state), and back; a paste passes the checks a
    // preset file does.
    juce::String settingsText() const;
    juce::Result pasteSettings(const juce::String& text);

    void resetToDefault();

    // What a preset file's bytes would load as, or why they cannot.
    Expected<Settings> settingsInPresetFile(const juce::MemoryBlock& bytes) const;

private:
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int index, bool starting) override;

    // Moves the setting to `target` as one named step of the history, and to the compared slot
    // `slotAfter` if given.
    void move(const juce::String& name, const Settings& target, std::optional<int> slotAfter = std::nullopt);
    void set(const Settings& target);
    void copySlot(int from, int to, const juce::String& name);
    juce::String nameOfMove(int index, const Settings& after) const;
    int controlOf(int index) const;

    juce::AudioProcessor& processor;
    const juce::Identifier stateType;
    const int variant;
    const juce::String classId;
    juce::File folder;
    EditHistory edits;

    // A move from the window in progress: the setting when its first gesture began.
    int openGestures = 0;
    Settings beforeGesture;
    int gestureParameter = -1;
    bool applying = false; // our own changes, recorded as a whole rather than per gesture

    struct Preset
    {
        juce::String name;
        Settings settings;
    };
    std::optional<Preset> lastPreset;

    std::array<std::optional<Settings>, 2> slots;
    int slot = 0;
};
