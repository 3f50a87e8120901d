/*
 * Builds the settings popup and carries out what is chosen in it, and handles the undo and redo
 * keys. show rebuilds the menu each time from the session, so ticks, names and enabled states are
 * those of that moment. The menu and its dialogs are asynchronous: their callbacks run after the
 * opening call has returned, and therefore hold a weak reference to this object and do nothing
 * once it is gone. Saving goes from askForName to save, which may call itself again after a
 * question about replacing. Failed loads, saves and pastes are reported through tell.
 */
#include "SettingsMenu.h"

#include "editor/PanelFont.h"
#include "processor/FactoryPresets.h"

namespace
{
// The panel's palette: dark leather, cream lettering, the copper of the faders' track.
constexpr juce::uint32 leather = 0xff241a12, cream = 0xfff9e6c6, copper = 0xff8e572a, brass = 0xffd8b88a,
                       faded = 0xff9c8a72;
constexpr float itemFontHeight = 15.0f, descriptionFontHeight = 12.5f;
} // namespace

class SettingsMenu::Look final : public juce::LookAndFeel_V4
{
public:
    Look()
    {
        setColour(juce::PopupMenu::backgroundColourId, juce::Colour(leather));
        setColour(juce::PopupMenu::textColourId, juce::Colour(cream));
        setColour(juce::PopupMenu::headerTextColourId, juce::Colour(brass));
        setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(copper));
        setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    }
    juce::Font getPopupMenuFont() override { return arialFont(itemFontHeight, false); }
};

// A factory preset as a menu item: its name, and beneath it what it does.
class SettingsMenu::PresetItem final : public juce::PopupMenu::CustomComponent
{
public:
    PresetItem(const juce::String& presetName, const juce::String& whatItDoes, bool isTicked)
        : name(presetName), description(whatItDoes), ticked(isTicked)
    {
    }

    void getIdealSize(int& width, int& height) override
    {
        // Both lines are measured in the fonts paint uses; a font changed in one place must change
        // in the other.
        const auto widest =
            std::max(arialFont(itemFontHeight, false).getStringWidthFloat(name),
                     arialFont(descriptionFontHeight, false).getStringWidthFloat(description));
        // The 48 pixels cover the 12 of side inset and the 18 of the tick column, with 18 to
        // spare. A text 300 wide gives 348; one of 600 is held at 560 and gets shortened when
        // drawn.
        width = juce::jlimit(180, 560, juce::roundToInt(widest) + 48);
        // Less 3 pixels above and below, this leaves 32: 17 for the name and 15 for the
        // description.
        height = 38;
    }

    void paint(juce::Graphics& g) override
    {
        // The framework draws neither highlight nor tick for a custom item, so both are painted
        // here.
        const auto highlighted = isItemHighlighted();
        if (highlighted)
            g.fillAll(juce::Colour(copper));
        auto area = getLocalBounds().reduced(6, 3);
        // Taken off whether or not there is a tick, so that all names start at the same x.
        auto mark = area.removeFromLeft(18);
        if (ticked)
        {
            g.setColour(juce::Colour(highlighted ? 0xffffffff : brass));
            g.fillEllipse(mark.withSizeKeepingCentre(7, 7).withY(area.getY() + 6).toFloat());
        }
        g.setColour(juce::Colour(highlighted ? 0xffffffff : cream));
        g.setFont(arialFont(itemFontHeight, false));
        g.drawText(name, area.removeFromTop(17), juce::Justification::centredLeft, true);
        g.setColour(juce::Colour(highlighted ? cream : faded));
        g.setFont(arialFont(descriptionFontHeight, false));
        // One line at a minimum scale of 1 means the text is never squeezed; what does not fit
        // ends in an ellipsis.
        g.drawFittedText(description, area, juce::Justification::centredLeft, 1, 1.0f);
    }

private:
    const juce::String name, description;
    const bool ticked;
};

SettingsMenu::SettingsMenu(WindowSession& windowSession, juce::Component& owner)
    : session(windowSession), window(owner), look(std::make_unique<Look>())
{
    tell = [this](const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, "OK",
                                               &window);
    };
    present = [](juce::PopupMenu menu)
    { menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition().withMinimumWidth(200)); };
}

