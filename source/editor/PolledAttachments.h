#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Controls tied to parameters the way the framework's attachments tie them (range, text, default,
// gestures, undo-free), except in one direction: a change of the parameter reaches the control when
// the window's timer polls it, not through a listener. A host automates on its audio thread, and a
// listener there would post a message to the window for each change (allocating and locking on
// that thread); polling reads the parameter's value, which is an atomic.
class PolledParameterAttachment
{
public:
    // `onChange` receives the parameter's value in its own range, on the message thread.
    PolledParameterAttachment(juce::RangedAudioParameter& parameter, std::function<void(float)> onChange);

    // Tells the control about the value the parameter holds now, whether or not it changed.
    void sendInitialUpdate();
    // Tells the control about a value the parameter took since the last poll.
    void poll();

    void setValueAsCompleteGesture(float value);
    void beginGesture();
    void setValueAsPartOfGesture(float value);
    void endGesture();

    juce::RangedAudioParameter& parameter;

private:
    void tell(float normalised);

    std::function<void(float)> onChange;
    float lastNormalised = -1.0f;
};

// A slider showing a parameter: its range, snapping and skew, its texts, and a double-click that
// returns the default; dragging is one gesture.
class PolledSliderAttachment : private juce::Slider::Listener
{
public:
    PolledSliderAttachment(juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~PolledSliderAttachment() override;

    void poll() { attachment.poll(); }

private:
    void setValue(float value);
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded(juce::Slider*) override { attachment.endGesture(); }

    juce::Slider& slider;
    PolledParameterAttachment attachment;
    bool ignoreCallbacks = false;
};

// A toggle button showing a switch parameter (on from 0.5).
class PolledButtonAttachment : private juce::Button::Listener
{
public:
    PolledButtonAttachment(juce::RangedAudioParameter& parameter, juce::Button& button);
    ~PolledButtonAttachment() override;

    void poll() { attachment.poll(); }

private:
    void setValue(float value);
    void buttonClicked(juce::Button*) override;

    juce::Button& button;
    PolledParameterAttachment attachment;
    bool ignoreCallbacks = false;
};
