// The window's controls driven with synthetic mouse and key events, attached to real parameters.
#include "EditorFixture.h"
#include "PictureComparison.h"
#include "editor/EditorGeometry.h"
#include "editor/PanelFont.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Drives the editor's dials, faders and limiter switch, and compares them with the parameters
// behind them. gesture feeds mouse events straight to a control, whose effect reaches its
// parameter at once; the other way, a parameter change shows in the window only after t.tick(), so
// tests that set parameters must tick before looking at controls. The later tests build windows of
// different variants and sizes to check child controls, resize limits, text fit and cached
// pictures. The last one compares a window resized in steps with freshly opened ones, pixel for
// pixel.
constexpr int bodyDial = 2;
// A dial whose parameter runs from 0 to 1 therefore moves 1 / 250 = 0.004 for each pixel.
constexpr float pixelsForFullDrag = 250.0f; // the framework slider's default drag extent

using Mods = juce::ModifierKeys;

juce::MouseEvent mouseEvent(juce::Component& c, juce::Point<float> position, juce::Point<float> pressedAt, Mods mods,
                            int clicks = 1)
{
    return syntheticMouseEvent(c, position, pressedAt, mods, clicks, juce::Time::getCurrentTime());
}

// Presses at `from`, moves through each of `path` and releases at the last point.
void gesture(juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
             Mods button = Mods::leftButtonModifier, int clicks = 1)
{
    c.mouseDown(mouseEvent(c, from, from, button, clicks));
    // With an empty path the release stays at the press point, which makes the gesture a plain
    // click.
    auto last = from;
    for (const auto p : path)
    {
        c.mouseDrag(mouseEvent(c, p, from, button, clicks));
        last = p;
    }
    // The release carries no button flags but keeps the original press point, so the control can
    // still measure how far the mouse moved.
    c.mouseUp(mouseEvent(c, last, from, Mods(), clicks));
}

struct Controls : testing::Test
{
    // Declared before dial, which refers to a control owned by this window.
    EditorUnderTest t{fullChainVariant};
    ZephaneEditor::Dial& dial = t.dial(bodyDial);
    const juce::Point<float> centre{60.0f, 40.0f};

    void SetUp() override
    {
        // 0.4 is neither the default of 0 nor an end of the range, so a reset or a movement in
        // either direction would show.
        t.parameter("weight").setValueNotifyingHost(0.4f);
        t.tick(); // the window's controls take their parameters' values at its tick
    }
    float amount() { return t.parameter("weight").getValue(); }
    bool enabled() { return t.parameter("body_enabled").getValue() >= 0.5f; }
};

TEST_F(Controls, AClickSwitchesTheSectionAndLeavesTheAmount)
{
    gesture(dial, centre, {});
    EXPECT_FALSE(enabled());
    EXPECT_FLOAT_EQ(amount(), 0.4f);
    // The press level outlasts the release, while the pressed flag is cleared by it.
    EXPECT_GE(dial.pressLevel, 0.76f);
    EXPECT_FALSE(dial.pressed);
    gesture(dial, centre, {});
    EXPECT_TRUE(enabled());
    EXPECT_FLOAT_EQ(amount(), 0.4f);
}

