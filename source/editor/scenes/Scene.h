#pragma once

#include "editor/raster/Canvas.h"
#include "editor/scenes/SceneReading.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// One section's scene: what it shows of the section's amount, its on/off state and the audio, in
// its area of the window. A scene owns its pictures and what it animates on its own (a turning
// reel, a running film), and draws itself into pixels of its own at the window's device scale,
// over a copy of what the panel has beneath it, so the window copies them 1:1 as they are. It
// draws again only when what it shows has changed.
class Scene
{
public:
    explicit Scene(int section) : section(section) {}
    virtual ~Scene() = default;

    // Moves the scene's own animation on by dt seconds; true if what it shows has changed since
    // the last advance (so its area needs repainting).
    bool advance(float dt, const SceneReading& reading);

    // What the panel shows beneath the scenes: a picture of the whole window in device pixels, and
    // how dark the plate's shade grows as the section is switched off (the shade's alpha is this
    // times 1 - enabled). Without it a scene's pixels are transparent where it draws nothing.
    struct Underlay
    {
        juce::Image panel;
        float shadeStrength = 0.0f;
    };

    // Its area in editor pixels, the device pixels per editor pixel and what lies beneath: makes
    // its pixels (only here, never while animating) and its pictures for that size.
    void setBounds(juce::Rectangle<int> area, float scale, const Underlay& underlay);
    juce::Rectangle<int> getBounds() const { return area; }
    float getScale() const { return scale; }

    // Copies its pixels into the window, drawing them first if what it shows has changed (over the
    // panel, straight into the window's pixels where it can); copies nothing while it shows
    // nothing over the panel.
    void paint(juce::Graphics& g, const SceneReading& reading);

    // Its pixels for this reading, as paint copies them, and what they are drawn over (the panel
    // beneath and, once switched off, the plate's shade); its device-pixel origin in the window.
    const juce::Image& pixels(const SceneReading& reading);
    const juce::Image& beneath() const { return backgroundImage; }
    juce::Point<int> deviceOrigin() const { return origin; }
    // The device pixels paint copies: with this reading, whether they are opaque over the panel and
    // fill all of them, so that nothing beneath needs painting first.
    juce::Rectangle<int> deviceArea() const { return canvasImage.getBounds() + origin; }
    bool coversItsArea(const SceneReading& reading) const;
    // Draws again at the next paint whatever it shows, as after its pictures have changed.
    void redraw()
    {
        drawn = false;
        steadyHeld = false;
    }

    const int section;

protected:
    // Editor pixels to the scene's own pixels.
    struct Placement
    {
        float scale = 1.0f, x = 0.0f, y = 0.0f;

        raster::Point point(juce::Point<float> p) const { return {p.x * scale - x, p.y * scale - y}; }
        juce::Rectangle<float> rect(juce::Rectangle<float> r) const
        {
            return {r.getX() * scale - x, r.getY() * scale - y, r.getWidth() * scale, r.getHeight() * scale};
        }
    };

    // Everything that decides the scene's pixels, fed to `look` value by value.
    struct Look
    {
        std::uint64_t hash = 1469598103934665603ull;
        Look& operator<<(float v);
        Look& operator<<(int v);
    };

    virtual void move(float dt, const SceneReading& reading) = 0;
    virtual void describe(Look& look, const SceneReading& reading) const = 0;
    virtual void draw(const raster::Canvas& canvas, const Placement& at, const SceneReading& reading) = 0;
    virtual void prepare(const Placement&) {}
    // What a scene draws first that follows only the dials (a glow): drawn with the panel beneath
    // once it has held still for a tick and copied with it from then on, the rest drawn over it.
    virtual bool hasSteadyLayer() const { return false; }
    virtual void describeSteady(Look&, const SceneReading&) const {}
    virtual void drawSteady(const raster::Canvas&, const Placement&, const SceneReading&) {}
    // False where the scene would draw nothing at all, so the panel beneath shows as it is.
    virtual bool showsAnything(const SceneReading&) const { return true; }

    float activity(const SceneReading& r) const { return r.activity[(size_t)section]; }
    float enabled(const SceneReading& r) const { return r.enabled[(size_t)section]; }

private:
    std::uint64_t lookOf(const SceneReading& reading) const;
    // The panel beneath, the plate's shade and the scene, into pixels laid out as its own.
    void render(const raster::Canvas& target, const SceneReading& reading);
    // The panel beneath, the plate's shade and the steady layer, drawn or copied.
    void renderBeneath(const raster::Canvas& target, const SceneReading& reading);
    void drawBeneath(const raster::Canvas& target, const SceneReading& reading);
    std::uint64_t steadyLookOf(const SceneReading& reading) const;

    juce::Rectangle<int> area;
    float scale = 1.0f;
    juce::Point<int> origin;
    juce::Image canvasImage, backgroundImage, steadyImage;
    raster::Canvas canvas, background, steady;
    float shadeStrength = 0.0f;
    bool opaque = false;
    std::uint64_t advancedLook = 0, drawnLook = 0;
    bool drawn = false;
    // The steady layer's look as last rendered and as held in `steady`.
    std::uint64_t lastSteadyLook = 0, heldSteadyLook = 0;
    bool steadyHeld = false;
};
