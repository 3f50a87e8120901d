#include "editor/scenes/Scene.h"

#include "editor/DevicePixels.h"
#include "editor/WindowPixels.h"
#include "editor/raster/Kernels.h"
#include "editor/scenes/SceneColours.h"

#include <cstring>

namespace
{
void copyRows(const raster::Canvas& target, const raster::Canvas& from)
{
    for (int y = 0; y < target.height; ++y)
        std::memcpy(target.row(y), from.row(y), (size_t)target.width * sizeof(raster::Pixel));
}
} // namespace

Scene::Look& Scene::Look::operator<<(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return *this << (int)bits;
}

Scene::Look& Scene::Look::operator<<(int v)
{
    hash = (hash ^ (std::uint32_t)v) * 1099511628211ull;
    return *this;
}

std::uint64_t Scene::lookOf(const SceneReading& reading) const
{
    Look look;
    // Below this the section's scene is not drawn at all, only the caption over it.
    const float e = enabled(reading);
    look << (e > 0.001f ? e : 0.0f);
    if (e > 0.001f)
        describe(look, reading);
    return look.hash;
}

bool Scene::advance(float dt, const SceneReading& reading)
{
    move(dt, reading);
    const auto now = lookOf(reading);
    const bool changed = now != advancedLook;
    advancedLook = now;
    return changed;
}

void Scene::setBounds(juce::Rectangle<int> newArea, float newScale, const Underlay& underlay)
{
    area = newArea;
    scale = newScale;
    drawn = false;
    shadeStrength = underlay.shadeStrength;
    origin = {juce::roundToInt((float)area.getX() * scale), juce::roundToInt((float)area.getY() * scale)};
    const int w = juce::roundToInt((float)area.getRight() * scale) - origin.x;
    const int h = juce::roundToInt((float)area.getBottom() * scale) - origin.y;
    canvas = background = steady = {};
    canvasImage = backgroundImage = steadyImage = {};
    steadyHeld = false;
    opaque = false;
    if (w <= 0 || h <= 0)
        return;

    // Over the panel the pixels are opaque, and kept in the window's own layout; alone, they are
    // premultiplied ARGB. Both are 32-bit words to the kernels.
    const bool overPanel = underlay.panel.isValid();
    opaque = overPanel;
    canvasImage = overPanel ? makeWindowPixels(w, h) : juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    backgroundImage = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    if (overPanel)
    {
        juce::Graphics g(backgroundImage);
        g.drawImageAt(underlay.panel, -origin.x, -origin.y);
    }
    canvas = canvasOf(canvasImage);
    background = canvasOf(backgroundImage);
    if (hasSteadyLayer())
    {
        steadyImage = juce::Image(juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        steady = canvasOf(steadyImage);
    }
    prepare({scale, (float)origin.x, (float)origin.y});
}

const juce::Image& Scene::pixels(const SceneReading& reading)
{
    if (canvas.pixels == nullptr || background.pixels == nullptr)
        return canvasImage;
    const auto look = lookOf(reading);
    if (drawn && look == drawnLook)
        return canvasImage;
    render(canvas, reading);
    drawn = true;
    drawnLook = look;
    return canvasImage;
}

void Scene::render(const raster::Canvas& target, const SceneReading& reading)
{
    renderBeneath(target, reading);
    if (enabled(reading) > 0.001f)
        draw(target, {scale, (float)origin.x, (float)origin.y}, reading);
}

std::uint64_t Scene::steadyLookOf(const SceneReading& reading) const
{
    Look look;
    const float e = enabled(reading);
    look << e;
    if (e > 0.001f)
        describeSteady(look, reading);
    return look.hash;
}

void Scene::renderBeneath(const raster::Canvas& target, const SceneReading& reading)
{
    if (steady.pixels == nullptr)
        return drawBeneath(target, reading);
    // Held only once it has not moved for a tick: while the dials move it is drawn in place, at no
    // more cost than without it.
    const auto look = steadyLookOf(reading);
    const bool still = look == lastSteadyLook;
    lastSteadyLook = look;
    if (!(steadyHeld && look == heldSteadyLook))
    {
        if (!still)
            return drawBeneath(target, reading);
        drawBeneath(steady, reading);
        steadyHeld = true;
        heldSteadyLook = look;
    }
    copyRows(target, steady);
}

void Scene::drawBeneath(const raster::Canvas& target, const SceneReading& reading)
{
    copyRows(target, background);
    const float e = enabled(reading);
    if (e < 1.0f && shadeStrength > 0.0f)
        raster::fillRect(target, 0.0f, 0.0f, (float)target.width, (float)target.height,
                         sceneColour(colours::plateShade, (1.0f - e) * shadeStrength));
    if (e > 0.001f && hasSteadyLayer())
        drawSteady(target, {scale, (float)origin.x, (float)origin.y}, reading);
}

bool Scene::coversItsArea(const SceneReading& reading) const
{
    // As paint decides: the panel's editor paints a scene only once it is lit at all.
    return opaque && canvas.pixels != nullptr && enabled(reading) > 0.001f && showsAnything(reading);
}

void Scene::paint(juce::Graphics& g, const SceneReading& reading)
{
    if (!showsAnything(reading) || canvas.pixels == nullptr || background.pixels == nullptr)
        return;
    // As they are, whatever opacity the panel painted with before.
    g.setOpacity(1.0f);
    // A new look over the panel is drawn straight into the window where the copy would be plain;
    // its own pixels are then behind, and drawn again if a repaint asks for this look once more.
    if (opaque && !(drawn && lookOf(reading) == drawnLook))
        if (DirectPixels window(g, canvasImage, origin.x, origin.y, scale); window)
        {
            render(window.canvas(), reading);
            drawn = false;
            return;
        }
    drawDevicePixels(g, pixels(reading), origin.x, origin.y, scale);
}
