#include "ZephaneEditor.h"

#include "editor/DevicePixels.h"
#include "editor/ImagePreparation.h"
#include "editor/MeterGeometry.h"
#include "editor/PanelFont.h"
#include "editor/scenes/SceneColours.h"
#include "processor/SectionTable.h"

#include <algorithm>
#include <cmath>

namespace
{
using juce::Colour;

const Colour captionOff{0xffa7a29a}, captionOn{0xfff9e6c6};

juce::Rectangle<int> captionArea(int section)
{
    return {design::captionX[section], design::captionY, design::captionWidth[section], design::captionHeight};
}
} // namespace

void ZephaneEditor::paint(juce::Graphics& g)
{
    if (isFullChain(variant))
        paintFullChain(g);
    else
        paintSection(g, variant);
}

bool ZephaneEditor::coversEveryPixel(const juce::Image& picture) const
{
    // Copied 1:1 onto device pixels that fall on whole editor pixels: at a whole-number scale,
    // painted at the scale it was prepared for (or at 1). Elsewhere the tiles' edges blend.
    const bool wholeScale = preparedScale == std::floor(preparedScale);
    return wholeScale && (preparedScale == 1.0f || paintedScale == preparedScale) &&
           picture.getBounds() == getLocalBounds() * (int)preparedScale;
}

void ZephaneEditor::paintFullChain(juce::Graphics& g)
{
    const float H = (float)getHeight();
    const float on = limiterSwitch.onLevel;

    paintedScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!coversEveryPixel(backdrop))
        g.fillAll(juce::Colours::white);
    if (backdrop.isValid())
    {
        std::array<juce::Rectangle<int>, numSections + 1> covered;
        std::array<juce::Rectangle<int>, numSections> scenes;
        auto count = areasScenesCover(scenes);
        std::copy_n(scenes.begin(), count, covered.begin());
        // The meter copied from its pixels brings the backdrop beneath it along.
        if (meterCopiedWhole())
            covered[count++] = meterPixels.area();
        backdropTiles.draw(g, backdrop, preparedScale, covered.data(), count);
    }
    drawMakerBadge(g);
    if (g.clipRegionIntersects(designArea(design::cardFrame)))
        drawCardAnimation(g);

    // The meter and faders inside it repaint each tick; with the limiter on there is no shade.
    if (on < 1.0f && g.clipRegionIntersects(limiterPanelArea))
    {
        const auto panel = limiterPanelArea.toFloat();
        g.setColour(Colour(0xff272622).withAlpha((1.0f - on) * 0.39f));
        g.fillRoundedRectangle(panel, panel.getWidth() * 0.059f);
    }

    const auto threshold = designArea(design::thresholdCaption);
    const auto release = designArea(design::releaseCaption);
    if (g.clipRegionIntersects(threshold) || g.clipRegionIntersects(release))
    {
        g.setColour(Colour(0xff34302b).interpolatedWith(Colour(0xff302011), on));
        g.setFont(juce::Font(H * 0.025f, juce::Font::bold));
        g.drawFittedText("THRESHOLD", threshold, juce::Justification::centred, 1, 0.0f);
        g.drawFittedText("RELEASE", release, juce::Justification::centred, 1, 0.0f);
    }

    for (int i = 0; i < numSections; ++i)
    {
        const float enabled = dials[(size_t)dialOfSection(i)].enableLevel;
        const auto plate = designArea(geometry::plateArea(i));
        if (enabled < 1.0f && g.clipRegionIntersects(plate))
        {
            g.setColour(colours::plateShade.withAlpha((1.0f - enabled) * colours::fullChainShadeStrength));
            g.fillRoundedRectangle(plate.toFloat(), 5.0f);
        }
        if (g.clipRegionIntersects(sceneAreas[(size_t)i]))
            drawSectionScene(g, i);

        const auto caption = designArea(captionArea(i).getX(), captionArea(i).getY(), captionArea(i).getWidth(),
                                        captionArea(i).getHeight());
        const float fontHeight = H * 0.045f;
        if (g.clipRegionIntersects(captionInk(i, caption, fontHeight)))
        {
            g.setColour(captionOff.interpolatedWith(captionOn, enabled));
            g.setFont(arialFont(fontHeight));
            g.drawText(sectionCaptions[dialOfSection(i)], caption, juce::Justification::centred, true);
        }
    }

    if (g.clipRegionIntersects(meterArea))
        drawMeter(g);
}

