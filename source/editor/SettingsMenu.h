#pragma once

#include "editor/session/WindowSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The panel's right-click menu: factory and user presets, undo and redo, A/B, the setting as text,
// reset. Drawn by the framework in the panel's palette; its actions go through the window's
// session, on the message thread.
class SettingsMenu
{
public:
    SettingsMenu(WindowSession& session, juce::Component& window);
    ~SettingsMenu();

    // The items as they stand now (the user folder is read each time).
    juce::PopupMenu build();
    void show();

    // Ctrl+Z undoes, Ctrl+Shift+Z redoes (Cmd on a Mac); any other key is left to the window.
    bool keyPressed(const juce::KeyPress& key);

    // What a user sees as a message: an alert over the window (tests read it instead).
    std::function<void(const juce::String& title, const juce::String& message)> tell;
    // How the menu is put on screen: at the mouse, asynchronously (tests look at it instead).
    std::function<void(juce::PopupMenu)> present;

private:
    void askForName(const juce::String& suggestion);
    void save(const juce::String& name, bool replace);
    void paste();

    class Look;
    class PresetItem;
    WindowSession& session;
    juce::Component& window;
    std::unique_ptr<Look> look;
    std::unique_ptr<juce::AlertWindow> nameDialog;
    juce::WeakReference<SettingsMenu>::Master masterReference;
    friend class juce::WeakReference<SettingsMenu>;
};
