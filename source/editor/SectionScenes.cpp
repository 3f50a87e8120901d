#include "ZephaneEditor.h"

#include "editor/SceneGeometry.h"
#include "processor/SectionTable.h"

namespace
{
using juce::Colour;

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


} // namespace

void ZephaneEditor::drawBodyScene(juce::Graphics& g, juce::Rectangle<float> Rf, float a, float e)
{
    const auto body = scenes::bodyFigure(Rf, a, bodyPulse, e);
    if (a > 0.0f)
        fillRadialEllipse(g, body.glow, body.centre, withAlpha(Colour(0xffff991c), body.glowAlpha),
                          Colour(0x00ff991c));
    g.setOpacity(body.spriteOpacity);
    drawInto(g, sectionSprites[bodySection], body.sprite);
}

void ZephaneEditor::drawTapeScene(juce::Graphics& g, float a, float e)
{
    for (size_t j = 0; j < reelImages.size(); ++j)
    {
        const auto reel = designArea(design::reelDrawAreas[j]).toFloat();
        juce::Graphics::ScopedSaveState turned(g);
        g.addTransform(juce::AffineTransform::rotation(reelAngle, reel.getCentreX(), reel.getCentreY()));
        drawInto(g, reelImages[j], reel);
    }

    const float lamp = scenes::tapeLampLevel(pulsedLevel, levelDisplay, a, e);
    for (const auto& lampArea : design::tapeLampAreas)
    {
        const auto L = designArea(lampArea).toFloat();
        g.setColour(withAlpha(Colour(0xff362719), e));
        g.fillEllipse(scenes::lampSocket(L));
        g.setOpacity(e);
        drawInto(g, ledOff, L);
        g.setOpacity(lamp);
        drawInto(g, ledOn, L);
    }
}

// One film frame of the sun, pale and footage versions cross-faded by the activity's smoothstep.
void ZephaneEditor::drawSolarFrame(juce::Graphics& g, const scenes::SheenSizes& sun, int index, float alpha)
{
    if (sun.mix < 0.999f)
    {
        g.setOpacity(alpha);
        drawInto(g, solarPaleFrames[(size_t)index], sun.frame);
    }
    if (sun.mix > 0.0f)
    {
        g.setOpacity(sun.mix * alpha);
        drawInto(g, solarFootageFrames[(size_t)index], sun.frame);
    }
}

void ZephaneEditor::drawSheenScene(juce::Graphics& g, juce::Rectangle<float> Rf, float a, float e)
{
    if (a <= 0.0f)
        return;
    const auto sun = scenes::sheenSizes(Rf, a, e, sheenDrive);
    const auto tint = Colour(0xffffdf93).interpolatedWith(Colour(0xffff3614), sun.mix);
    fillRadialEllipse(g, sun.glow, sun.centre, withAlpha(tint, sun.glowAlpha), tint.withAlpha(0.0f));

    {
        juce::Graphics::ScopedSaveState spun(g);
        g.addTransform(juce::AffineTransform::rotation(solarSpin, sun.centre.x, sun.centre.y));
        const auto frames = scenes::solarFrames(solarFrame, sun.strength);
        for (int k = 0; k < frames.count; ++k)
            drawSolarFrame(g, sun, frames.draws[(size_t)k].index, frames.draws[(size_t)k].alpha);
    }

    const float r2 = sun.sunspotRadius;
    juce::Graphics::ScopedSaveState clipped(g);
    juce::Path disc;
    disc.addEllipse(sun.centre.x - r2, sun.centre.y - r2, 2.0f * r2, 2.0f * r2);
    g.reduceClipRegion(disc);
    g.setOpacity(sun.strength * 0.9f);
    for (const auto& spot : scenes::sunspotAreas(sun.centre, r2, sunspotAngle))
        if (spot.visible)
            drawInto(g, sunspots, spot.area);
}

void ZephaneEditor::drawAttackScene(juce::Graphics& g, juce::Rectangle<float> Rf, float a, float e)
{
    const auto scope = scenes::attackScopeArea(Rf);
    g.setOpacity(1.0f);
    g.setColour(withAlpha(Colour(0xffffbd65), e * 0.14f));
    g.drawHorizontalLine(juce::roundToInt(scope.midY), scope.x0, scope.x0 + scope.width);
    if (levelDisplay < 0.003f)
        return;

    const auto points = scenes::attackTrace(scope, scopeBuffer, scenes::attackGain(scopeBuffer, a));
    juce::Path trace;
    trace.preallocateSpace(3 * scenes::scopePoints);
    trace.startNewSubPath(points[0]);
    for (size_t n = 1; n < points.size(); ++n)
        trace.lineTo(points[n]);

    const float L = scenes::attackStrokeLevel(levelDisplay, e);
    g.setColour(withAlpha(Colour(0xffff8a28), (levelRise * 0.16f + 0.12f) * L));
    g.strokePath(trace, juce::PathStrokeType(4.3f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour(withAlpha(Colour(0xffffce72), L));
    g.strokePath(trace, juce::PathStrokeType(1.15f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void ZephaneEditor::drawDensityScene(juce::Graphics& g, juce::Rectangle<float> Rf, float a, float e)
{
    if (a <= 0.0f)
        return;
    const auto cloud = scenes::densityCloud(Rf, a, e, densityDrive, densitySpin);
    g.setOpacity(1.0f);
    for (const auto& dot : cloud.dots)
    {
        g.setColour(withAlpha(Colour(0xffff8326), cloud.haloAlpha * dot.brightness));
        g.fillEllipse(scenes::densityHalo(dot));
        g.setColour(withAlpha(Colour(0xffffcc73).interpolatedWith(Colour(0xfffff0c7), dot.whiteness), dot.brightness));
        g.fillEllipse(dot.centre.x - dot.size * 0.5f, dot.centre.y - dot.size * 0.5f, dot.size, dot.size);
    }
}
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
        g.setOpacity(e);
        switch (i)
        {
        case bodySection: drawBodyScene(g, Rf, a, e); break;
        case tapeSection: drawTapeScene(g, a, e); break;
        case sheenSection: drawSheenScene(g, Rf, a, e); break;
        case attackSection: drawAttackScene(g, Rf, a, e); break;
        case densitySection: drawDensityScene(g, Rf, a, e); break;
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
