/*
 * Draws the section's picture over a radial glow. One figure, worked out from the bounds, amount,
 * pulse and on/off level, sizes and fades both. describe feeds that figure's values to the look
 * that decides on a redraw, and draw works the figure out again from the same inputs.
 */
#include "editor/scenes/BodyScene.h"

#include "editor/raster/Kernels.h"
#include "editor/scenes/SceneColours.h"

BodyScene::BodyScene(const juce::Image& spritePicture) : Scene(bodySection), sprite(spritePicture) {}

void BodyScene::describe(Look& look, const SceneReading& r) const
{
    const auto body = scenes::bodyFigure(getBounds().toFloat(), activity(r), r.bodyPulse, enabled(r));
    // Whatever else draw comes to depend on must be fed in here too, or a change in it leaves the
    // old pixels showing.
    look << body.sprite.getX() << body.sprite.getY() << body.sprite.getWidth() << body.sprite.getHeight()
         << body.glow.getWidth() << body.glow.getHeight() << body.glowAlpha << body.spriteOpacity;
}

void BodyScene::draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& r)
{
    const float a = activity(r);
    const auto body = scenes::bodyFigure(getBounds().toFloat(), a, r.bodyPulse, enabled(r));
    if (a > 0.0f)
    {
        const auto glow = at.rect(body.glow);
        const auto centre = at.point(body.centre);
        // The radius runs from the centre to the glow's right edge, in the canvas's own pixels.
        raster::fillRadialEllipse(canvas, glow.getX(), glow.getY(), glow.getWidth(), glow.getHeight(), centre,
                                  glow.getRight() - centre.x, sceneColour(colours::bodyGlow, body.glowAlpha));
    }
    if (sprite.texture.isValid())
    {
        const auto s = at.rect(body.sprite);
        raster::drawImage(canvas, sprite.texture,
                          raster::Affine::placing((float)sprite.texture.width, (float)sprite.texture.height, s.getX(),
                                                  s.getY(), s.getWidth(), s.getHeight()),
                          body.spriteOpacity);
    }
}
