// The window's menu and what it does: presets from the table and the folder, undo and redo of the
// window's moves, A/B, the setting as text; through the editor, on a real processor.
#include "editor/SettingsMenu.h"
#include "../support/ScratchFolder.h"
#include "EditorFixture.h"
#include "editor/session/WindowSession.h"
#include "presets/VstPresetFile.h"
#include "processor/FactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
using Mods = juce::ModifierKeys;

// A press at `from` with `mods`, moved to `to` and released, as the window hears it (the control
// first, then the window as its listener). Each press a millisecond after the last, as a hand
// makes them.
void press(ZephaneEditor& window, juce::Component& c, juce::Point<float> from, juce::Point<float> to,
           Mods mods, int clicks = 1)
{
    // Shared by all tests in the process. It grows with each press and is added to the clock, so
    // two presses within the same millisecond still carry different times, the later one later.
    static juce::int64 presses = 0;
    const auto now = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds(++presses);
    const auto down = syntheticMouseEvent(c, from, from, mods, clicks, now);
    c.mouseDown(down);
    window.mouseDown(down);
    // A press without movement sends no drag, so it stays a plain click. The drag and the release
    // go to the control alone; the window is told of the press.
    if (to != from)
        c.mouseDrag(syntheticMouseEvent(c, to, from, mods, clicks, now));
    c.mouseUp(
        syntheticMouseEvent(c, to, from, mods, clicks, now)); // a release carries the button it releases
}

// Gives each test a full-chain window on a real processor, with a preset folder of its own. Tests
// act through the session, the parameters or synthetic presses and then compare whole settings or
// the menu's lines.
struct SettingsMenuTest : testing::Test
{
    EditorUnderTest t{fullChainVariant};
    ScratchFolder scratch;
    // Read from the scratch folder, so it has to be declared after it.
    const juce::File folder = scratch.folder;

    void SetUp() override
    {
        // Set before the first tick and before anything is saved, so the tests work on the scratch
        // folder and not on the presets of whoever runs them.
        session().setUserFolder(folder);
        t.tick();
    }

    // The cast is unchecked and relies on the processor's session being a WindowSession. The
    // reference outlives the temporary pointer, so it is good only as long as the processor holds
    // the session; calling this anew each time also works across reopen().
    WindowSession& session()
    {
        return *std::static_pointer_cast<WindowSession>(t.processor->getWindowSession());
    }
    // A complete snapshot by value, so it can be kept and compared after later moves.
    Settings now() { return settings::capture(*t.processor); }
    juce::RangedAudioParameter& parameter(const char* id) { return t.parameter(id); }

    // The menu's items as text, submenus' items after their title and a tab.
    juce::StringArray items()
    {
        juce::StringArray lines;
        // The menu is built anew for each call, so the lines show the state at that moment.
        addItems(t.editor->getSettingsMenu().build(), 0, lines);
        return lines;
    }
    static void addItems(const juce::PopupMenu& menu, int depth, juce::StringArray& lines)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            // One tab per level, then the marks, ticked before disabled. A preset inside a submenu
            // therefore reads as a tab, its name and perhaps a mark, and the tests below spell
            // their lines in just that form.
            auto line = juce::String::repeatedString("\t", depth) + item.text;
            if (item.isTicked)
                line << " [ticked]";
            if (!item.isEnabled)
                line << " [disabled]";
            lines.add(line);
            if (item.subMenu != nullptr)
                addItems(*item.subMenu, depth + 1, lines);
        }
    }
};
} // namespace

