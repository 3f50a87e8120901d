/*
 * Carries values both ways between a parameter and a slider or toggle button. Outward, poll
 * compares the parameter's normalised value with the last one told and, if they differ, calls
 * onChange, which leads to the control's setValue. Inward, the control's listener callback hands
 * its value to one of the gesture methods. The ignoreCallbacks flag keeps the directions apart: it
 * is up while setValue runs, so a value that came from the parameter is not written back to it.
 */
#include "PolledAttachments.h"

PolledParameterAttachment::PolledParameterAttachment(juce::RangedAudioParameter& p, std::function<void(float)> callback)
    : parameter(p), onChange(std::move(callback))
{
}

void PolledParameterAttachment::tell(float normalised)
{
    // Recorded before the callback runs, so a poll made from inside onChange finds this value
    // already told and does not call again.
    lastNormalised = normalised;
    if (onChange)
        onChange(parameter.convertFrom0to1(normalised));
}

void PolledParameterAttachment::sendInitialUpdate()
{
    tell(parameter.getValue());
}

void PolledParameterAttachment::poll()
{
    const float normalised = parameter.getValue();
    // lastNormalised starts at -1, outside 0..1, so the first poll reports even when
    // sendInitialUpdate was not called.
    if (normalised != lastNormalised)
        tell(normalised);
}

void PolledParameterAttachment::setValueAsCompleteGesture(float value)
{
    const float normalised = parameter.convertTo0to1(value);
    // Compared in normalised form, so a value the parameter already holds opens no gesture.
    if (parameter.getValue() == normalised)
        return;
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
    poll(); // the control shows at once what the parameter made of the value, as a listener would
}

void PolledParameterAttachment::beginGesture()
{
    parameter.beginChangeGesture();
}

void PolledParameterAttachment::setValueAsPartOfGesture(float value)
{
    const float normalised = parameter.convertTo0to1(value);
    if (parameter.getValue() == normalised)
        return;
    parameter.setValueNotifyingHost(normalised);
    poll();
}

void PolledParameterAttachment::endGesture()
{
    parameter.endChangeGesture();
}

PolledSliderAttachment::PolledSliderAttachment(juce::RangedAudioParameter& parameter, juce::Slider& s)
    : slider(s), attachment(parameter, [this](float value) { setValue(value); })
{
    slider.valueFromTextFunction = [&parameter](const juce::String& text) {
        return (double)parameter.convertFrom0to1(parameter.getValueForText(text));
    };
    slider.textFromValueFunction = [&parameter](double value) {
        return parameter.getText(parameter.convertTo0to1((float)value), 0);
    };
    slider.setDoubleClickReturnValue(true, parameter.convertFrom0to1(parameter.getDefaultValue()));

    // The slider moves through the parameter's own range: its skew, snapping and interval.
    const auto range = parameter.getNormalisableRange();
    const auto within = [range](double start, double end) {
        auto r = range;
        r.start = (float)start;
        r.end = (float)end;
        return r;
    };
    juce::NormalisableRange<double> sliderRange(
        range.start, range.end,
        [within](double start, double end, double proportion) {
            return (double)within(start, end).convertFrom0to1((float)proportion);
        },
        [within](double start, double end, double value) {
            return (double)within(start, end).convertTo0to1((float)value);
        },
        [within](double start, double end, double value) {
            return (double)within(start, end).snapToLegalValue((float)value);
        });
    // The constructor taking functions has no arguments for these three, so they are copied for
    // slider code that reads the fields directly.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange(sliderRange);

    attachment.sendInitialUpdate();
    // setValue stays silent when the slider already holds the value, so valueChanged is called by
    // hand. The listener is added last, which keeps this start-up from arriving as an edit.
    slider.valueChanged();
    slider.addListener(this);
}

PolledSliderAttachment::~PolledSliderAttachment()
{
    slider.removeListener(this);
}

void PolledSliderAttachment::setValue(float value)
{
    // The notification must be synchronous: an asynchronous one would arrive after the flag had
    // dropped and be written back to the parameter.
    const juce::ScopedValueSetter<bool> quiet(ignoreCallbacks, true);
    slider.setValue(value, juce::sendNotificationSync);
}

void PolledSliderAttachment::sliderValueChanged(juce::Slider*)
{
    if (ignoreCallbacks || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    // During a drag sliderDragStarted has already opened the gesture, so only the value is sent. A
    // typed value has no drag around it and needs its own begin and end.
    if (slider.isMouseButtonDown())
        attachment.setValueAsPartOfGesture((float)slider.getValue());
    else
        attachment.setValueAsCompleteGesture((float)slider.getValue());
}

PolledButtonAttachment::PolledButtonAttachment(juce::RangedAudioParameter& parameter, juce::Button& b)
    : button(b), attachment(parameter, [this](float value) { setValue(value); })
{
    attachment.sendInitialUpdate();
    button.addListener(this);
}

PolledButtonAttachment::~PolledButtonAttachment()
{
    button.removeListener(this);
}

void PolledButtonAttachment::setValue(float value)
{
    // A notifying setToggleState also fires buttonClicked, which has to be ignored here.
    const juce::ScopedValueSetter<bool> quiet(ignoreCallbacks, true);
    button.setToggleState(value >= 0.5f, juce::sendNotificationSync);
}

void PolledButtonAttachment::buttonClicked(juce::Button*)
{
    if (ignoreCallbacks)
        return;
    attachment.setValueAsCompleteGesture(button.getToggleState() ? 1.0f : 0.0f);
}
