// The whole window in a fixed state, compared pixel for pixel with a reference picture, at the
// display scales a host may ask for: a change that moves or recolours any part of the panel fails
// here. Set TELLERAN_UPDATE_REFERENCES=1 to rewrite the pictures after a deliberate change (and
// look at them before committing).
#include "EditorFixture.h"
#include "PictureComparison.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Access = EditorTestAccess;

const juce::File referenceFolder(TELLERAN_REFERENCE_PICTURES);

struct Shot
{
    const char* name;
    int variant;
    int width, height;
    float scale;       // device pixels per editor pixel, as the host asks for it
    float cardClock;   // in the cycle: a resting card, or one in mid-flip
    float bypassed;    // enable level of the bypassed sections (1: all on)
    bool limiterOn;
};

void PrintTo(const Shot& s, std::ostream* os)
{
    *os << s.name;
}

// A busy, deterministic moment: every scene lit, the meter and lamps half up, a scope trace.
void pose(EditorUnderTest& t, const Shot& s)
{
    auto& e = *t.editor;
    e.setSize(s.width, s.height);
    auto st = Access::state(e);
    st.levelDisplay = 0.6f;
    st.levelRise = 0.4f;
    st.pulsedLevel = 0.7f;
    st.solarFrame = 12.4f;
    st.sheenDrive = 0.6f;
    st.densityDrive = 0.7f;
    st.densitySpin = 0.8f;
    st.bodyPulse = 0.5f;
    st.eventLamp = 0.6f;
    st.badgeFlash = 0.3f;
    st.badgeBlink = 0.0f;
    st.sunspotAngle = 0.2f;
    st.solarSpin = 0.3f;
    st.reelAngle = 1.1f;
    st.meterLevel = 0.45f;
    st.cardClock = s.cardClock;
    for (size_t n = 0; n < st.scope.size(); ++n)
        st.scope[n] = 0.6f * std::sin((float)n * 0.19f) * std::exp(-(float)n / 140.0f);

    for (int k = 0; k < numDials; ++k)
    {
        auto& dial = Access::dial(e, k);
        dial.shownProportion = 0.15f + 0.1f * (float)k;
        dial.activity = 0.7f;
        // The full chain bypasses Tape and Attack; a single-section product its own section.
        const bool affected = k >= firstSectionDial && (!isFullChain(s.variant) || (k - firstSectionDial) % 2 == 1);
        dial.enableLevel = affected ? s.bypassed : 1.0f;
    }
    if (isFullChain(s.variant))
    {
        // The readouts at their widest values.
        Access::dial(e, inputDial).setValue(-12.5, juce::dontSendNotification);
        Access::dial(e, outputDial).setValue(-24.0, juce::dontSendNotification);
        Access::fader(e, 0).setValue(-30.0, juce::dontSendNotification);
        Access::fader(e, 1).setValue(1000.0, juce::dontSendNotification);
        Access::limiterSwitch(e).onLevel = s.limiterOn ? 1.0f : 0.0f;
        Access::look(e).limiterGlow = s.limiterOn ? 1.0f : 0.0f;
    }
}

// The window as a host shows it at `scale`: a host asks for its content scale, and the editor
// paints into that many device pixels.
juce::Image shoot(ZephaneEditor& editor, float scale)
{
    if (scale != 1.0f)
        editor.setScaleFactor(scale);
    return editor.createComponentSnapshot(editor.getLocalBounds(), true, scale);
}

// Windows rasterises the panel's texts from its own font system, so its windows have their own
// references (the rest of the picture is the same there).
juce::File referenceFile(const Shot& s)
{
   #if JUCE_WINDOWS
    return referenceFolder.getChildFile(juce::String(s.name) + ".windows.png");
   #else
    return referenceFolder.getChildFile(juce::String(s.name) + ".png");
   #endif
}

struct ReferenceImage : testing::TestWithParam<Shot>
{
};

TEST_P(ReferenceImage, WindowLooksAsItDid)
{
    const auto& s = GetParam();
    EditorUnderTest t{s.variant};
    pose(t, s);
    const auto shot = shoot(*t.editor, s.scale);
    ASSERT_EQ(shot.getWidth(), juce::roundToInt((float)s.width * s.scale));

    const auto file = referenceFile(s);
    if (juce::SystemStats::getEnvironmentVariable("TELLERAN_UPDATE_REFERENCES", {}).isNotEmpty())
    {
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat().writeImageToStream(shot, out);
        GTEST_SKIP() << "rewrote " << file.getFullPathName();
    }

    const auto reference = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(reference.isValid()) << "missing " << file.getFullPathName();
    ASSERT_EQ(reference.getWidth(), shot.getWidth());
    ASSERT_EQ(reference.getHeight(), shot.getHeight());

    const auto d = difference(shot, reference);
    EXPECT_TRUE(looksTheSame(d)) << s.name << ": mean error " << d.meanError << ", " << d.worstBlockFarPixels
                                 << " pixels far off in the square at " << d.worstBlock.toString();
}

