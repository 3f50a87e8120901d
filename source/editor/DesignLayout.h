#pragma once

// Panel geometry in design units: the wide panel is authored at 2048 x 683 and every picture
// and layout rectangle is scaled from there. The artwork generator draws to the same tables.
namespace design
{
constexpr int width = 2048;
constexpr int height = 683;

struct Area
{
    int x, y, w, h;
};

// Section order everywhere: 0 Body, 1 Tape, 2 Sheen, 3 Attack, 4 Density.
constexpr int plateX[5] = {365, 605, 893, 1135, 1390};
constexpr int plateWidth[5] = {229, 276, 231, 245, 245};
constexpr int plateY = 195;
constexpr int plateHeight = 364;

// Indexed like the editor's dials: 0 input, 1 output, 2 + section.
constexpr Area knobDesignAreas[7] = {{104, 481, 68, 68}, {240, 481, 68, 68}, {434, 402, 94, 94},
                                     {702, 419, 86, 86}, {963, 405, 92, 92}, {1210, 403, 94, 94},
                                     {1468, 403, 94, 94}};

// The dials' own bounds: the gain dials, and the section dials, 158 units wide around their
// centres; a single-section dial runs from 5 units above its knob down to singleDialBottom.
constexpr Area gainDialAreas[2] = {{94, 446, 88, 105}, {230, 446, 88, 105}};
constexpr int dialCentreX[5] = {482, 746, 1009, 1257, 1514};
constexpr int dialWidth = 158;
constexpr int sectionDialTop = 402;
constexpr int sectionDialHeight = 151;
constexpr int singleDialBottom = 556;

constexpr Area sceneDesignAreas[5] = {{377, 233, 211, 170},
                                      {614, 246, 263, 165},
                                      {900, 233, 222, 167},
                                      {1144, 234, 228, 163},
                                      {1399, 233, 231, 165}};

constexpr int captionX[5] = {385, 631, 913, 1155, 1410};
constexpr int captionWidth[5] = {188, 224, 191, 205, 205};
constexpr int captionY = 198;
constexpr int captionHeight = 39;

// Where the Tape reels are cut from the sprite sheet, and where the scene draws them: both
// 125 units square, turning about their centres (the first piece is cut one unit wider).
constexpr Area reelAreas[2] = {{617, 249, 126, 125}, {748, 249, 125, 125}};
constexpr Area reelDrawAreas[2] = {{617, 249, 125, 125}, {748, 249, 125, 125}};
constexpr Area tapeLampAreas[2] = {{634, 377, 36, 36}, {823, 377, 36, 36}};
constexpr Area faderCapArea = {1696, 346, 45, 44};

constexpr Area limiterPanel = {1662, 196, 302, 362};
constexpr Area limiterSwitch = {1891, 203, 60, 30};
constexpr Area faderAreas[2] = {{1674, 285, 89, 253}, {1785, 285, 88, 253}};
constexpr Area meterArea = {1893, 253, 61, 281};
// The value readouts' boxes at the panel's own size, in the framework's label font (15 units high).
// The gain readouts sit between the GAIN caption and the printed ticks above their knobs, so a
// smaller window scales their box and font as it scales the panel.
constexpr Area dialReadout = {0, 0, 62, 19};
constexpr Area faderReadout = {0, 0, 48, 17};
constexpr float readoutFontHeight = 15.0f;

constexpr Area thresholdCaption = {1666, 250, 109, 31};
constexpr Area releaseCaption = {1787, 250, 92, 31};

// The printed parts of the backdrop the editor paints over, because it draws its own: the five
// section captions, the limiter's threshold caption, and the card emblem with its name.
constexpr int eraseRegionCount = 7;
constexpr Area eraseRegions[7] = {{385, 198, 188, 39}, {631, 198, 224, 39},  {913, 198, 191, 39},
                                                 {1155, 198, 205, 39}, {1410, 198, 205, 39}, {1665, 246, 111, 38},
                                                 {132, 185, 154, 186}};
static_assert([] {
    for (int i = 0; i < 5; ++i)
        if (eraseRegions[i].x != captionX[i] || eraseRegions[i].w != captionWidth[i] ||
            eraseRegions[i].y != captionY || eraseRegions[i].h != captionHeight)
            return false;
    return true;
}(), "the section captions are erased exactly where they are drawn");

constexpr Area makerBadge = {1447, 580, 136, 30};
constexpr Area badgeMark = {1467, 586, 19, 18};
constexpr Area badgeText = {1490, 583, 72, 24};
constexpr Area badgeLamp = {1561, 587, 16, 16};
constexpr Area clipLamp = {187, 543, 39, 38};
constexpr Area cardFrame = {115, 163, 185, 216};
constexpr Area cardRest = {146, 190, 125, 175};
} // namespace design
