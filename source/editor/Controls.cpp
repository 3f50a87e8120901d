#include "ZephaneEditor.h"

#include "processor/SectionTable.h"

namespace
{
// A press that moves less than this many pixels is a click, which switches a section dial.
constexpr int dragThresholdPixels = 4;
constexpr int spaceKeyCode = 32;
} // namespace

void ZephaneEditor::Dial::toggleSection()
{
    if (enableParameter == nullptr)
        return;
    enableParameter->beginChangeGesture();
    enableParameter->setValueNotifyingHost(enableParameter->getValue() < 0.5f ? 1.0f : 0.0f);
    enableParameter->endChangeGesture();
}

void ZephaneEditor::Dial::mouseDown(const juce::MouseEvent& e)
{
    // A right-click is the window's menu (the window hears of it as a listener), nothing of the dial's.
    if (e.mods.isPopupMenu())
        return;
    pressed = e.mods.isLeftButtonDown();
    if (pressed)
    {
        pressLevel = std::max(0.28f, pressLevel);
        repaint();
    }
    // A section dial starts its slider gesture only once the mouse has moved (mouseDrag).
    if (enableParameter == nullptr)
        juce::Slider::mouseDown(e);
}

void ZephaneEditor::Dial::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    if (enableParameter == nullptr)
    {
        juce::Slider::mouseDrag(e);
        return;
    }
    if (!pressed)
        return;
    if (!dragging && e.getDistanceFromDragStart() < dragThresholdPixels)
        return;
    if (!dragging)
    {
        // Start as if pressed just now at the press point, so the first pixels count too.
        juce::Slider::mouseDown(e.withNewPosition(e.getMouseDownPosition().toFloat()));
        dragging = true;
    }
    juce::Slider::mouseDrag(e);
}

void ZephaneEditor::Dial::mouseUp(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && !pressed && !dragging)
        return;
    if (enableParameter == nullptr || dragging)
        juce::Slider::mouseUp(e);
    else if (pressed)
    {
        pressLevel = std::max(0.76f, pressLevel);
        toggleSection();
        repaint();
    }
    pressed = false;
    dragging = false;
}

void ZephaneEditor::Fader::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDown(e);
}

void ZephaneEditor::Fader::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDrag(e);
}

void ZephaneEditor::Fader::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseUp(e);
}

void ZephaneEditor::LimiterSwitch::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::ToggleButton::mouseDown(e);
}

void ZephaneEditor::LimiterSwitch::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::ToggleButton::mouseUp(e);
}

bool ZephaneEditor::Dial::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (enableParameter != nullptr && key.getKeyCode() == spaceKeyCode && !mods.isShiftDown() &&
        !mods.isCtrlDown() && !mods.isAltDown())
    {
        toggleSection();
        return true;
    }
    return juce::Slider::keyPressed(key);
}

void ZephaneEditor::setUpDial(int k, juce::Image knob, juce::AudioProcessorValueTreeState& parameters)
{
    auto& dial = dials[(size_t)k];
    const int section = sectionOfDial(k);
    const bool isSection = section >= 0;

    dial.knobImage = knob;
    dial.setLookAndFeel(&metalLook);
    dial.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setTextBoxStyle(isSection ? juce::Slider::TextBoxBelow : juce::Slider::TextBoxAbove, false,
                         design::dialReadout.w, design::dialReadout.h);
    dial.setColour(juce::Slider::textBoxTextColourId, juce::Colour(isSection ? 0xfff9e6c6 : 0xff33271b));
    dial.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    dial.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    dial.setTitle(sectionCaptions[k]);
    // Space must be able to reach a dial, so a dial takes the keyboard focus when clicked.
    dial.setWantsKeyboardFocus(true);
    if (isSection)
    {
        dial.enableParameter = parameters.getParameter(sectionTable[section].enableId);
        dial.setTooltip("Drag to adjust. Click or press Space to switch this section on or off.");
    }
    addAndMakeVisible(dial);

    const char* amountId = k == inputDial    ? slotParameterIds[0]
                           : k == outputDial ? slotParameterIds[numChainSlots - 1]
                                             : sectionTable[section].amountId;
    if (auto* amount = parameters.getParameter(amountId))
        dialAttachments[(size_t)k] = std::make_unique<PolledSliderAttachment>(*amount, dial);
    dial.shownProportion = (float)dial.valueToProportionOfLength(dial.getValue());

    if (!isSection)
        dial.textFromValueFunction = [](double value) { return juce::String(value, 1) + " dB"; };
    else
    {
        dial.textFromValueFunction = [](double value) { return juce::String(juce::roundToInt(value * 100.0)) + " %"; };
        dial.valueFromTextFunction = [](const juce::String& text) { return text.getDoubleValue() / 100.0; };
        dial.activity = (float)dial.getValue();
        // The scene, the plate and the knob draw the smoothed activity and enable levels, which
        // have not moved when a value changes: the timer repaints them as they move. Repainting
        // here would only draw the same pixels again.
        if (dial.enableParameter != nullptr)
        {
            dial.enableLevel = dial.enableParameter->getValue();
            enableAttachments[(size_t)section] =
                std::make_unique<PolledParameterAttachment>(*dial.enableParameter, [](float) {});
        }
    }
    dial.updateText();
}

void ZephaneEditor::setUpFader(int k)
{
    auto& fader = faders[(size_t)k];
    fader.setLookAndFeel(&metalLook);
    fader.setSliderStyle(juce::Slider::LinearVertical);
    fader.setTextBoxStyle(juce::Slider::TextBoxBelow, false, design::faderReadout.w, design::faderReadout.h);
    fader.setColour(juce::Slider::textBoxTextColourId, juce::Colour(0xff342411));
    fader.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    fader.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    fader.setColour(juce::Slider::trackColourId, juce::Colour(0xff8e572a));
    fader.setTitle(k == 0 ? "Threshold" : "Release");
    fader.setTooltip(k == 0 ? "Threshold (dB)" : "Release (original Chronvale control)");
}

void ZephaneEditor::setUpLimiterSwitch(juce::AudioProcessorValueTreeState& tree)
{
    limiterSwitch.setButtonText("Limiter");
    limiterSwitch.setTooltip("Enable or bypass the Chronvale limiter");
    addAndMakeVisible(limiterSwitch);
    if (auto* limiterEnabled = tree.getParameter(limiterEnabledId))
        limiterAttachment = std::make_unique<PolledButtonAttachment>(*limiterEnabled, limiterSwitch);
    // The window opens showing the limiter as it is, without a fade.
    limiterSwitch.onLevel = limiterSwitch.getToggleState() ? 1.0f : 0.0f;
    metalLook.limiterGlow = limiterSwitch.onLevel;
}