void ZephaneEditor::drawMeterPlate(juce::Graphics& g)
{
    g.setColour(Colour(0xff382519));
    g.fillRoundedRectangle(meterArea.toFloat(), 7.0f);
}

bool ZephaneEditor::meterCopiedWhole() const
{
    // With the limiter on (its panel unshaded, the unlit LEDs at full strength), as it plays.
    return limiterSwitch.onLevel >= 1.0f && meterPixels.ready();
}

void ZephaneEditor::drawMeter(juce::Graphics& g)
{
    const auto m = meterArea.toFloat();
    const float on = limiterSwitch.onLevel;
    const float lit = meter::litLeds(meterLevel, on);
    if (meterCopiedWhole())
        return meterPixels.paint(g, lit);
    // Everything here lies inside the meter's area. Clipping near it first keeps each fill's clip
    // one rectangle however fragmented the repaint region is; the margin keeps the rasteriser's
    // edge arithmetic away from the rounded rectangle's own edge.
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(meterArea.expanded(1));
    drawMeterPlate(g);

    g.reduceClipRegion(meterArea);
    // The LEDs are prepared in device pixels and placed on whole device pixels.
    const float scale = preparedScale;
    for (int i = 0; i < meter::ledCount; ++i)
    {
        const auto at = meter::ledPosition(m * scale, i, meterLedOff.getWidth(), meterLedOff.getHeight());
        g.setOpacity(on * 0.55f + 0.45f);
        drawDevicePixels(g, meterLedOff, at.x, at.y, scale);
        if (lit - (float)i > 0.0f)
        {
            g.setOpacity(std::min(1.0f, lit - (float)i));
            drawDevicePixels(g, i == meter::ledCount - 1 ? meterPeakLed : meterLedOn, at.x, at.y, scale);
        }
    }
}

void ZephaneEditor::drawBadgePart(juce::Graphics& g, BadgeLayers::Part part, float glowAlpha, juce::Colour ink)
{
    const auto b = designArea(design::makerBadge).toFloat();
    const float h = b.getHeight();
    switch (part)
    {
        case BadgeLayers::plate:
            g.setColour(Colour(0xff121315));
            g.fillRoundedRectangle(b, h * 0.43f);
            g.setColour(Colour(0xffad895b));
            g.drawRoundedRectangle(b.reduced(0.6f), h * 0.41f, 1.0f);
            break;
        case BadgeLayers::glow:
        {
            const juce::Rectangle<float> glow(b.getX() + b.getWidth() * 0.06f, b.getY() + 1.0f,
                                              std::max(0.0f, b.getWidth() - b.getWidth() * 0.12f),
                                              std::max(0.0f, h - 2.0f));
            g.setGradientFill(juce::ColourGradient(Colour(0xffe09840).withAlpha(glowAlpha), glow.getCentre(),
                                                   Colour(0x00ff971c), {glow.getRight(), glow.getCentreY()}, true));
            g.fillRoundedRectangle(glow, h * 0.33f);
            break;
        }
        case BadgeLayers::ink:
            artwork::drawLogoMark(g, designArea(design::badgeMark).toFloat(), ink);
            g.setColour(ink);
            g.setFont(arialFont(h * 0.62f));
            g.drawText("Lyrovant", designArea(design::badgeText), juce::Justification::centred, true);
            break;
        case BadgeLayers::lamp:
        case BadgeLayers::halo:
            drawInto(g, part == BadgeLayers::lamp ? ledOff : ledHalo, designArea(design::badgeLamp).toFloat());
            break;
        case BadgeLayers::partCount:
            break;
    }
}

void ZephaneEditor::prepareBadgeLayers()
{
    badgeLayers.prepare(designArea(design::makerBadge), preparedScale,
                        [this](juce::Graphics& g, BadgeLayers::Part part) {
                            drawBadgePart(g, part, 1.0f, juce::Colours::white);
                        });
}

