// Writes a contact sheet of the embedded artwork as the editor prepares it, with every design
// rectangle outlined and labelled, so a person can check at a glance that it all lines up.
//
// Usage: telleran-contact-sheet [output.png]     (default: artwork-contact-sheet.png)
#include "cli/CommandLine.h"
#include "editor/DesignLayout.h"
#include "editor/ImagePreparation.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Draws one tall image from top to bottom and saves it as a PNG. Three full-size panels come
// first: the backdrop with outlines, the assembled editor, and the sprite sheet with outlines.
// Rows of prepared images, cut-out sprites and film frames follow. The panels share one mapping
// from design coordinates to sheet pixels, so an outline that misses its artwork points to a
// mismatch between the rectangle and the image. A running y position, advanced after each block,
// ties the drawing order to the fixed sheet height.
constexpr int margin = 24;

struct Panel
{
    juce::Graphics& g;
    juce::Rectangle<float> area; // where the 2048 x 683 design space lands

    // Scales each axis on its own, then shifts by the panel's corner. With a panel 2172 wide at x
    // 24, design x 1024 becomes 24 + 1024 * 2172 / 2048 = 1110.
    juce::Rectangle<float> map(const design::Area& a) const
    {
        const float sx = area.getWidth() / (float)design::width,
                    sy = area.getHeight() / (float)design::height;
        return {area.getX() + (float)a.x * sx, area.getY() + (float)a.y * sy, (float)a.w * sx,
                (float)a.h * sy};
    }

    void outline(const design::Area& a, juce::Colour colour, const juce::String& label,
                 bool labelBelow = false) const
    {
        const auto r = map(a);
        g.setColour(colour);
        g.drawRect(r, 1.5f);
        g.setFont(juce::Font(13.0f, juce::Font::bold));
        // Measured with the font set just above, so the order matters; the extra 6 leaves about 3
        // pixels on each side of the centred text.
        const float w = g.getCurrentFont().getStringWidthFloat(label) + 6.0f;
        // The 15 pixel tag sits outside the rectangle, touching its top or bottom edge, so it does
        // not cover the artwork being checked. Callers choose the side to keep neighbouring labels
        // apart.
        const auto tag =
            juce::Rectangle<float>(r.getX(), labelBelow ? r.getBottom() : r.getY() - 15.0f, w, 15.0f);
        g.setColour(juce::Colours::black.withAlpha(0.72f));
        g.fillRect(tag);
        g.setColour(colour);
        g.drawText(label, tag, juce::Justification::centred, false);
    }
};

void heading(juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setColour(juce::Colour(0xff2a1d12));
    g.setFont(juce::Font(20.0f, juce::Font::bold));
    g.drawText(text, juce::Rectangle<float>(x, y, 1800.0f, 26.0f), juce::Justification::centredLeft, false);
}

void drawBoxed(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r,
               const juce::String& label)
{
    g.setColour(juce::Colour(0xffcfc6b6));
    g.fillRect(r);
    // Keeps the image's proportions inside the box; the fill drawn before it shows through
    // transparent parts and any space left over.
    g.drawImage(image, r, juce::RectanglePlacement::centred);
    g.setColour(juce::Colour(0xff6b5a48));
    g.drawRect(r, 1.0f);
    g.setFont(juce::Font(13.0f));
    // Prints the image's own pixel size, not the size of the box it was scaled into.
    g.drawText(label + "  " + juce::String(image.getWidth()) + " x " + juce::String(image.getHeight()),
               r.withY(r.getBottom() + 2.0f).withHeight(16.0f), juce::Justification::centredLeft, true);
}

// The panel as the full-chain editor shows it at rest: backdrop, sprites, knobs, lamps, caps, card.
void drawAssembledPanel(juce::Graphics& g, const Panel& p, const juce::Image& backdrop,
                        const juce::Image& sheet, const juce::Image& knob, const artwork::LampImages& lamps,
                        const juce::Image& card)
{
    // Later layers cover earlier ones, so the backdrop must come first and the card last.
    g.drawImage(backdrop, p.area);
    g.drawImage(sheet, p.area);
    for (const auto& k : design::knobDesignAreas)
    {
        const auto r = p.map(k);
        // Grows the knob by 4.9 percent of its width on every side, so an area 100 wide is drawn
        // 109.8 wide, centred on the same point.
        g.drawImage(knob, r.expanded(r.getWidth() * 0.049f));
    }
    for (const auto& l : design::tapeLampAreas)
        g.drawImage(lamps.ledOff, p.map(l));
    g.drawImage(lamps.ledOn, p.map(design::clipLamp));
    const auto cap = artwork::cropSprite(sheet, design::faderCapArea.x, design::faderCapArea.y,
                                         design::faderCapArea.w, design::faderCapArea.h);
    // The cap is cut from its place in the sprite sheet but drawn at this fixed spot in design
    // coordinates, which does not follow changes to the fader areas.
    g.drawImage(cap, p.map({1805, 420, 45, 44}));
    g.drawImage(card, p.map(design::cardRest));
}