TEST_F(SettingsMenuTest, ListsTheProductsPresetsAndTheFolders)
{
    // A preset of the user's, a damaged one, another product's, and a factory preset a host install
    // put in the same folder.
    ASSERT_TRUE(session().saveUserPreset("Late Night").wasOk());
    // These 19 characters begin with the right four letters but are shorter than a preset file's
    // header, so the file is refused for its length.
    folder.getChildFile("Broken.vstpreset").replaceWithText("VST3 but not really");
    // A well-formed file with another plug-in's class id, so that it gets through the container's
    // checks and is refused for its owner alone.
    const auto foreign =
        vst_preset::write(vst_preset::componentClassId("Vqtn", "Kqtp"), juce::MemoryBlock("x", 1), {});
    folder.getChildFile("Tape's.vstpreset").replaceWithData(foreign.getData(), foreign.getSize());
    // Saved under a factory preset's own name, to stand in for the file an installation would
    // leave there.
    ASSERT_TRUE(session().saveUserPreset(factory_presets::fullChain[0].name).wasOk());

    const auto lines = items();
    const auto* presets = presetsOfVariant(fullChainVariant);
    // On a list of lines contains() compares whole lines, so a factory preset that came out ticked
    // or disabled would fail here.
    for (int i = 0; i < presets->count; ++i)
        EXPECT_TRUE(lines.contains(juce::String("\t") + presets->presets[i].name))
            << presets->presets[i].name;
    // The escaped bytes are the UTF-8 form of an ellipsis, hence fromUTF8 below. Undo is expected
    // to be disabled although two presets were saved: saving is not a step in the history.
    for (const auto* expected : {"User presets", "\tLate Night", "\tSave as\xe2\x80\xa6", "Undo [disabled]",
                                 "Redo [disabled]", "Compare: A / B", "Copy A to B", "Copy B to A",
                                 "Copy settings", "Paste settings", "Reset to default"})
        EXPECT_TRUE(lines.contains(juce::String::fromUTF8(expected))) << expected << "\n"
                                                                      << lines.joinIntoString("\n");
    // Here the lines are joined first, which turns the check into a search for part of the text.
    EXPECT_TRUE(lines.joinIntoString("\n").contains(
        "\tBroken (unusable: the file is cut short (no complete header)) [disabled]"))
        << lines.joinIntoString("\n");
    EXPECT_TRUE(
        lines.joinIntoString("\n").contains("\tTape's (unusable: it belongs to another plug-in) [disabled]"))
        << lines.joinIntoString("\n");
    int listed = 0;
    // contains() could not tell one line from two, so the matching lines are counted.
    for (const auto& line : lines)
        listed += line == juce::String("\t") + factory_presets::fullChain[0].name ? 1 : 0;
    EXPECT_EQ(listed, 1) << "a factory preset's file is listed once, among the factory presets";
}

TEST_F(SettingsMenuTest, ThePresetLoadedLastIsTickedUntilTheSettingMoves)
{
    const auto& preset = factory_presets::fullChain[1];
    session().loadFactoryPreset(1);
    // The line carries no mark although this preset has just been loaded, so the session is asked
    // directly below which preset is current.
    EXPECT_TRUE(items().contains(juce::String("\t") + preset.name))
        << "custom items carry their tick in the picture";
    EXPECT_FALSE(session().presetChanged());
    EXPECT_EQ(session().currentPreset(), preset.name);
    EXPECT_FLOAT_EQ(parameter("weight").convertFrom0to1(parameter("weight").getValue()), 0.4f);
    EXPECT_NEAR(parameter("out").convertFrom0to1(parameter("out").getValue()), 0.0f, 1e-4f)
        << "the rest at default";

    t.tick();
    // Twenty pixels upwards on the tape dial: a move by hand is enough to mark the preset as
    // changed.
    press(*t.editor, t.dial(3), {60.0f, 40.0f}, {60.0f, 20.0f}, Mods::leftButtonModifier);
    EXPECT_TRUE(session().presetChanged());
    // Saving makes the new preset the current one and clears the changed state, so the tick moves
    // to it.
    ASSERT_TRUE(session().saveUserPreset("Mine").wasOk());
    EXPECT_TRUE(items().contains("\tMine [ticked]"));
    // Set without a gesture, as a host's automation would. That makes no step in the history, yet
    // the setting no longer matches the preset, and the tick gives way to the word.
    parameter("air").setValueNotifyingHost(0.9f);
    EXPECT_TRUE(items().contains("\tMine (changed)"));
}