SettingsMenu::~SettingsMenu()
{
    // Done first, while the members still exist, so a callback still waiting finds its reference
    // null.
    masterReference.clear();
}

juce::PopupMenu SettingsMenu::build()
{
    const juce::WeakReference<SettingsMenu> self(this);
    // Wraps an action for a menu item. The item may be chosen after this object has been
    // destroyed, so the wrapper checks the weak reference before it touches anything.
    const auto later = [self](std::function<void(SettingsMenu&)> action)
    {
        return [self, action]
        {
            if (self != nullptr)
                action(*self);
        };
    };
    // The preset loaded last: ticked while unchanged, "(changed)" once the setting has moved.
    const auto current = session.currentPreset();
    const auto changed = session.presetChanged();
    const auto shownName = [&](const juce::String& name)
    { return name == current && changed ? name + " (changed)" : name; };

    juce::PopupMenu menu;
    // The menu does not own its look, which is why this object holds it as a member.
    menu.setLookAndFeel(look.get());

    juce::PopupMenu factory;
    for (int i = 0; i < session.factoryPresetCount(); ++i)
    {
        const auto& preset = session.factoryPreset(i);
        juce::PopupMenu::Item item(preset.name);
        // The item's reference-counted pointer takes ownership of the new component. The item
        // itself keeps the plain name; the "(changed)" form is only what the component shows.
        item.customComponent =
            new PresetItem(shownName(preset.name), preset.description, current == preset.name && !changed);
        item.action = later([i](SettingsMenu& m) { m.session.loadFactoryPreset(i); });
        factory.addItem(std::move(item));
    }
    menu.addSubMenu("Factory presets", factory, session.factoryPresetCount() > 0);

    juce::PopupMenu user;
    const auto entries = session.userPresets();
    for (const auto& entry : entries)
    {
        // A file that cannot be used stays in the list, disabled and with its reason, so that it
        // does not seem to have vanished.
        if (entry.problem.isNotEmpty())
        {
            user.addItem(entry.name + " (unusable: " + entry.problem + ")", false, false, [] {});
            continue;
        }
        // The file is copied into the action because entries is gone by the time the item is
        // chosen.
        user.addItem(shownName(entry.name), true, entry.name == current && !changed,
                     later(
                         [file = entry.file](SettingsMenu& m)
                         {
                             if (const auto loaded = m.session.loadUserPreset(file); loaded.failed())
                                 m.tell("The preset was not loaded", loaded.getErrorMessage());
                         }));
    }
    if (entries.empty())
        user.addItem("No presets of your own yet", false, false, [] {});
    user.addSeparator();
    // The escaped bytes are an ellipsis in UTF-8, so the string has to be made with fromUTF8; the
    // plain constructor expects ASCII.
    user.addItem(juce::String::fromUTF8("Save as\xe2\x80\xa6"),
                 later([current](SettingsMenu& m) { m.askForName(current); }));
    menu.addSubMenu("User presets", user);

    menu.addSeparator();
    const auto& history = session.history();
    juce::PopupMenu::Item undo(history.canUndo() ? "Undo " + history.undoName() : juce::String("Undo"));
    undo.setEnabled(history.canUndo()).setAction(later([](SettingsMenu& m) { m.session.undo(); }));
    // This text is only displayed. The key itself is handled in keyPressed, and the two must be
    // kept in agreement.
    undo.shortcutKeyDescription =
        juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0).getTextDescriptionWithIcons();
    menu.addItem(std::move(undo));
    juce::PopupMenu::Item redo(history.canRedo() ? "Redo " + history.redoName() : juce::String("Redo"));
    redo.setEnabled(history.canRedo()).setAction(later([](SettingsMenu& m) { m.session.redo(); }));
    redo.shortcutKeyDescription =
        juce::KeyPress('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)
            .getTextDescriptionWithIcons();
    menu.addItem(std::move(redo));

    menu.addSeparator();
    juce::PopupMenu::Item compare("Compare: A / B");
    compare.setAction(later([](SettingsMenu& m) { m.session.compare(); }));
    // The shortcut column is used here to show the slot in use, not a key; slot 0 is A.
    compare.shortcutKeyDescription = session.slotInUse() == 0 ? "A in use" : "B in use";
    menu.addItem(std::move(compare));
    menu.addItem("Copy A to B", later([](SettingsMenu& m) { m.session.copyAToB(); }));
    menu.addItem("Copy B to A", later([](SettingsMenu& m) { m.session.copyBToA(); }));

    menu.addSeparator();
    // The settings are read when the item is chosen, not when the menu is built.
    menu.addItem(
        "Copy settings",
        later([](SettingsMenu& m) { juce::SystemClipboard::copyTextToClipboard(m.session.settingsText()); }));
    menu.addItem("Paste settings", later([](SettingsMenu& m) { m.paste(); }));
    menu.addItem("Reset to default", later([](SettingsMenu& m) { m.session.resetToDefault(); }));
    return menu;
}