void ZephaneEditor::drawMakerBadge(juce::Graphics& g)
{
    const auto badgeArea = designArea(design::makerBadge);
    if (g.clipRegionIntersects(badgeArea))
    {
        const float glowAlpha = badgeFlash * 0.2f + 0.14f;
        const auto ink = Colour(0xfff0ddab)
                             .interpolatedWith(Colour(0xffffcc69), badgeFlash)
                             .interpolatedWith(Colour(0xffffa18a), badgeBlink * 0.32f);
        constexpr float lampOpacity = 0.72f;
        if (badgeLayers.ready())
            badgeLayers.paint(g, glowAlpha, ink, lampOpacity, badgeBlink);
        else
        {
            juce::Graphics::ScopedSaveState saved(g);
            g.reduceClipRegion(badgeArea.expanded(1)); // the badge draws nothing outside its own rectangle
            for (const auto part : {BadgeLayers::plate, BadgeLayers::glow, BadgeLayers::ink})
                drawBadgePart(g, part, glowAlpha, ink);
            g.setOpacity(lampOpacity);
            drawBadgePart(g, BadgeLayers::lamp, glowAlpha, ink);
            if (badgeBlink > 0.0f)
            {
                g.setOpacity(badgeBlink);
                drawBadgePart(g, BadgeLayers::halo, glowAlpha, ink);
            }
            g.setOpacity(1.0f);
        }
    }

    const auto clip = designArea(design::clipLamp);
    if (g.clipRegionIntersects(clip))
    {
        g.setOpacity(1.0f);
        drawInto(g, ledOn, clip.toFloat());
        if (eventLamp > 0.001f)
        {
            g.setOpacity(eventLamp);
            drawInto(g, ledHalo, clip.toFloat());
            g.setOpacity(1.0f);
        }
    }
}

void ZephaneEditor::paintSection(juce::Graphics& g, int v)
{
    paintedScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float W = (float)getWidth();
    const float enabled = dials[(size_t)dialOfSection(v)].enableLevel;
    const auto plate =
        designArea(geometry::plateArea(v)).toFloat();

    // Everything but the plate's shade, the scene and the caption is the same from tick to tick.
    if (panelLayer.isValid())
    {
        // The window is opaque: what a host would have shown beneath the tiles' blended edges.
        if (!coversEveryPixel(panelLayer))
            g.fillAll(juce::Colours::black);
        std::array<juce::Rectangle<int>, numSections> covered;
        backdropTiles.draw(g, panelLayer, preparedScale, covered.data(), areasScenesCover(covered));
    }
    else
        paintSectionPanel(g, v, true);

    juce::Path rounded;
    rounded.addRoundedRectangle(plate, W * 0.04f);
    // The scene lies inside the plate's straight edges, where the rounded clip cuts nothing: it is
    // copied under a plain rectangle, which the renderer copies far faster than a path's clip.
    const auto insideRounded = [&rounded](juce::Rectangle<float> r) {
        return rounded.contains(r.getTopLeft()) && rounded.contains(r.getTopRight()) &&
               rounded.contains(r.getBottomLeft()) && rounded.contains(r.getBottomRight());
    };
    const bool sceneInside = insideRounded(sceneAreas[(size_t)v].toFloat());
    if (enabled < 1.0f || !sceneInside)
    {
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(rounded);
        if (enabled < 1.0f)
        {
            g.setColour(colours::plateShade.withAlpha((1.0f - enabled) * colours::singleSectionShadeStrength));
            g.fillRect(plate);
        }
        if (!sceneInside && g.clipRegionIntersects(sceneAreas[(size_t)v]))
            drawSectionScene(g, v);
    }
    if (sceneInside && g.clipRegionIntersects(sceneAreas[(size_t)v]))
        drawSectionScene(g, v);

    const auto c = captionArea(v);
    const auto caption =
        designArea(c.getX(), c.getY(), c.getWidth(), c.getHeight()).translated(0, juce::roundToInt(W * 0.025f));
    const float fontHeight = W * 0.072f;
    const auto ink = captionInk(v, caption, fontHeight);
    if (!g.clipRegionIntersects(ink))
        return;
    // As for the scene: ink clear of the rounded corners needs no path clip, which each tick's
    // repaint of the scene beneath would otherwise build again.
    juce::Graphics::ScopedSaveState saved(g);
    if (!insideRounded(ink.toFloat()))
        g.reduceClipRegion(rounded);
    // Copied from its picture while the section rests on or off; drawn afresh while it fades.
    captionPicture.draw(g, sectionCaptions[dialOfSection(v)], caption, ink, arialFont(fontHeight),
                        captionOff.interpolatedWith(captionOn, enabled), enabled <= 0.0f || enabled >= 1.0f);
}

