#include "ZephaneEditor.h"

#include "editor/CardPoses.h"

namespace
{
// Each band's clip reaches this far into the next band, which is drawn over it: two anti-aliased
// clip edges meeting on one line would let the background show through as a faint seam.
constexpr float bandOverlap = 1.0f;

// One horizontal strip of a bent card: the strip of the picture mapped onto the band's quadrilateral.
void drawCardBand(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> card, float lift, float t0,
                  float t1)
{
    const auto top = card::bandEdge(card, lift, t0);
    const auto bottom = card::bandEdge(card, lift, t1);
    const float overlap = t1 < 1.0f ? bandOverlap : 0.0f;

    juce::Path band;
    band.startNewSubPath(top.left, top.y);
    band.lineTo(top.right, top.y);
    band.lineTo(bottom.right, bottom.y + overlap);
    band.lineTo(bottom.left, bottom.y + overlap);
    band.closeSubPath();

    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(band);
    const auto iw = (float)image.getWidth(), ih = (float)image.getHeight();
    g.drawImageTransformed(image,
                           juce::AffineTransform::fromTargetPoints(0.0f, ih * t0, top.left, top.y, iw, ih * t0,
                                                                   top.right, top.y, 0.0f, ih * t1, bottom.left,
                                                                   bottom.y),
                           false);
}

void drawCard(juce::Graphics& g, juce::Rectangle<float> rest, const juce::Image& image, const card::Pose& pose)
{
    const auto C = card::cardRect(rest, pose);
    for (const auto& layer : card::shadowLayers(rest, C, pose))
    {
        g.setColour(juce::Colour(0xff402611).withAlpha(juce::jlimit(0.0f, 1.0f, layer.alpha)));
        g.fillRoundedRectangle(layer.area, layer.corner);
    }
    if (!image.isValid())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::AffineTransform::rotation(pose.rot, C.getCentreX(), C.getCentreY()));
    if (pose.lift < card::flatLift)
    {
        g.setOpacity(pose.alpha);
        g.drawImage(image, C, juce::RectanglePlacement::stretchToFit);
        return;
    }
    // The bands overlap, so a fading card takes its opacity once, as a whole, or the overlaps
    // would show as darker lines.
    const bool fading = pose.alpha < 1.0f;
    if (fading)
        g.beginTransparencyLayer(pose.alpha);
    g.setOpacity(1.0f);
    for (int k = 0; k < card::bandCount; ++k)
        drawCardBand(g, image, C, pose.lift, (float)k / (float)card::bandCount, (float)(k + 1) / (float)card::bandCount);
    if (fading)
        g.endTransparencyLayer();
}
} // namespace

void ZephaneEditor::drawCardAnimation(juce::Graphics& g)
{
    const auto rest = designArea(design::cardRest).toFloat();
    const auto scene = card::sceneAt(cardClock);

    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(designArea(design::cardFrame));
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    for (int k = 0; k < scene.count; ++k)
    {
        const auto& placed = scene.cards[(size_t)k];
        drawCard(g, rest, placed.face == card::Face::front ? cardFront : cardBack, placed.pose);
    }
}