void SettingsMenu::show()
{
    present(build());
}

bool SettingsMenu::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // The command modifier is Cmd on macOS and Ctrl elsewhere. The key code may be either case of
    // the letter, so it is lowered before the comparison.
    if (!mods.isCommandDown() || mods.isAltDown() ||
        juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(key.getKeyCode())) != 'z')
        return false;
    if (mods.isShiftDown())
        session.redo();
    else
        session.undo();
    // The key counts as handled even if there was nothing to undo or redo, so it is not passed on
    // to another component.
    return true;
}

void SettingsMenu::askForName(const juce::String& suggestion)
{
    // Held as a member because the dialog outlives this call; assigning a new one destroys any
    // that is still there.
    nameDialog = std::make_unique<juce::AlertWindow>(
        "Save preset", "A name for this setting of " + session.userFolder().getFileName() + ":",
        juce::MessageBoxIconType::NoIcon, &window);
    nameDialog->addTextEditor("name", suggestion);
    nameDialog->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    nameDialog->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    const juce::WeakReference<SettingsMenu> self(this);
    // The last argument, false, stops the framework from deleting the dialog on dismissal.
    // nameDialog owns it, so true would delete it twice.
    nameDialog->enterModalState(true,
                                juce::ModalCallbackFunction::create(
                                    [self](int button)
                                    {
                                        if (self == nullptr || self->nameDialog == nullptr)
                                            return;
                                        // The text is copied out before the reset destroys the
                                        // editor holding it. The dialog goes before save runs, so
                                        // a question or message from there does not open on top of
                                        // it.
                                        const auto name = self->nameDialog->getTextEditorContents("name");
                                        self->nameDialog.reset();
                                        if (button == 1)
                                            self->save(name, false);
                                    }),
                                false);
}

void SettingsMenu::save(const juce::String& name, bool replace)
{
    if (const auto checked = user_presets::checkName(name); checked.failed())
        return tell("The preset was not saved",
                    "\"" + name + "\" cannot be a preset's name: " + checked.getErrorMessage() + ".");
    // The name dialog calls with replace false. The confirmation below calls again with true,
    // which skips this question and so ends the recursion; the name is checked on both passes.
    if (!replace && session.userPresetFile(name).existsAsFile())
    {
        const juce::WeakReference<SettingsMenu> self(this);
        juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, "Replace the preset?",
                                           "There is a preset called \"" + name.trim() +
                                               "\" already. Replace it?",
                                           "Replace", "Cancel", &window,
                                           juce::ModalCallbackFunction::create(
                                               [self, name](int button)
                                               {
                                                   // Only the "Replace" button returns 1. Cancelling
                                                   // leaves the existing preset alone and does not
                                                   // bring the name dialog back.
                                                   if (self != nullptr && button == 1)
                                                       self->save(name, true);
                                               }));
        return;
    }
    if (const auto saved = session.saveUserPreset(name); saved.failed())
        tell("The preset was not saved", saved.getErrorMessage());
}

void SettingsMenu::paste()
{
    if (const auto pasted = session.pasteSettings(juce::SystemClipboard::getTextFromClipboard());
        pasted.failed())
        tell("Nothing was pasted", pasted.getErrorMessage());
}