juce::Rectangle<int> ZephaneEditor::captionInk(int section, juce::Rectangle<int> box, float fontHeight)
{
    auto& known = captionInks[(size_t)section];
    if (known.box == box && known.fontHeight == fontHeight)
        return known.ink;
    const auto font = arialFont(fontHeight);
    // Laid out as drawText lays it out; the outlines' bounds, a pixel wider for their soft edges.
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText(font, sectionCaptions[dialOfSection(section)], 0.0f, 0.0f, (float)box.getWidth(),
                                  true);
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), (float)box.getX(), (float)box.getY(), (float)box.getWidth(),
                         (float)box.getHeight(), juce::Justification::centred);
    juce::Path outlines;
    glyphs.createPath(outlines);
    known = {box, outlines.getBounds().getSmallestIntegerContainer().expanded(1), fontHeight};
    return known.ink;
}

void ZephaneEditor::paintSectionPanel(juce::Graphics& g, int v, bool withPlatePicture)
{
    const int width = getWidth();
    const float W = (float)width;
    const float H = (float)getHeight();
    const auto bounds = getLocalBounds().toFloat();

    g.fillAll(Colour(0xff22190f));
    juce::ColourGradient cream(Colour(0xfffff1db), 0.0f, 0.0f, Colour(0xffb78c62), W, H, false);
    cream.addColour(0.42, Colour(0xfff1d6ae));
    cream.addColour(0.87, Colour(0xfff7e3c4));
    g.setGradientFill(cream);
    g.fillRoundedRectangle(bounds.reduced(W * 0.024f), W * 0.055f);
    g.setColour(Colour(0xff966a40));
    g.drawRoundedRectangle(bounds.reduced(W * 0.037f), W * 0.055f, W * 0.003f);

    g.setColour(Colour(0xff392515));
    g.setFont(arialFont(W * 0.045f));
    g.drawText("ORVASK TELLERAN", juce::Rectangle<int>(0, juce::roundToInt(H * 0.063f), width, juce::roundToInt(H * 0.045f)),
               juce::Justification::centred, true);

    const auto plate =
        designArea(geometry::plateArea(v)).toFloat();
    g.setColour(Colour(0xff8e623b));
    g.fillRoundedRectangle(plate.expanded(W * 0.014f), W * 0.047f);
    g.setColour(Colour(0xff39291d));
    g.fillRoundedRectangle(plate, W * 0.04f);

    if (withPlatePicture)
    {
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path rounded;
        rounded.addRoundedRectangle(plate, W * 0.04f);
        g.reduceClipRegion(rounded);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        drawInto(g, sectionPlate, plate);
    }

    // The footer lies below the plate, so it may come before the plate's shade, scene and caption.
    g.setColour(Colour(0xff553818));
    g.setFont(arialFont(W * 0.044f));
    g.drawText("Lyrovant", juce::Rectangle<int>(0, juce::roundToInt(H * 0.877f), width, juce::roundToInt(H * 0.032f)),
               juce::Justification::centred, true);
    g.setFont(juce::Font(W * 0.032f));
    g.drawText("Drag to adjust  /  Click to bypass",
               juce::Rectangle<int>(0, juce::roundToInt(H * 0.917f), width, juce::roundToInt(H * 0.03f)),
               juce::Justification::centred, true);
}