void drawRectangles(const Panel& p)
{
    const auto plate = juce::Colour(0xff38c4ff), scene = juce::Colour(0xffffd23a),
               knob = juce::Colour(0xff7dff6a), text = juce::Colour(0xffff5ec8),
               limiter = juce::Colour(0xffff8a3a);
    // Matched by index to the plate, caption and scene arrays, so reordering those means
    // reordering these names.
    const char* names[] = {"BODY", "TAPE", "SHEEN", "ATTACK", "DENSITY"};
    for (int s = 0; s < 5; ++s)
    {
        p.outline({design::plateX[s], design::plateY, design::plateWidth[s], design::plateHeight}, plate,
                  juce::String("plate ") + names[s], true);
        p.outline({design::captionX[s], design::captionY, design::captionWidth[s], design::captionHeight},
                  text, "caption");
        p.outline(design::sceneDesignAreas[s], scene, juce::String("scene ") + names[s]);
    }
    // Follows the order of the knob areas, with the two gain-style ends first; the loop count must
    // match this list.
    const char* dials[] = {"in", "out", "body", "tape", "sheen", "attack", "density"};
    for (int k = 0; k < 7; ++k)
        p.outline(design::knobDesignAreas[k], knob, dials[k], true);
    for (int r = 0; r < 2; ++r)
    {
        p.outline(design::reelAreas[r], knob, "reel " + juce::String(r));
        p.outline(design::tapeLampAreas[r], knob, "lamp");
        p.outline(design::faderAreas[r], limiter, r == 0 ? "fader threshold" : "fader release", true);
    }
    p.outline(design::faderCapArea, knob, "cap");
    p.outline(design::limiterPanel, limiter, "limiter panel");
    p.outline(design::limiterSwitch, limiter, "switch");
    p.outline(design::meterArea, limiter, "meter");
    p.outline(design::thresholdCaption, text, "THRESHOLD");
    p.outline(design::releaseCaption, text, "RELEASE", true);
    p.outline(design::makerBadge, text, "badge", true);
    p.outline(design::clipLamp, knob, "clip", true);
    p.outline(design::cardFrame, scene, "card frame");
    p.outline(design::cardRest, scene, "card", true);
    // These two rectangles are written out here in design coordinates, so they must be edited by
    // hand if the areas they show move.
    p.outline({1665, 246, 111, 38}, text.withAlpha(0.6f), "erase 5", true);
    p.outline({132, 185, 154, 186}, text.withAlpha(0.6f), "erase 6", true);
}