// Nine different kinds of steps are recorded, then all are undone and redone. The settings list
// starts with the untouched state and so is one longer than the names: step i leads from
// settings[i] to settings[i + 1].
TEST_F(SettingsMenuTest, UndoAndRedoStepThroughTheWindowsMovesBitForBit)
{
    std::vector<Settings> settings{now()};
    std::vector<juce::String> names;
    // Moves of the same control further apart than a double-click, each seen by the window first.
    const auto pause = [&]
    {
        // Real time has to pass, since the next press on the same dial would otherwise count as
        // the second half of a double-click. The 20 ms put it clearly beyond the limit.
        juce::Thread::sleep(juce::MouseEvent::getDoubleClickTimeout() + 20);
        t.tick();
    };
    const auto moved = [&](const char* name)
    {
        // The tick lets the window take notice of the move before its step is looked up. The
        // assertion below leaves this lambda alone, not the test.
        t.tick();
        settings.push_back(now());
        names.push_back(name);
        ASSERT_EQ(session().history().undoName(), name);
    };

    press(*t.editor, t.dial(3), {60.0f, 40.0f}, {60.0f, 10.0f},
          Mods::leftButtonModifier); // a drag is one step
    moved("Tape amount");
    // No gesture surrounds this change, so it must not become a step. It is set back to 0
    // afterwards, because undo is later compared with whole settings taken while it stood there.
    parameter("punch").setValueNotifyingHost(0.3f); // the host's automation: no step
    EXPECT_EQ(session().history().undoName(), "Tape amount");
    parameter("punch").setValueNotifyingHost(0.0f);

    auto& body = t.dial(2);
    // The begin and end of a gesture are what turn a parameter change into a step; compare the
    // bare change to punch above.
    parameter("weight").beginChangeGesture();
    parameter("weight").setValueNotifyingHost(0.6f);
    parameter("weight").endChangeGesture();
    moved("Body amount");
    pause();
    // A double-click back to the default: two clicks, each switching, and the return.
    press(*t.editor, body, {60.0f, 40.0f}, {60.0f, 40.0f}, Mods::leftButtonModifier, 1);
    // The first click switches the section off and the second switches it on again, so after the
    // return to the default the section must be enabled. All three events have to end up as a
    // single step, or the undo loop below would meet a state that is not in the list.
    press(*t.editor, body, {60.0f, 40.0f}, {60.0f, 40.0f}, Mods::leftButtonModifier, 2);
    body.mouseDoubleClick(syntheticMouseEvent(body, {60.0f, 40.0f}, {60.0f, 40.0f}, Mods::leftButtonModifier,
                                              2, juce::Time::getCurrentTime()));
    moved("Body amount");
    EXPECT_FLOAT_EQ(parameter("weight").getValue(), 0.0f);
    EXPECT_GE(parameter("body_enabled").getValue(), 0.5f);

    pause();
    // A press without movement on a dial switches its section instead of changing its amount.
    press(*t.editor, t.dial(4), {60.0f, 40.0f}, {60.0f, 40.0f}, Mods::leftButtonModifier);
    moved("Sheen off");
    session().loadFactoryPreset(4);
    moved("Preset Tape Warmth");
    // Switching between A and B is itself a step, so undo can lead back across it, including the
    // tape move made while B was in use.
    session().compare();
    moved("Compare B");
    parameter("heat").beginChangeGesture();
    parameter("heat").setValueNotifyingHost(0.1f);
    parameter("heat").endChangeGesture();
    moved("Tape amount");
    session().compare();
    moved("Compare A");
    session().resetToDefault();
    moved("Reset to default");

    // Counts down with an unsigned index: the test comes before the decrement, so i runs from 8 to
    // 0 and the loop ends without using the wrapped value.
    for (size_t i = names.size(); i-- > 0;)
    {
        // Read before the key is pressed, while this step is still the one on top.
        EXPECT_EQ(session().history().undoName(), names[i]);
        EXPECT_TRUE(t.editor->keyPressed(juce::KeyPress('z', Mods::commandModifier, 'z')));
        EXPECT_EQ(now(), settings[i]) << "undo " << names[i];
    }
    // Proves that no surplus steps were recorded beneath the nine.
    EXPECT_FALSE(session().history().canUndo());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(session().history().redoName(), names[i]);
        EXPECT_TRUE(
            t.editor->keyPressed(juce::KeyPress('z', Mods::commandModifier | Mods::shiftModifier, 'Z')));
        EXPECT_EQ(now(), settings[i + 1]) << "redo " << names[i];
    }
    // Returning false passes the key on, so the host can use it for its own commands.
    EXPECT_FALSE(t.editor->keyPressed(juce::KeyPress('x', Mods::commandModifier, 'x'))) << "other keys go on";

    // The history stays with the instance while windows close and open.
    t.reopen();
    EXPECT_EQ(session().history().undoName(), "Reset to default");
}