const Shot scenes[] = {
    {"full-chain-smallest", fullChainVariant, 820, 273, 1.0f, 3.0f, 1.0f, true},
    {"full-chain-mid-flip-bypassed", fullChainVariant, 900, 300, 1.0f, 20.3f, 0.0f, false},
    {"full-chain-smallest-scale-2", fullChainVariant, 820, 273, 2.0f, 3.0f, 1.0f, true},
    {"body-smallest", bodySection, 240, 320, 1.0f, 0.0f, 1.0f, false},
    {"body-smallest-scale-2", bodySection, 240, 320, 2.0f, 0.0f, 1.0f, false},
    {"sheen-bypassed", sheenSection, 240, 320, 1.0f, 0.0f, 0.0f, false},
    {"density", densitySection, 300, 400, 1.0f, 0.0f, 1.0f, false},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ReferenceImage, testing::ValuesIn(scenes),
                         [](const auto& info) {
                             return juce::String(info.param.name).replaceCharacter('-', '_').toStdString();
                         });

// The comparison itself: what it forgives and what it catches, on the smallest full chain, where
// a part of the panel is fewest pixels.
TEST(ReferenceComparison, ForgivesRoundingAndFontEdgesButNotAMovedOrRecolouredPart)
{
    const Shot& s = scenes[0];
    EditorUnderTest t{s.variant};
    pose(t, s);
    const auto shot = shoot(*t.editor, 1.0f);
    const auto lamp = t.editor->designArea(design::badgeLamp);
    const auto caption = t.editor->designArea(design::captionX[0], design::captionY, design::captionWidth[0],
                                              design::captionHeight);

    struct Case
    {
        const char* what;
        std::function<void(juce::Image&)> change;
        bool passes;
    } const cases[] = {
        {"unchanged", [](juce::Image&) {}, true},
        {"every pixel a level or two lighter",
         [](juce::Image& image) {
             for (int y = 0; y < image.getHeight(); ++y)
                 for (int x = 0; x < image.getWidth(); ++x)
                     image.setPixelAt(x, y, image.getPixelAt(x, y).brighter(0.01f));
         },
         true},
        {"the badge lamp moved by 3 pixels",
         [&shot, lamp](juce::Image& image) {
             juce::Graphics g(image);
             g.drawImage(shot, lamp.getX() + 3, lamp.getY(), lamp.getWidth(), lamp.getHeight(), lamp.getX(),
                         lamp.getY(), lamp.getWidth(), lamp.getHeight());
         },
         false},
        {"the Body caption recoloured",
         [caption](juce::Image& image) {
             for (int y = caption.getY(); y < caption.getBottom(); ++y)
                 for (int x = caption.getX(); x < caption.getRight(); ++x)
                 {
                     const auto c = image.getPixelAt(x, y);
                     image.setPixelAt(x, y, juce::Colour(c.getBlue(), c.getGreen(), c.getRed()));
                 }
         },
         false},
    };
    for (const auto& c : cases)
    {
        auto changed = shot.createCopy();
        c.change(changed);
        const auto d = difference(changed, shot);
        EXPECT_EQ(looksTheSame(d), c.passes) << c.what << ": mean error " << d.meanError << ", "
                                              << d.worstBlockFarPixels << " far pixels";
    }
}

// Whatever the window draws from artwork is prepared at the pixel size it is shown at: at scale 2
// the backdrop's own lettering is as sharp as the artwork scaled straight to that size, whether
// the host announces the scale or the editor only finds it in what it is given to paint.
TEST(DisplayScale, TheBackdropIsAsSharpAsTheArtworkAtTheDevicePixelSize)
{
    // Edge energy: the sum of squared luminance steps between neighbouring pixels.
    const auto edgeEnergy = [](const juce::Image& image, juce::Rectangle<int> area) {
        double energy = 0.0;
        for (int y = area.getY(); y < area.getBottom() - 1; ++y)
            for (int x = area.getX(); x < area.getRight() - 1; ++x)
            {
                const float v = image.getPixelAt(x, y).getPerceivedBrightness();
                const float right = image.getPixelAt(x + 1, y).getPerceivedBrightness() - v;
                const float below = image.getPixelAt(x, y + 1).getPerceivedBrightness() - v;
                energy += right * right + below * below;
            }
        return energy;
    };

    for (const bool hostAnnounces : {true, false})
    {
        EditorUnderTest t{fullChainVariant};
        auto& editor = *t.editor;
        juce::Image shot;
        if (hostAnnounces)
            shot = shoot(editor, 2.0f);
        else
        {
            editor.createComponentSnapshot(editor.getLocalBounds(), true, 2.0f); // meets the scale
            t.tick();                                                             // prepares for it
            shot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 2.0f);
        }
        ASSERT_EQ(shot.getWidth(), 2400);
        EXPECT_EQ(Access::backdrop(editor).getWidth(), 2400) << hostAnnounces;

        // The printed name at the panel's top left, in device pixels.
        const auto title = (editor.designArea(100, 40, 620, 70) * 2).getIntersection(shot.getBounds());
        const auto straight = juce::ImageFileFormat::loadFrom(
            juce::File(TELLERAN_ASSETS).getChildFile("IvoryFieldBackdrop.png")).rescaled(2400, 800,
                                                                                         juce::Graphics::highResamplingQuality);
        EXPECT_GE(edgeEnergy(shot, title) / edgeEnergy(straight, title), 0.8) << hostAnnounces;
    }
}
} // namespace
