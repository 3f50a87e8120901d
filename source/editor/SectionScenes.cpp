#include "ZephaneEditor.h"

#include "editor/SceneGeometry.h"
#include "processor/SectionTable.h"

namespace
{
using juce::Colour;

// What the scenes draw with: the editor's display values and pictures of the moment.
struct SceneInputs
{
    float bodyPulse, reelAngle, levelDisplay, pulsedLevel, levelRise, solarFrame, sheenDrive, solarSpin,
        sunspotAngle, densityDrive, densitySpin;
    const std::array<float, AnalysisFeed::scopeSize>& scope;
    const juce::Image &bodySprite, &ledOn, &ledOff, &sunspots;
    const std::array<juce::Image, 2>& reels;
    const std::array<juce::Image, 36>&paleFrames, &footageFrames;
    std::array<juce::Rectangle<float>, 2> reelAreas, lampAreas;
};

Colour withAlpha(Colour c, float alpha)
{
    return c.withAlpha(juce::jlimit(0.0f, 1.0f, alpha));
}

void drawInto(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid())
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit);
}

void fillRadialEllipse(juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> centre, Colour inner,
                       Colour outer)
{
    g.setGradientFill(juce::ColourGradient(inner, centre, outer, {area.getRight(), centre.y}, true));
    g.fillEllipse(area);
}

void drawBodyScene(juce::Graphics& g, const SceneInputs& in, juce::Rectangle<float> Rf, float a, float e)
{
    const auto body = scenes::bodyFigure(Rf, a, in.bodyPulse, e);
    if (a > 0.0f)
        fillRadialEllipse(g, body.glow, body.centre, withAlpha(Colour(0xffff991c), body.glowAlpha),
                          Colour(0x00ff991c));
    g.setOpacity(body.spriteOpacity);
    drawInto(g, in.bodySprite, body.sprite);
}

void drawTapeScene(juce::Graphics& g, const SceneInputs& in, float a, float e)
{
    for (size_t j = 0; j < 2; ++j)
    {
        const auto reel = in.reelAreas[j];
        juce::Graphics::ScopedSaveState turned(g);
        g.addTransform(juce::AffineTransform::rotation(in.reelAngle, reel.getCentreX(), reel.getCentreY()));
        drawInto(g, in.reels[j], reel);
    }

    const float lamp = scenes::tapeLampLevel(in.pulsedLevel, in.levelDisplay, a, e);
    for (const auto& L : in.lampAreas)
    {
        g.setColour(withAlpha(Colour(0xff362719), e));
        g.fillEllipse(scenes::lampSocket(L));
        g.setOpacity(e);
        drawInto(g, in.ledOff, L);
        g.setOpacity(lamp);
        drawInto(g, in.ledOn, L);
    }
}

// One film frame of the sun, pale and footage versions cross-faded by the activity's smoothstep.
void drawSolarFrame(juce::Graphics& g, const SceneInputs& in, const scenes::SheenSizes& sun, int index, float alpha)
{
    if (sun.mix < 0.999f)
    {
        g.setOpacity(alpha);
        drawInto(g, in.paleFrames[(size_t)index], sun.frame);
    }
    if (sun.mix > 0.0f)
    {
        g.setOpacity(sun.mix * alpha);
        drawInto(g, in.footageFrames[(size_t)index], sun.frame);
    }
}

void drawSheenScene(juce::Graphics& g, const SceneInputs& in, juce::Rectangle<float> Rf, float a, float e)
{
    if (a <= 0.0f)
        return;
    const auto sun = scenes::sheenSizes(Rf, a, e, in.sheenDrive);
    const auto tint = Colour(0xffffdf93).interpolatedWith(Colour(0xffff3614), sun.mix);
    fillRadialEllipse(g, sun.glow, sun.centre, withAlpha(tint, sun.glowAlpha), tint.withAlpha(0.0f));

    {
        juce::Graphics::ScopedSaveState spun(g);
        g.addTransform(juce::AffineTransform::rotation(in.solarSpin, sun.centre.x, sun.centre.y));
        const auto frames = scenes::solarFrames(in.solarFrame, sun.strength);
        for (int k = 0; k < frames.count; ++k)
            drawSolarFrame(g, in, sun, frames.draws[(size_t)k].index, frames.draws[(size_t)k].alpha);
    }

    const float r2 = sun.sunspotRadius;
    juce::Graphics::ScopedSaveState clipped(g);
    juce::Path disc;
    disc.addEllipse(sun.centre.x - r2, sun.centre.y - r2, 2.0f * r2, 2.0f * r2);
    g.reduceClipRegion(disc);
    g.setOpacity(sun.strength * 0.9f);
    for (const auto& spot : scenes::sunspotAreas(sun.centre, r2, in.sunspotAngle))
        if (spot.visible)
            drawInto(g, in.sunspots, spot.area);
}