TEST_F(SettingsMenuTest, CompareSwitchesBetweenTwoCompleteSettings)
{
    parameter("weight").setValueNotifyingHost(0.7f);
    const auto a = now();
    // The slots start with A in use. Because B takes A's setting at the first switch, nothing is
    // heard to change until B is edited.
    session().compare(); // the first switch copies A into B
    EXPECT_EQ(session().slotInUse(), 1);
    EXPECT_EQ(now(), a);
    parameter("air").setValueNotifyingHost(0.5f);
    const auto b = now();
    // Leaving a slot stores its present setting, so both the 0.7 of weight in A and the 0.5 of air
    // in B survive the switches that follow.
    session().compare();
    EXPECT_EQ(now(), a);
    EXPECT_EQ(session().slotInUse(), 0);
    EXPECT_TRUE(items().contains("Compare: A / B"));
    session().compare();
    EXPECT_EQ(now(), b);

    // The slot being written to is the one in use, so the parameters change at once. Switching to
    // A afterwards shows that the source was left as it was.
    session().copyAToB(); // B in use: it becomes A
    EXPECT_EQ(now(), a);
    session().compare();
    EXPECT_EQ(now(), a);
    parameter("heat").setValueNotifyingHost(0.2f);
    const auto a2 = now();
    // The other way round: the target is out of sight, so nothing moves now, and the copy shows
    // after the next switch.
    session().copyAToB(); // A in use: B takes it, the setting stays
    EXPECT_EQ(now(), a2);
    session().compare();
    EXPECT_EQ(now(), a2);
}

