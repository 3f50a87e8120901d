/*
 * Draws the limiter's on/off switch. A click sets pressLevel to 1 and asks for a repaint;
 * paintButton hands that level and the mouse state to the shared geometry, then paints well, face,
 * rim, lamp and word from back to front. The colours blend by onLevel, while the word follows the
 * toggle state, so the two can differ while onLevel is between 0 and 1.
 */
#include "ZephaneEditor.h"

#include "editor/ControlGeometry.h"
#include "editor/PanelFont.h"

void ZephaneEditor::LimiterSwitch::clicked()
{
    pressLevel = 1.0f;
    repaint();
}

void ZephaneEditor::LimiterSwitch::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    using juce::Colour;
    const float on = onLevel;
    const auto s = controls::switchGeometry((float)getWidth(), (float)getHeight(), down, pressLevel);

    g.setColour(Colour(0xff20140c));
    g.fillRoundedRectangle(s.well, s.corner);

    g.setGradientFill(juce::ColourGradient(Colour(0xff544a3f).interpolatedWith(Colour(0xff98704a), on), 0.0f,
                                           s.face.getY(), Colour(0xff25211e), 0.0f, s.face.getBottom(), false));
    g.fillRoundedRectangle(s.face, s.corner * 0.75f);

    g.setColour(Colour(0xff817266).interpolatedWith(Colour(0xffffc270), on));
    g.drawRoundedRectangle(s.rim, s.corner * 0.7f, highlighted ? 0.9f : 0.55f);

    const float halo = 4.8f, dot = 1.6f;
    // The gradient reaches zero alpha exactly at the circle's radius, so the glow shows no edge.
    // Its centre has alpha 0.275 at onLevel 0.5.
    g.setGradientFill(juce::ColourGradient(Colour(0xffffbb55).withAlpha(juce::jlimit(0.0f, 1.0f, on * 0.55f)), s.lamp,
                                           Colour(0x00ff9f35), s.lamp.translated(halo, 0.0f), true));
    g.fillEllipse(s.lamp.x - halo, s.lamp.y - halo, 2.0f * halo, 2.0f * halo);
    g.setColour(Colour(0xff645342).interpolatedWith(Colour(0xffffd484), on));
    g.fillEllipse(s.lamp.x - dot, s.lamp.y - dot, 2.0f * dot, 2.0f * dot);

    g.setColour(Colour(0xffc8beb1).interpolatedWith(Colour(0xffffe0a4), on));
    g.setFont(arialFont(s.face.getHeight() * 0.66f));
    g.drawText(getToggleState() ? "ON" : "OFF", s.text, juce::Justification::centred, true);
}