juce::Image makeContactSheet()
{
    const auto backdropSource = artwork::loadImage("IvoryFieldBackdrop_pixels");
    const auto sheet = artwork::loadImage("IvoryFieldSprites_pixels");
    const auto knob = artwork::loadImage("ZephaneKnob_pixels");
    const auto lamps = artwork::loadLamps(true);
    const auto solar = artwork::loadSolarImages();
    const auto cardFront = artwork::makeCardFront();
    const auto cardBack = artwork::drawCardBack();
    auto erased = backdropSource;
    artwork::eraseCaptions(erased, 0, 6);

    // Without a backdrop the sheet falls back to this size, so the layout below still has usable
    // dimensions.
    const int panelW = backdropSource.isValid() ? backdropSource.getWidth() : 2172;
    const int panelH = backdropSource.isValid() ? backdropSource.getHeight() : 724;
    const int width = panelW + 2 * margin;
    // Each panel takes 40 pixels beyond its height for heading and gap, the image rows get 440 and
    // the film 660. With a panel 724 high the sheet is 3440 and drawing ends at 3364. Anything
    // that advances y further must be added here too, or it falls off the bottom.
    const int height = margin + 3 * (panelH + 40) + 440 + 660 + margin;
    juce::Image out(juce::Image::RGB, width, height, true);
    juce::Graphics g(out);
    g.fillAll(juce::Colour(0xffe9e2d4));
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);

    float y = (float)margin;
    const auto panelArea = [&](float top)
    { return juce::Rectangle<float>((float)margin, top, (float)panelW, (float)panelH); };

    heading(g, "Backdrop with every design rectangle", (float)margin, y);
    y += 30.0f;
    g.drawImage(backdropSource, panelArea(y));
    drawRectangles({g, panelArea(y)});
    y += (float)panelH + 10.0f;

    heading(
        g,
        "Assembled at rest: captions erased, sprites, knobs, lamps, fader cap and card at their rectangles",
        (float)margin, y);
    y += 30.0f;
    drawAssembledPanel(g, {g, panelArea(y)}, erased, sheet, knob, lamps, cardFront);
    y += (float)panelH + 10.0f;

    heading(g, "Sprite sheet alone (checkerboard shows transparency)", (float)margin, y);
    y += 30.0f;
    // Has to be painted before the sheet, as it is visible only through the transparent parts.
    g.fillCheckerBoard(panelArea(y), 24.0f, 24.0f, juce::Colour(0xff9a9a9a), juce::Colour(0xff6e6e6e));
    g.drawImage(sheet, panelArea(y));
    drawRectangles({g, panelArea(y)});
    y += (float)panelH + 14.0f;

    heading(g, "Prepared images", (float)margin, y);
    y += 30.0f;
    float x = (float)margin;
    // Captures x and y by reference: each call draws at the current position and moves x on by the
    // box width plus 18, so call order is left-to-right order.
    const auto box = [&](const juce::Image& image, float w, float h, const juce::String& label)
    {
        drawBoxed(g, image, {x, y, w, h}, label);
        x += w + 18.0f;
    };
    box(knob, 192, 192, "knob");
    box(lamps.ledOff, 96, 96, "ledOff");
    box(lamps.ledOn, 96, 96, "ledOn");
    box(lamps.ledHalo, 96, 96, "ledHalo");
    box(lamps.meterLedOffSource, 96, 96, "bar off");
    box(lamps.meterLedOnSource, 96, 96, "bar on");
    box(lamps.meterPeakLedSource, 96, 96, "bar peak");
    box(cardFront, 250, 350, "cardFront");
    box(cardBack, 256, 358, "cardBack");
    box(solar.sunspots, 220, 152, "sunspots");
    // Pieces cut from the sprite sheet, below the knob and lamps.
    x = (float)margin;
    // Clears the 192 pixel knob box and its label, but not the taller cards. The eight pieces
    // advance 106 pixels each and end before x 872, while the first card starts at 918, so the two
    // do not meet.
    y += 230.0f;
    const auto piece = [&](const design::Area& a, const juce::String& label)
    {
        box(artwork::cropSprite(sheet, a.x, a.y, a.w, a.h), 90, 80, label);
        // Takes back 2 of the 18 pixels box() added, giving a step of 90 + 16 = 106.
        x -= 2.0f;
    };
    const char* names[] = {"Body", "Tape", "Sheen", "Attack", "Density"};
    for (int s = 0; s < 5; ++s)
        piece(design::sceneDesignAreas[s], names[s]);
    piece(design::reelAreas[0], "reel 0");
    piece(design::reelAreas[1], "reel 1");
    piece(design::faderCapArea, "cap");
    // With the 230 above, y has moved 380, just past the card back: 358 high plus 18 for its
    // label.
    y += 150.0f;

    heading(g, "Film frames 0..35, warm and pale (frames 4..35 play; 0..3 blend in before the wrap)",
            (float)margin, y);
    y += 30.0f;
    for (int set = 0; set < 2; ++set)
    {
        const auto& frames = set == 0 ? solar.footage : solar.pale;
        // Each grid is 604 wide, so a step of 720 leaves 116 pixels between the two sets.
        const float left = (float)margin + (float)set * 720.0f;
        g.setColour(juce::Colour(0xff1c1410));
        g.fillRect(left, y, 6 * 100.0f + 4.0f, 6 * 100.0f + 4.0f);
        for (int i = 0; i < artwork::filmFrameCount; ++i)
        {
            // Six frames to a row, 96 pixels each on a 100 pixel step. Frame 7 lands in column 1,
            // row 1, at left + 104 and y + 104. The dark background holds six rows, so more than
            // 36 frames would run past it.
            const auto r = juce::Rectangle<float>(left + 4.0f + 100.0f * (float)(i % 6),
                                                  y + 4.0f + 100.0f * (float)(i / 6), 96, 96);
            g.drawImage(frames[(size_t)i], r);
            g.setColour(juce::Colours::white.withAlpha(0.8f));
            g.setFont(juce::Font(12.0f));
            g.drawText(juce::String(i), r.reduced(3.0f), juce::Justification::topLeft, false);
        }
    }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    // Created first so that it outlives every image, font and graphics object used below.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    // A relative name is resolved against the working directory; an absolute path is taken as it
    // is.
    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile(
        argc > 1 ? argv[1] : "artwork-contact-sheet.png");
    const auto image = makeContactSheet();

    // The output stream appends to an existing file, so without this a second run would write its
    // PNG after the old one.
    path.deleteFile();
    juce::FileOutputStream stream(path);
    juce::PNGImageFormat png;
    // The stream is checked first, so nothing is encoded into a file that did not open; either
    // failure ends in the same message and the tool's failure result.
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        return cli::Tool{"telleran-contact-sheet", "usage: telleran-contact-sheet [FILE.png]\n"}.fail(
            "cannot write " + path.getFullPathName());
    std::cout << "wrote " << path.getFullPathName() << "\n";
    return 0;
}
