/*
 * Paints the editor's knobs, faders and percent labels. Positions and fades come from levels
 * stored in the controls and from limiterGlow, not from the slider position the framework passes
 * in, so a control can be drawn at a value other than its current one. Pictures are drawn at full
 * strength first, and a translucent wash over them then shows the disabled state.
 */
#include "ZephaneEditor.h"

#include "editor/ControlGeometry.h"

namespace
{
using juce::Colour;

void fillShadow(juce::Graphics& g, juce::Rectangle<float> area, Colour centre, bool ellipse, float corner = 0.0f)
{
    // The radial gradient ends at the bottom edge, so its radius is half the height: in an area
    // wider than tall, the far left and right stay transparent.
    g.setGradientFill(juce::ColourGradient(centre, area.getCentre(), juce::Colours::transparentBlack,
                                           {area.getCentreX(), area.getBottom()}, true));
    if (ellipse)
        g.fillEllipse(area);
    else
        g.fillRoundedRectangle(area, corner);
}

// Paints `colour` in the shape of the picture's alpha.
void wash(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, Colour colour)
{
    g.setColour(colour);
    g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, true);
}
} // namespace

ZephaneEditor::MetalLook::~MetalLook() = default;

void ZephaneEditor::MetalLook::drawRotarySlider(juce::Graphics& g, int, int, int, int, float, float rotaryStartAngle,
                                                float rotaryEndAngle, juce::Slider& slider)
{
    // The cast is unchecked: every rotary slider given this look must be a Dial.
    const auto& dial = static_cast<const Dial&>(slider);
    const float p = dial.pressLevel, e = dial.enableLevel;
    const auto knob = controls::pressedKnob(dial.knobArea, p);
    const float w = knob.getWidth();

    // A scene's repaint often grazes a dial's edge: each part is drawn only where the clip reaches it.
    const auto visible = [&g](juce::Rectangle<float> area) {
        // The spare pixel keeps soft edges that spill past the computed area.
        return g.clipRegionIntersects(area.getSmallestIntegerContainer().expanded(1));
    };
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    const auto shadow = controls::knobShadow(knob, p);
    if (visible(shadow))
        fillShadow(g, shadow, juce::Colours::black.withAlpha(controls::knobShadowAlpha(p)), true);

    const auto picture = controls::knobPicture(knob);
    if (visible(picture))
    {
        g.drawImage(dial.knobImage, picture, juce::RectanglePlacement::stretchToFit);
        // At enableLevel 1 the second image pass is skipped; at 0.5 the grey has alpha 0.31, at 0
        // it has 0.62.
        if (e < 1.0f)
            wash(g, dial.knobImage, picture,
                 Colour(0xff777777).withAlpha(juce::jlimit(0.0f, 1.0f, (1.0f - e) * 0.62f)));
    }

    const float angle = controls::pointerAngle(rotaryStartAngle, rotaryEndAngle, dial.shownProportion);
    // Below a knob width of 40 the floor takes over: a width of 30 would give 0.36, and 0.48 is
    // used.
    const float knurlThickness = std::max(w * 0.012f, 0.48f);
    for (int i = 0; i < controls::knurlLines; ++i)
    {
        // The lines are spread evenly over a full turn and offset by the pointer's angle, so they
        // turn with the knob. Their alpha is taken from the final angle, so the shading stays in
        // place while the lines move through it.
        const float t = (float)i * 6.2831855f / (float)controls::knurlLines + angle;
        const juce::Line<float> line(controls::onKnob(knob, t, 0.439f), controls::onKnob(knob, t, 0.48f));
        // A horizontal or vertical line has a rectangle without height or width; expanding it
        // gives the clip test an area to hit.
        if (!visible(juce::Rectangle<float>(line.getStart(), line.getEnd()).expanded(knurlThickness)))
            continue;
        g.setColour(Colour(0xff24170e).withAlpha(controls::knurlAlpha(t)));
        g.drawLine(line, knurlThickness);
    }

    const auto p1 = controls::onKnob(knob, angle, 0.18f), p2 = controls::onKnob(knob, angle, 0.345f);
    // Returning is allowed here because the pointer is the last part drawn; anything added after
    // it would be skipped too.
    if (!visible(juce::Rectangle<float>(p1, p2).expanded(w * 0.062f)))
        return;
    juce::Path pointer;
    pointer.startNewSubPath(p1);
    pointer.lineTo(p2);
    g.setColour(Colour(0xff160e08));
    // The dark stroke lies under a narrower one and shows as a rim: for a width of 100 they are
    // 6.2 and 3.2 thick, leaving 1.5 on each side.
    g.strokePath(pointer, juce::PathStrokeType(w * 0.062f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setGradientFill(juce::ColourGradient(Colour(0xffbfa78e).interpolatedWith(Colour(0xff857e76), 1.0f - e), p1,
                                           Colour(0xffffecd1), p2, false));
    g.strokePath(pointer, juce::PathStrokeType(w * 0.032f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void ZephaneEditor::MetalLook::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float, float,
                                                float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& fader = static_cast<const Fader&>(slider);
    // The slider's own mapping turns shownValue into a pixel position, so any skew or reversed
    // direction it has is respected. As with the dials, the cast above requires a Fader.
    const float position = (float)slider.getPositionOfValue((double)fader.shownValue);
    const auto f = controls::faderGeometry({x, y, width, height}, position);
    const float glow = limiterGlow;

    g.setGradientFill(juce::ColourGradient(Colour(0xff100b08), f.slotX, 0.0f, Colour(0xff39271a),
                                           f.slotX + f.slotWidth, 0.0f, false));
    g.fillRoundedRectangle(f.slot, 3.0f);

    // The glow is strongest at the fader's position and fades to nothing at the slot's lower end.
    g.setGradientFill(juce::ColourGradient(Colour(0xffffce72).withAlpha(juce::jlimit(0.0f, 1.0f, glow)), f.centreX,
                                           position, Colour(0x00ff8c23), f.centreX, f.top + f.length, false));
    g.fillRect(f.glow);

    g.setColour(Colour(0xff89684b));
    for (int tickY : f.tickY)
        g.drawHorizontalLine(tickY, f.tickLeft, f.tickRight);

    fillShadow(g, f.capShadow, Colour(0x98000000), false, 2.0f);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(faderCapImage, f.cap, juce::RectanglePlacement::stretchToFit);
    if (glow < 1.0f)
        wash(g, faderCapImage, f.cap, Colour(0xff302c29).withAlpha(juce::jlimit(0.0f, 1.0f, (1.0f - glow) * 0.54f)));
}

juce::Label* ZephaneEditor::MetalLook::createSliderTextBox(juce::Slider& slider)
{
    // The slider takes ownership of the returned label, so valueLabel only refers to it. This cast
    // is checked, and a slider that is not a Dial simply gets its label.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
    // A dial reaches its own text box through this record (the layout sets its font).
    if (auto* dial = dynamic_cast<Dial*>(&slider))
        dial->valueLabel = label;
    return label;
}

void ZephaneEditor::MetalLook::drawLabel(juce::Graphics& g, juce::Label& label)
{
    // Only the property's presence counts, not its value. A label being edited goes to the stock
    // drawing as well.
    if (!label.getProperties().contains("zephane-percent") || label.isBeingEdited())
    {
        juce::LookAndFeel_V2::drawLabel(g, label);
        return;
    }

    // Embossed: a dark shadow below, a faint highlight above, a warm gradient face.
    const auto text = label.getText();
    const auto b = label.getLocalBounds().toFloat();
    // One pixel is left free on each side; a label narrower than two pixels gets width 0 instead
    // of a negative one.
    const auto area = [&b](float top) {
        return juce::Rectangle<float>(b.getX() + 1.0f, top, std::max(0.0f, b.getWidth() - 2.0f),
                                      std::max(0.0f, b.getHeight()));
    };
    g.setFont(label.getFont());
    g.setColour(Colour(0xff180f09).withAlpha(0.85f));
    g.drawText(text, area(b.getY() + 1.0f), juce::Justification::centred, true);
    g.setColour(Colour(0xffbc9565).withAlpha(0.3f));
    g.drawText(text, area(b.getY() - 1.0f), juce::Justification::centred, true);
    // The face must come last: it covers the middle of both offset copies, leaving just their
    // one-pixel fringes visible.
    g.setGradientFill(juce::ColourGradient(Colour(0xffffe7bb), 0.0f, b.getY() + 2.0f, Colour(0xffc49e6d), 0.0f,
                                           b.getY() + b.getHeight() - 2.0f, false));
    g.drawText(text, area(b.getY()), juce::Justification::centred, true);
}