void drawAttackScene(juce::Graphics& g, const SceneInputs& in, juce::Rectangle<float> Rf, float a, float e)
{
    const auto scope = scenes::attackScopeArea(Rf);
    g.setOpacity(1.0f);
    g.setColour(withAlpha(Colour(0xffffbd65), e * 0.14f));
    g.drawHorizontalLine(juce::roundToInt(scope.midY), scope.x0, scope.x0 + scope.width);
    if (in.levelDisplay < 0.003f)
        return;

    const auto points = scenes::attackTrace(scope, in.scope, scenes::attackGain(in.scope, a));
    juce::Path trace;
    trace.preallocateSpace(3 * scenes::scopePoints);
    trace.startNewSubPath(points[0]);
    for (size_t n = 1; n < points.size(); ++n)
        trace.lineTo(points[n]);

    const float L = scenes::attackStrokeLevel(in.levelDisplay, e);
    g.setColour(withAlpha(Colour(0xffff8a28), (in.levelRise * 0.16f + 0.12f) * L));
    g.strokePath(trace, juce::PathStrokeType(4.3f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour(withAlpha(Colour(0xffffce72), L));
    g.strokePath(trace, juce::PathStrokeType(1.15f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void drawDensityScene(juce::Graphics& g, const SceneInputs& in, juce::Rectangle<float> Rf, float a, float e)
{
    if (a <= 0.0f)
        return;
    const auto cloud = scenes::densityCloud(Rf, a, e, in.densityDrive, in.densitySpin);
    g.setOpacity(1.0f);
    for (const auto& dot : cloud.dots)
    {
        g.setColour(withAlpha(Colour(0xffff8326), cloud.haloAlpha * dot.brightness));
        g.fillEllipse(scenes::densityHalo(dot));
        g.setColour(withAlpha(Colour(0xffffcc73).interpolatedWith(Colour(0xfffff0c7), dot.whiteness), dot.brightness));
        g.fillEllipse(dot.centre.x - dot.size * 0.5f, dot.centre.y - dot.size * 0.5f, dot.size, dot.size);
    }
}
} // namespace

void ZephaneEditor::drawSectionScene(juce::Graphics& g, int i)
{
    const auto R = sceneAreas[(size_t)i];
    const auto& layoutImage = isFullChain(variant) ? backdrop : sectionPlate;
    if (!layoutImage.isValid() || R.getWidth() <= 0 || R.getHeight() <= 0)
        return;

    const auto& dial = dials[(size_t)dialOfSection(i)];
    const float e = dial.enableLevel, a = dial.activity;
    const auto Rf = R.toFloat();

    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(R);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);

    if (e > 0.001f)
    {
        const SceneInputs in{bodyPulse,
                             reelAngle,
                             levelDisplay,
                             pulsedLevel,
                             levelRise,
                             solarFrame,
                             sheenDrive,
                             solarSpin,
                             sunspotAngle,
                             densityDrive,
                             densitySpin,
                             scopeBuffer,
                             sectionSprites[0],
                             ledOn,
                             ledOff,
                             sunspots,
                             reelImages,
                             solarPaleFrames,
                             solarFootageFrames,
                             {designArea(design::reelAreas[0].x, 249, 125, 125).toFloat(),
                              designArea(design::reelAreas[1].x, 249, 125, 125).toFloat()},
                             {designArea(design::tapeLampAreas[0]).toFloat(),
                              designArea(design::tapeLampAreas[1]).toFloat()}};
        g.setOpacity(e);
        switch (i)
        {
        case 0: drawBodyScene(g, in, Rf, a, e); break;
        case 1: drawTapeScene(g, in, a, e); break;
        case 2: drawSheenScene(g, in, Rf, a, e); break;
        case 3: drawAttackScene(g, in, Rf, a, e); break;
        case 4: drawDensityScene(g, in, Rf, a, e); break;
        default: break;
        }
    }
    if (e < 0.999f)
    {
        g.setOpacity(1.0f);
        g.setColour(withAlpha(Colour(0xffa9a9a9), 1.0f - e));
        g.setFont(juce::Font((float)getHeight() * 0.038f, juce::Font::bold));
        g.drawText("OFF", R, juce::Justification::centred, true);
    }
}