TEST_F(SettingsMenuTest, SettingsAsTextPasteOnlyIntoTheirOwnProduct)
{
    parameter("weight").setValueNotifyingHost(0.7f);
    parameter("limiter_enabled").setValueNotifyingHost(1.0f);
    // Taken with two values away from their defaults, a dial and a switch, so a successful paste
    // is sure to alter the setting after a reset.
    const auto copied = session().settingsText();
    const auto setting = now();
    session().resetToDefault();

    // A second product with its own processor supplies text that is sound in itself but belongs
    // elsewhere.
    EditorUnderTest tape{tapeSection};
    auto& tapeSession = *std::static_pointer_cast<WindowSession>(tape.processor->getWindowSession());
    const struct
    {
        const char* why;
        juce::String text;
        const char* refusal; // none: pasted
    } cases[] = {
        {"its own settings", copied, nullptr},
        {"another product's", tapeSession.settingsText(),
         "These are another product's settings, not Orvask Telleran Zephane Master's."},
        {"text that is not settings", "hello", "These are not settings of Orvask Telleran Zephane Master."},
        {"damaged text", copied.substring(0, copied.length() / 2), "These are not settings"},
        {"a value that is not a number", copied.replace("value=\"0.7", "value=\"nan"), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Each case starts from the defaults, so a paste that worked in one cannot hide a failure
        // in the next.
        session().resetToDefault();
        const auto before = now();
        const auto pasted = session().pasteSettings(c.text);
        if (c.refusal == nullptr)
        {
            EXPECT_TRUE(pasted.wasOk()) << pasted.getErrorMessage();
            EXPECT_NE(now(), before);
        }
        else
        {
            // Compares the beginning alone, which lets the damaged text's case leave out the
            // product's name.
            EXPECT_TRUE(pasted.getErrorMessage().startsWith(c.refusal)) << pasted.getErrorMessage();
            EXPECT_EQ(now(), before) << "nothing changes";
        }
    }
    // Pasted once more, because the last case in the table left a different setting behind.
    session().pasteSettings(copied);
    EXPECT_EQ(now(), setting) << "bit for bit";
}

// Three of the names are accepted and four refused, each refusal with its own reason. Spaces
// around a name are no ground for refusal.
TEST_F(SettingsMenuTest, SavingRefusesBadNamesAndAnUnwritableFolder)
{
    const struct
    {
        const char* name;
        const char* problem; // none: saved
    } cases[] = {
        {"Late Night", nullptr},       {"  Spaces Around  ", nullptr}, {"Ümlaut ünd Café", nullptr},
        {"a/b", "cannot hold any of"}, {"..", "dots alone"},           {"", "needs a name"},
        {"ends.", "end with a dot"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = session().saveUserPreset(juce::String::fromUTF8(c.name));
        if (c.problem == nullptr)
        {
            ASSERT_TRUE(saved.wasOk()) << saved.getErrorMessage();
            // Asked with the name as typed, spaces included, so saving and looking up must turn it
            // into the same file name.
            const auto file = session().userPresetFile(juce::String::fromUTF8(c.name));
            EXPECT_TRUE(file.existsAsFile());
            juce::MemoryBlock bytes, state;
            file.loadFileAsData(bytes);
            const auto contents = vst_preset::read(bytes);
            ASSERT_TRUE(contents.ok());
            // Read again from the processor after the save; the bytes in the file must equal it
            // exactly.
            t.processor->getStateInformation(state);
            EXPECT_EQ(contents->componentState, state)
                << "the processor's own state, in the factory presets' container";
            EXPECT_EQ(contents->classId, vst_preset::componentClassId("Vqtn", "Kqzm"));
        }
        else
            EXPECT_TRUE(saved.getErrorMessage().contains(c.problem)) << saved.getErrorMessage();
    }
    // One file for each accepted name. This also shows that the refused names wrote nothing.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 3) << "no temporary file is left";

    // A folder that cannot be made (a file stands where it would be).
    const auto blocked = folder.getChildFile("blocked");
    blocked.replaceWithText("a file");
    // A folder below an ordinary file cannot be created, whatever the user's rights, which makes
    // the failure certain on any system.
    session().setUserFolder(blocked.getChildFile("presets"));
    const auto refused = session().saveUserPreset("Another");
    EXPECT_TRUE(refused.failed());
    EXPECT_TRUE(refused.getErrorMessage().contains("cannot be made")) << refused.getErrorMessage();
    // The escapes spell the third name in the table, the last one saved. A failed save must leave
    // it as the current preset.
    EXPECT_EQ(session().currentPreset(), juce::String::fromUTF8("\xc3\x9cmlaut \xc3\xbcnd Caf\xc3\xa9"))
        << "nothing else changes";
}

TEST_F(SettingsMenuTest, ARightClickOpensTheMenuAndMovesNoControl)
{
    int opened = 0;
    // Takes the place of showing the menu, so no popup opens during the test. It holds a reference
    // to the local counter and must not be called once the test body has ended.
    t.editor->getSettingsMenu().present = [&](juce::PopupMenu) { ++opened; };
    const auto before = now();
    press(*t.editor, t.dial(2), {60.0f, 40.0f}, {60.0f, 40.0f}, Mods::rightButtonModifier);
    // With movement, which would turn the dial if the button were the left one.
    press(*t.editor, t.dial(0), {30.0f, 40.0f}, {30.0f, 15.0f}, Mods::rightButtonModifier);
    auto& fader = EditorTestAccess::fader(*t.editor, 0);
    press(*t.editor, fader, {10.0f, 60.0f}, {10.0f, 20.0f}, Mods::rightButtonModifier);
    auto& limiter = EditorTestAccess::limiterSwitch(*t.editor);
    press(*t.editor, limiter, {5.0f, 5.0f}, {5.0f, 5.0f}, Mods::rightButtonModifier);
    EXPECT_EQ(now(), before) << "no section switched, no dial, fader or switch moved";
    EXPECT_EQ(opened, 4) << "once for each right-click";
    // Here the control is the window itself, so press() hands it the same mouse-down twice, and
    // the menu must still open just once.
    press(*t.editor, *t.editor, {600.0f, 390.0f}, {600.0f, 390.0f}, Mods::rightButtonModifier);
    EXPECT_EQ(opened, 5) << "on the panel too";
    // A left click does switch the section, so the settings are no longer compared; what counts is
    // that the menu stays shut.
    press(*t.editor, t.dial(2), {60.0f, 40.0f}, {60.0f, 40.0f}, Mods::leftButtonModifier);
    EXPECT_EQ(opened, 5) << "never for the left button";
}
