// The whole window in a fixed state, compared with a reference picture: a change that moves or
// recolours any part of the panel fails here. Set TELLERAN_UPDATE_REFERENCES=1 to rewrite the
// pictures after a deliberate change (and look at them before committing).
#include "EditorFixture.h"
#include "processor/SectionTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Access = EditorTestAccess;

const juce::File referenceFolder(TELLERAN_REFERENCE_PICTURES);

struct Scene
{
    const char* name;
    int variant;
    int width, height;
    float cardClock;   // in the cycle: a resting card, or one in mid-flip
    float bypassed;    // enable level of the bypassed sections (1: all on)
    bool limiterOn;
};

void PrintTo(const Scene& s, std::ostream* os)
{
    *os << s.name;
}

// A busy, deterministic moment: every scene lit, the meter and lamps half up, a scope trace.
void pose(EditorUnderTest& t, const Scene& s)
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
        Access::limiterSwitch(e).onLevel = s.limiterOn ? 1.0f : 0.0f;
        Access::look(e).limiterGlow = s.limiterOn ? 1.0f : 0.0f;
    }
}

struct Difference
{
    double meanError = 0.0;  // per channel, 0..255
    double farFraction = 0.0; // pixels off by more than 48 in some channel
};

Difference compare(const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const int w = a.getWidth(), h = a.getHeight();
    long far = 0;
    double sum = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int dr = std::abs(p.getRed() - q.getRed()), dg = std::abs(p.getGreen() - q.getGreen()),
                      db = std::abs(p.getBlue() - q.getBlue());
            sum += dr + dg + db;
            if (std::max({dr, dg, db}) > 48)
                ++far;
        }
    d.meanError = sum / (3.0 * w * h);
    d.farFraction = (double)far / (double)(w * h);
    return d;
}

struct ReferenceImage : testing::TestWithParam<Scene>
{
};

TEST_P(ReferenceImage, WindowLooksAsItDid)
{
    const auto& s = GetParam();
    EditorUnderTest t{s.variant};
    pose(t, s);
    // Kept at half size: small files, and a comparison that forgives anti-aliasing detail.
    const auto full = render(*t.editor);
    const auto shot = full.rescaled(full.getWidth() / 2, full.getHeight() / 2, juce::Graphics::highResamplingQuality);

    const auto file = referenceFolder.getChildFile(juce::String(s.name) + ".png");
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

    // Anti-aliasing and resampling may differ by a few levels; a moved or recoloured part does not.
    const auto d = compare(shot, reference);
    EXPECT_LT(d.meanError, 1.5) << s.name;
    EXPECT_LT(d.farFraction, 0.002) << s.name;
}

const Scene scenes[] = {
    {"full-chain-smallest", -1, 820, 273, 3.0f, 1.0f, true},
    {"full-chain-mid-flip-bypassed", -1, 900, 300, 20.3f, 0.0f, false},
    {"body-smallest", 0, 240, 320, 0.0f, 1.0f, false},
    {"sheen-bypassed", 2, 240, 320, 0.0f, 0.0f, false},
    {"density", 4, 300, 400, 0.0f, 1.0f, false},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ReferenceImage, testing::ValuesIn(scenes),
                         [](const auto& info) {
                             return juce::String(info.param.name).replaceCharacter('-', '_').toStdString();
                         });
} // namespace