TEST_F(Controls, FourPixelsMakeADragThatCountsFromThePressPoint)
{
    struct Case
    {
        const char* what;
        std::initializer_list<juce::Point<float>> path;
        bool toggles;
        float amountChange;
    } const cases[] = {
        {"3 pixels is still a click", {{60.0f, 38.0f}, {60.0f, 37.0f}}, true, 0.0f},
        {"4 pixels up is a drag from the press point", {{60.0f, 36.0f}}, false, 4.0f / pixelsForFullDrag},
        {"the drag follows the mouse", {{60.0f, 36.0f}, {60.0f, 30.0f}}, false, 10.0f / pixelsForFullDrag},
        {"down and right cancel out", {{60.0f, 45.0f}, {65.0f, 45.0f}}, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same state, because the click in the first one switches the
        // section off.
        t.parameter("body_enabled").setValueNotifyingHost(1.0f);
        t.parameter("weight").setValueNotifyingHost(0.4f);
        t.tick();
        gesture(dial, centre, c.path);
        EXPECT_EQ(enabled(), !c.toggles) << c.what;
        EXPECT_NEAR(amount(), 0.4f + c.amountChange, 0.0011f) << c.what;
        EXPECT_FALSE(dial.dragging) << c.what;
    }
}

// With the left button these moves would be drags of 20 and 25 pixels, well past the 4-pixel
// limit, so unchanged values show that the button itself is ignored.
TEST_F(Controls, RightButtonMovesNeitherASectionDialNorAGainDial)
{
    // The right button is the window's menu (see SettingsMenuTest).
    gesture(dial, centre, {{60.0f, 20.0f}}, Mods::rightButtonModifier);
    EXPECT_TRUE(enabled());
    EXPECT_FLOAT_EQ(amount(), 0.4f);

    auto& input = t.dial(0);
    // The gain is compared with whatever value it had, as the fixture sets none for it.
    const float before = t.parameter("in").getValue();
    gesture(input, {30.0f, 40.0f}, {{30.0f, 15.0f}}, Mods::rightButtonModifier);
    EXPECT_EQ(t.parameter("in").getValue(), before);
}

// The cases run on one dial without a reset, so expected carries the state along: the first Space
// switches off, the three with modifiers leave it off, and the last switches it on again.
TEST_F(Controls, SpaceSwitchesOnlyWithoutModifiers)
{
    struct Case
    {
        Mods mods;
        bool toggles;
    } const cases[] = {{Mods(), true},
                       {Mods::shiftModifier, false},
                       {Mods::ctrlModifier, false},
                       {Mods::altModifier, false},
                       {Mods(), true}};
    bool expected = true;
    for (const auto& c : cases)
    {
        const bool handled = dial.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey, c.mods, ' '));
        expected = c.toggles ? !expected : expected;
        EXPECT_EQ(enabled(), expected) << c.mods.getRawFlags();
        // The return value is checked only for plain Space; whether a key with modifiers is
        // reported as handled is left open.
        if (c.toggles)
        {
            EXPECT_TRUE(handled);
        }
    }
    EXPECT_FALSE(t.dial(0).keyPressed(juce::KeyPress(juce::KeyPress::spaceKey))) << "gain dials have no switch";
    EXPECT_TRUE(dial.getWantsKeyboardFocus());
}

// The first click of a double click has already switched the section off by the time the second
// arrives, so the switch has to be brought back for it to end where it began.
TEST_F(Controls, DoubleClickReturnsTheDefaultAndLeavesTheSwitch)
{
    gesture(dial, centre, {}, Mods::leftButtonModifier, 1);
    gesture(dial, centre, {}, Mods::leftButtonModifier, 2);
    // JUCE delivers the double click as a callback of its own after the second release, and
    // gesture sends only down, drag and up, so it is called here by hand.
    dial.mouseDoubleClick(mouseEvent(dial, centre, centre, Mods::leftButtonModifier, 2));
    EXPECT_TRUE(enabled());
    EXPECT_FLOAT_EQ(amount(), 0.0f);
}

