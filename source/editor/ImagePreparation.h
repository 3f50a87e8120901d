#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's artwork: unpacking the embedded pictures and deriving the images it draws.
// Every function here may run on any thread, and on two at once (the artwork library runs them on
// its helper thread and the opening window's thread together): loadImage makes a new image at
// each call, and every step that changes pixels does so only on an image no one else holds,
// copying one that is shared. drawLogoMark draws into its caller's context, on its caller's
// thread.
namespace artwork
{
constexpr int filmFrameCount = 36;
constexpr int filmFrameSize = 192;

// An embedded picture: a packed one ("IvoryFieldBackdrop_pixels" ...) unpacked, an encoded one
// ("ZephaneSunspots_jpg") decoded. A name the binary data does not hold, or damaged bytes, give a
// null image.
juce::Image loadImage(const char* resourceName);

// The same for a picture's bytes: packed (editor/PackedPicture.h) or encoded (PNG, JPEG).
juce::Image imageFromBytes(const void* data, size_t size);

// A piece of a panel-sized sheet at a design rectangle; shares the sheet's pixels.
juce::Image cropSprite(const juce::Image& sheet, int x, int y, int w, int h);

// Paints over the printed regions first..last (design::eraseRegions) of `backdropSource`: in
// place when no other image shares its pixels, else on a copy that replaces it, so that a picture
// held elsewhere never changes.
void eraseCaptions(juce::Image& backdropSource, int first, int last);

// The plate of one section cut out of the (erased) backdrop, as a private copy.
juce::Image cutSectionPlate(const juce::Image& backdropSource, int section);

// Where frame `index` sits in a 6 x 6 film sheet, numbered row by row from the top left.
juce::Rectangle<int> filmFrameArea(int index);

struct SolarImages
{
    std::array<juce::Image, filmFrameCount> footage, pale;
    juce::Image sunspots;
};

// The 36 frames of one film sheet (a 6 x 6 grid), sharing the sheet's pixels.
std::array<juce::Image, filmFrameCount> loadFilm(const char* resourceName);

// A premultiplied ARGB picture at half its size, each pixel the rounded mean of the four it covers
// (an odd last row or column is left out): what a drawing at half the size or less resamples, from
// a quarter of the memory. Any other picture gives a null image.
juce::Image halved(const juce::Image& picture);
std::array<juce::Image, filmFrameCount> halved(const std::array<juce::Image, filmFrameCount>& frames);

SolarImages loadSolarImages();

// A 110 x 76 dark-brown mask made from the dark spots of the sunspot picture.
juce::Image makeSunspotMask(const juce::Image& picture);

struct LampImages
{
    juce::Image ledOn, ledOff;
    juce::Image meterLedOffSource, meterLedOnSource;
    juce::Image ledHalo, meterPeakLedSource;
};

// Round lamps for every product; with `fullChain` also the bar lamps and the red copies.
LampImages loadLamps(bool fullChain);

// A red copy of a lit yellow lamp with the same shading and transparency.
juce::Image makeRedLamp(const juce::Image& lamp);

// The card picture trimmed to its opaque part, scaled to 500 x 700 and warmed.
juce::Image makeCardFront(const juce::Image& card);
juce::Image makeCardFront();

// The 256 x 358 card back, drawn in code.
juce::Image drawCardBack();

// `source` resampled to w x h with high quality into a cleared image of its own format.
// (Image::rescaled leaves an opaque target uninitialised, so pixels the picture only partly
// covers at its right and bottom edges would blend with whatever the memory held.)
juce::Image resampled(const juce::Image& source, int w, int h);

// `source` resampled the same way over the whole of `target`, a cleared image (returned).
juce::Image resampledInto(const juce::Image& source, juce::Image target);

// The maker's glyph; only the area's x, y and height are used.
void drawLogoMark(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
} // namespace artwork