TEST_F(Controls, ValueTextsShowAndAcceptTheirUnits)
{
    ASSERT_NE(dial.valueLabel.getComponent(), nullptr);
    // A synchronous notification makes the label act as if the user had finished typing, so the
    // parameter can be read on the next line.
    dial.valueLabel->setText("55", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(amount(), 0.55f);
    EXPECT_EQ(dial.getTextFromValue(dial.getValue()), "55 %");
    EXPECT_EQ(dial.valueLabel->getText(), "55 %");
    // The unit and the decimals are optional when typing: all three texts are read as 42 percent,
    // a slider value of 0.42.
    for (const char* typed : {"42 %", "42.0", "42"})
        EXPECT_DOUBLE_EQ(dial.getValueFromText(typed), 0.42) << typed;

    auto& input = t.dial(0);
    struct Case
    {
        float plain;
        const char* shown;
    } const cases[] = {{-3.5f, "-3.5 dB"}, {0.0f, "0.0 dB"}, {12.0f, "12.0 dB"}};
    for (const auto& c : cases)
    {
        auto& in = t.parameter("in");
        // Parameters are set on the 0 to 1 scale, so the decibel value has to be converted first.
        in.setValueNotifyingHost(in.convertTo0to1(c.plain));
        t.tick();
        EXPECT_EQ(input.valueLabel->getText(), c.shown);
    }
    input.valueLabel->setText("-6", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(t.parameter("in").convertFrom0to1(t.parameter("in").getValue()), -6.0f);
}

// For each control the test sets the slider and reads the parameter, then sets the parameter to
// half that value from another thread and reads the slider. The slider must keep its old value
// until the tick and take the new one after it: the threshold fader, for example, stays at −12 and
// then goes to −6. None of the values is zero, so the half always differs.
TEST_F(Controls, EveryControlIsAttachedBothWays)
{
    struct Case
    {
        juce::Slider* slider;
        const char* id;
        double value;
    } const cases[] = {
        {&t.dial(0), "in", -3.5},
        {&t.dial(1), "out", 6.0},
        {&t.dial(2), "weight", 0.25},
        {&t.dial(3), "heat", 0.5},
        {&t.dial(4), "air", 0.75},
        {&t.dial(5), "punch", 0.1},
        {&t.dial(6), "ignite", 0.9},
        {&EditorTestAccess::fader(*t.editor, 0), "limiter_threshold", -12.0},
        {&EditorTestAccess::fader(*t.editor, 1), "limiter_release", 300.0},
    };
    // The user's click on the limiter switch reaches its parameter.
    auto& limiter = EditorTestAccess::limiterSwitch(*t.editor);
    const bool before = t.parameter("limiter_enabled").getValue() >= 0.5f;
    limiter.triggerClick();
    // triggerClick only posts a message, so the message loop has to run before the click takes
    // effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_NE(t.parameter("limiter_enabled").getValue() >= 0.5f, before);
    EXPECT_EQ(limiter.pressLevel, 1.0f);

    // A host automates from its audio thread. The window learns of it at its next tick, by
    // reading the parameter: nothing is posted to it from that thread.
    const auto automate = [](juce::RangedAudioParameter& p, float value) {
        // Joining the thread ensures the value is set before going on. The loop then runs for 20
        // ms so that anything posted to the window would arrive and be noticed by the check before
        // the tick.
        std::thread([&p, value] { p.setValueNotifyingHost(p.convertTo0to1(value)); }).join();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    };
    for (const auto& c : cases)
    {
        auto& p = t.parameter(c.id);
        // The synchronous notification passes the value to the parameter before the next line
        // reads it.
        c.slider->setValue(c.value, juce::sendNotificationSync);
        EXPECT_NEAR(p.convertFrom0to1(p.getValue()), c.value, 1e-3) << c.id << ": the control automates the host";
        automate(p, (float)c.value / 2.0f);
        EXPECT_NEAR(c.slider->getValue(), c.value, 1e-3) << c.id << ": nothing reached the window before its tick";
        t.tick();
        EXPECT_NEAR(c.slider->getValue(), c.value / 2.0, 1e-2) << c.id << ": automation moves the control";
    }

    // The click above moved the switch away from before, so automating it back gives a change that
    // must stay unseen until the tick.
    automate(t.parameter("limiter_enabled"), before ? 1.0f : 0.0f);
    EXPECT_NE(limiter.getToggleState(), before);
    t.tick();
    EXPECT_EQ(limiter.getToggleState(), before) << "automation switches the limiter's switch";
}

TEST(ControlSetUp, TitlesTooltipsAndWhatEachProductShows)
{
    EditorUnderTest full(fullChainVariant);
    for (int k = 0; k < numDials; ++k)
    {
        auto& d = full.dial(k);
        EXPECT_EQ(d.getTitle(), sectionCaptions[k]);
        // Dials below firstSectionDial are the gain dials; they have no section to switch and so
        // no tooltip about it.
        EXPECT_EQ(d.getTooltip(), k < firstSectionDial ? juce::String()
                                                       : "Drag to adjust. Click or press Space to switch this "
                                                         "section on or off.");
        EXPECT_EQ(d.getParentComponent(), full.editor.get());
        EXPECT_EQ(d.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    }
    auto& threshold = EditorTestAccess::fader(*full.editor, 0);
    auto& release = EditorTestAccess::fader(*full.editor, 1);
    EXPECT_EQ(threshold.getTitle(), "Threshold");
    EXPECT_EQ(threshold.getTooltip(), "Threshold (dB)");
    EXPECT_EQ(release.getTitle(), "Release");
    EXPECT_EQ(release.getTooltip(), "Release (original Chronvale control)");
    auto& limiter = EditorTestAccess::limiterSwitch(*full.editor);
    EXPECT_EQ(limiter.getButtonText(), "Limiter");
    EXPECT_EQ(limiter.getTooltip(), "Enable or bypass the Chronvale limiter");
    // The ten controls are seven dials, two faders and the limiter switch.
    EXPECT_EQ(full.editor->getNumChildComponents(), 10 + 1) << "the controls and the corner resizer";

    // A window for a single section adds only its own dial as a child, and that dial must be tied
    // to the enable parameter of the same section.
    for (int v = 0; v < numSections; ++v)
    {
        EditorUnderTest single(v);
        SCOPED_TRACE(sectionTable[v].displayName);
        EXPECT_EQ(single.editor->getNumChildComponents(), 1 + 1) << "the dial and the corner resizer";
        auto& own = single.dial(dialOfSection(v));
        EXPECT_EQ(own.getParentComponent(), single.editor.get());
        ASSERT_NE(own.enableParameter, nullptr);
        EXPECT_EQ(own.enableParameter->getParameterID(), sectionTable[v].enableId);
        EXPECT_TRUE(own.isVisible());
        // The text box takes 0.34 of the opening width: 0.34 × 330 = 112.2, rounded to 112.
        EXPECT_EQ(own.getTextBoxWidth(), juce::roundToInt(0.34f * 330.0f));
    }
}

// The parameter is set before the editor is built, so the levels must already be at their end
// values when the constructor returns, with no tick in between.
TEST(ControlSetUp, TheLimiterOpensShowingItsStateWithoutAFade)
{
    for (const bool on : {false, true})
    {
        PyrelleFinish processor(fullChainVariant);
        processor.getParameterTree().getParameter("limiter_enabled")->setValueNotifyingHost(on ? 1.0f : 0.0f);
        // The editor is given this value's address, so it is declared first and therefore
        // destroyed after the editor.
        std::atomic<float> reduction{0.0f};
        ZephaneEditor editor(processor, processor.getParameterTree(), &reduction, &processor.getAnalysisFeed(),
                             fullChainVariant);
        EXPECT_EQ(EditorTestAccess::limiterSwitch(editor).onLevel, on ? 1.0f : 0.0f);
        EXPECT_EQ(EditorTestAccess::look(editor).limiterGlow, on ? 1.0f : 0.0f);
    }
}

// Ratios are width over height. The smallest full window is 820 wide and 820 / 3 = 273.3 high,
// kept as 273; a single section goes from 240 × 320 to 660 × 880, all at 0.75.
TEST(EditorFrame, SizesAndResizeLimits)
{
    struct Case
    {
        int variant, width, height, minW, minH, maxW, maxH;
        double ratio;
    } const cases[] = {{fullChainVariant, 1200, 400, 820, 273, 1920, 640, 3.0}, {0, 330, 440, 240, 320, 660, 880, 0.75},
                       {4, 330, 440, 240, 320, 660, 880, 0.75}};
    for (const auto& c : cases)
    {
        EditorUnderTest t(c.variant);
        auto* constrainer = t.editor->getConstrainer();
        EXPECT_EQ(t.editor->getWidth(), c.width);
        EXPECT_EQ(t.editor->getHeight(), c.height);
        EXPECT_EQ(constrainer->getMinimumWidth(), c.minW);
        EXPECT_EQ(constrainer->getMinimumHeight(), c.minH);
        EXPECT_EQ(constrainer->getMaximumWidth(), c.maxW);
        EXPECT_EQ(constrainer->getMaximumHeight(), c.maxH);
        EXPECT_EQ(constrainer->getFixedAspectRatio(), c.ratio);
        EXPECT_TRUE(t.editor->isResizable());
    }
}

TEST(EditorFrame, ResizingRebuildsTheSizedPicturesAndKeepsTheValueTextEmbossed)
{
    // A single-section resize changes the text box, which makes the slider build a new label.
    struct Case
    {
        // fontShare is the value text's height as a share of the window's height: 0.037 × 640 =
        // 23.68 in the largest full window and 0.039 × 320 = 12.48 in the smallest single one.
        int variant, width, height;
        float fontShare;
    } const cases[] = {{fullChainVariant, 820, 273, 0.037f}, {fullChainVariant, 1920, 640, 0.037f}, {0, 660, 880, 0.039f},
                       {4, 240, 320, 0.039f}};
    for (const auto& c : cases)
    {
        EditorUnderTest t(c.variant);
        SCOPED_TRACE(testing::Message() << c.variant << " at " << c.width << " x " << c.height);
        t.editor->setSize(c.width, c.height);
        const auto layout = geometry::layoutFor(c.variant, c.width, c.height);
        const auto k = (size_t)(isFullChain(c.variant) ? bodyDial : dialOfSection(c.variant));
        auto& dial = t.dial((int)k);
        EXPECT_EQ(dial.getBounds(), layout.dialBounds[k]);
        if (isFullChain(c.variant))
        {
            EXPECT_EQ(EditorTestAccess::backdrop(*t.editor).getBounds(), t.editor->getLocalBounds());
            const auto meter = EditorTestAccess::meterArea(*t.editor);
            EXPECT_EQ(EditorTestAccess::meterLedOn(*t.editor).getBounds().getBottomRight(),
                      geometry::meterLedSize(meter.getWidth(), meter.getHeight()));
        }
        else
        {
            EXPECT_EQ(dial.getTextBoxWidth(), layout.textBox.x);
            EXPECT_EQ(dial.getTextBoxHeight(), layout.textBox.y);
        }
        // Fetched only after setSize, since a label taken earlier might have been replaced by the
        // slider.
        auto* label = dial.valueLabel.getComponent();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE((bool)label->getProperties()["zephane-percent"]);
        const auto font = label->getFont();
        EXPECT_FLOAT_EQ(font.getHeight(), c.fontShare * (float)c.height);
        EXPECT_TRUE(font.isBold());
        EXPECT_EQ(font.getTypefaceName(), arialFont(1.0f).getTypefaceName());
    }
}
TEST(EditorFrame, EveryReadoutShowsItsWholeValueClearOfThePrintedTicks)
{
    // The widest values each control can show, at the smallest, the opening and the largest size.
    // Section readouts show "100 %" at most.
    for (const auto& size : {juce::Point<int>{820, 273}, {1200, 400}, {1920, 640}})
    {
        EditorUnderTest t(fullChainVariant);
        t.editor->setSize(size.x, size.y);
        SCOPED_TRACE(size.toString());
        std::vector<std::pair<juce::Slider*, double>> readouts{
            {&t.dial(inputDial), -12.5}, {&t.dial(outputDial), -24.0},        {&t.dial(bodyDial), 1.0},
            {&EditorTestAccess::fader(*t.editor, 0), -30.0}, {&EditorTestAccess::fader(*t.editor, 1), 1000.0}};
        for (auto [slider, value] : readouts)
        {
            // Sending no notification changes the text shown without touching the parameter.
            slider->setValue(value, juce::dontSendNotification);
            juce::Label* label = nullptr;
            // The label is looked up among the slider's children so that dials and faders are
            // handled in the same way.
            for (auto* child : slider->getChildren())
                if (auto* l = dynamic_cast<juce::Label*>(child))
                    label = l;
            ASSERT_NE(label, nullptr);
            SCOPED_TRACE(label->getText());
            // The text's ink, centred in the area its look draws it in, as the labels draw it.
            const bool embossed = label->getProperties().contains("zephane-percent");
            // The two kinds of label have different margins: embossed ones lose one pixel on the
            // left and right, the others lose their border. Measuring against the wrong area would
            // hide or invent an overflow.
            const auto area = (embossed ? label->getLocalBounds().reduced(1, 0)
                                        : label->getBorderSize().subtractedFrom(label->getLocalBounds()))
                                  .toFloat();
            const auto font = label->getFont();
            juce::GlyphArrangement glyphs;
            // The line is laid out with its baseline at 0, so the outline's vertical position is
            // relative to the baseline and can be moved to the real one below.
            glyphs.addLineOfText(font, label->getText(), 0.0f, 0.0f);
            juce::Path outline;
            glyphs.createPath(outline);
            const auto ink = outline.getBounds();
            // The font's full height is centred in the area, and the baseline lies one ascent
            // below the top of that line.
            const float baseline = area.getCentreY() - font.getHeight() / 2.0f + font.getAscent();
            const auto drawn = ink.withCentre({area.getCentreX(), ink.getCentreY() + baseline});
            // This width includes the glyphs' side spacing and the space before the unit, so it
            // can be wider than the ink checked next.
            const float width = glyphs.getBoundingBox(0, -1, true).getWidth(); // what the box must hold
            EXPECT_LE(width, area.getWidth() + 0.5f);
            EXPECT_TRUE(area.expanded(0.5f).contains(drawn)) << drawn.toString() << " outside " << area.toString();
        }
        // A gain readout ends above the printed tick at the top of its knob's scale.
        const float sy = (float)size.y / (float)design::height;
        for (const auto k : {inputDial, outputDial})
            EXPECT_LE((float)t.dial(k).valueLabel->getBottom(), (float)design::dialReadout.h * sy + 0.5f);
    }
}
} // namespace

// A dial keeps its own picture; a window resized one step at a time must still look as one opened
// at the size it comes to, the knob where that size puts it within its dial.
TEST(EditorFrame, AWindowResizedStepByStepLooksAsOneOpenedAtItsSize)
{
    for (const int variant : {bodySection, fullChainVariant})
    {
        EditorUnderTest resized(variant);
        // Rendering before the first resize gives each dial a picture to keep; without it, an
        // outdated picture could not show up in the comparison.
        render(*resized.editor); // each dial's picture made at the opening size
        // Starts at the smallest allowed width and goes through 24 widths in a row, so the sizes
        // fall on different roundings.
        const int first = isFullChain(variant) ? 820 : 240;
        for (int width = first; width < first + 24; ++width)
        {
            // Integer division drops the fraction: a width of 821 gives a height of 273, and 241 ×
            // 4 / 3 gives 321.
            const int height = isFullChain(variant) ? width / 3 : width * 4 / 3;
            SCOPED_TRACE(testing::Message() << "variant " << variant << " at " << width << " x " << height);
            resized.editor->setSize(width, height);
            // The reference is a new window for each size, while the resized one goes on from the
            // step before, so anything left over from earlier sizes shows up as a difference.
            EditorUnderTest opened(variant);
            opened.editor->setSize(width, height);
            ASSERT_TRUE(samePixels(render(*resized.editor), render(*opened.editor)));
        }
    }
}
