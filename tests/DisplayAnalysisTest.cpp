/*
 * Pushes small synthetic signals through DisplayAnalysis::analyse and reads back what it publishes
 * in the atomic fields of an AnalysisFeed. Signal builds the channel pointers that analyse
 * expects, the local analyse helper fills in its arguments, and newestScope looks backwards into
 * the ring of 256 scope values. The order is prepare with a sample rate first, since that fixes
 * the scope stride and the filter corners, then one analyse call per chunk. Filter state and
 * decimation phase live in the analysis object, while results and counters live in the feed, so a
 * test can prepare again and keep the same feed.
 */
#include "dsp/DisplayAnalysis.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
// Owns the samples and the array of channel pointers that analyse takes. The pointers refer to
// this object's own buffers, so pass it by reference: a copy would still point at the original's
// samples, and the object has to outlive the call.
struct Signal
{
    std::vector<std::vector<float>> channels;
    std::vector<const float*> pointers;

    // The generator is a plain function pointer, so a lambda passed here cannot capture. That is
    // why several tests hand their values over through static locals.
    Signal(int numChannels, int length, float (*f)(int channel, int index))
        : channels(static_cast<size_t>(numChannels), std::vector<float>(static_cast<size_t>(length)))
    {
        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < length; ++i)
                channels[static_cast<size_t>(c)][static_cast<size_t>(i)] = f(c, i);
            // The outer vector already has its final size, so no later growth can move the buffers
            // these pointers refer to.
            pointers.push_back(channels[static_cast<size_t>(c)].data());
        }
    }
    // Reads channel 0, so a Signal needs at least one channel.
    int length() const { return static_cast<int>(channels[0].size()); }
};

void analyse(DisplayAnalysis& analysis, const Signal& s, AnalysisFeed& feed, const float* gainDb = nullptr,
             juce::AudioPlayHead* head = nullptr)
{
    analysis.analyse(s.pointers.data(), static_cast<int>(s.pointers.size()), s.length(), gainDb, head, feed);
}

float newestScope(const AnalysisFeed& feed, int back = 0)
{
    // scopeCount is the number of values written so far, so the newest sits one before it. The
    // unsigned arithmetic keeps this right after the counter has wrapped negative, because 256
    // divides 2^32: a count of INT_MIN + 2 gives 2147483649 % 256 = slot 1. With a count of 0 the
    // result is slot 255, which holds nothing yet.
    const auto index =
        (static_cast<unsigned>(feed.scopeCount.load()) - 1u - static_cast<unsigned>(back)) % 256u;
    return feed.scope[index].load();
}

// Stands in for the host. An empty position is the case of a play head that exists but has nothing
// to report, which is different from having no play head at all.
struct FakePlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

constexpr double pi = 3.14159265358979323846;
} // namespace

TEST(DisplayAnalysis, ScopeStrideAndHighBandCornerFollowTheRate)
{
    struct Case
    {
        double rate;
        int stride;
        float corner;
    };
    // The strides fit rate / 10000 rounded to the nearest whole number and never below 1: 44100
    // gives 4.41 and so 4, 48000 gives 4.8 and so 5, and 14999 stays just under the step to 2. The
    // corner is 4000 Hz unless 0.4 of the rate is lower, as at 8000 Hz, where it is 3200.
    const Case cases[] = {{44100, 4, 4000},   {48000, 5, 4000}, {88200, 9, 4000}, {96000, 10, 4000},
                          {192000, 19, 4000}, {14999, 1, 4000}, {8000, 1, 3200},  {10000, 1, 4000}};
    for (const auto& c : cases)
    {
        DisplayAnalysis analysis;
        analysis.prepare(c.rate);
        EXPECT_EQ(analysis.scopeStride, c.stride) << c.rate;
        EXPECT_FLOAT_EQ(analysis.getHighBandCorner(), c.corner) << c.rate;
    }
}

TEST(DisplayAnalysis, DecimationGridRunsOnAcrossChunks)
{
    // Chunks of 7 do not divide by the stride of 5, so the phase has to carry over from one call
    // to the next. Over 42 samples the grid hits 0, 5, ... 40, which is nine values; a grid
    // restarted in each chunk would take two per chunk, twelve in all.
    DisplayAnalysis analysis;
    analysis.prepare(48000.0); // every 5th sample
    AnalysisFeed feed;
    std::vector<float> taken;
    int offset = 0;
    for (int chunk = 0; chunk < 6; ++chunk)
    {
        static int start;
        // Assigned separately because the initialiser of a static runs once, not on each pass of
        // the loop.
        start = offset;
        Signal s(1, 7, [](int, int i) { return static_cast<float>(start + i) / 100.0f; });
        const int before = feed.scopeCount.load();
        analyse(analysis, s, feed);
        for (int n = before; n < feed.scopeCount.load(); ++n)
            taken.push_back(feed.scope[static_cast<size_t>(n % 256)].load());
        offset += 7;
    }
    const std::vector<float> expected{0.0f, 0.05f, 0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0.35f, 0.40f};
    ASSERT_EQ(taken.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_FLOAT_EQ(taken[n], expected[n]) << n;
    EXPECT_EQ(feed.updateCount.load(), 6);
}

TEST(DisplayAnalysis, ScopeTakesTheLouderChannelClampedAndFinite)
{
    struct Case
    {
        const char* why;
        float left, right, stored;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The last two rows differ on purpose. A NaN loses the comparison of loudness, so the other
    // channel's 0.1 is stored, while an infinity wins it and is then replaced by 0.
    const Case cases[] = {
        {"louder right", 0.2f, -0.6f, -0.6f}, {"tie goes to the left", 0.5f, -0.5f, 0.5f},
        {"clamped to 2", 3.0f, 0.0f, 2.0f},   {"clamped to -2", 0.0f, -5.0f, -2.0f},
        {"NaN stored as 0", nan, 0.1f, 0.1f}, {"infinity stored as 0", inf, 0.1f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        DisplayAnalysis analysis;
        analysis.prepare(8000.0); // every sample
        AnalysisFeed feed;
        static float l, r;
        l = c.left;
        r = c.right;
        Signal s(2, 1, [](int ch, int) { return ch == 0 ? l : r; });
        analyse(analysis, s, feed);
        EXPECT_EQ(newestScope(feed), c.stored);
    }
}

TEST(DisplayAnalysis, LevelMixesRmsAndPeakOfTheScopeSamples)
{
    DisplayAnalysis analysis;
    analysis.prepare(8000.0);
    AnalysisFeed feed;
    Signal s(1, 4, [](int, int i) { return i == 0 ? 0.8f : 0.2f; });
    analyse(analysis, s, feed);
    // The mean square is 0.76 / 4 = 0.19, so the rms is about 0.436 and the level 0.7 * 0.436 +
    // 0.3 * 0.8 = 0.545.
    const float rms = std::sqrt((0.64f + 3 * 0.04f) / 4.0f);
    EXPECT_NEAR(feed.level.load(), 0.7f * rms + 0.3f * 0.8f, 1e-6f);

    // A chunk that holds no grid point keeps the level and the ring but still counts.
    analysis.prepare(48000.0);
    Signal first(1, 6, [](int, int) { return 0.1f; }); // takes 0 and 5, leaves the phase at 4
    analyse(analysis, first, feed);
    const float level = feed.level.load();
    const int scopeCount = feed.scopeCount.load();
    Signal tiny(1, 3, [](int, int) { return 0.9f; });
    analyse(analysis, tiny, feed);
    EXPECT_EQ(feed.level.load(), level);
    EXPECT_EQ(feed.scopeCount.load(), scopeCount);
    // The feed was not replaced when the analysis was prepared again, so the count covers all
    // three chunks.
    EXPECT_EQ(feed.updateCount.load(), 3);
}

TEST(DisplayAnalysis, BandsSeparateLowMidAndHighContent)
{
    struct Case
    {
        const char* why;
        double hz;
        int loudest; // 0 low, 1 mid, 2 high
    };
    for (const auto& c : {Case{"60 Hz", 60.0, 0}, Case{"1700 Hz", 1700.0, 1}, Case{"9 kHz", 9000.0, 2}})
    {
        SCOPED_TRACE(c.why);
        DisplayAnalysis analysis;
        analysis.prepare(48000.0);
        AnalysisFeed feed;
        static double hz;
        hz = c.hz;
        // One second holds a whole number of periods at each of the three frequencies, so the
        // tone's own rms is 0.5 / sqrt(2) = 0.354. The other two bands have to stay below a fifth
        // of the loudest, about 14 dB down.
        Signal s(2, 48000,
                 [](int, int i) { return static_cast<float>(0.5 * std::sin(2 * pi * hz * i / 48000.0)); });
        analyse(analysis, s, feed);
        const float bands[] = {feed.lowRms.load(), feed.midRms.load(), feed.highRms.load()};
        for (int b = 0; b < 3; ++b)
            if (b != c.loudest)
                EXPECT_LT(bands[b], 0.2f * bands[c.loudest]) << b;
        if (c.loudest == 1)
            EXPECT_NEAR(bands[1], 0.5f / std::sqrt(2.0f), 0.01f) << "unity gain at the centre";
    }
}

TEST(DisplayAnalysis, NonFiniteSamplesCountAsSilenceInTheBands)
{
    DisplayAnalysis analysis;
    analysis.prepare(48000.0);
    AnalysisFeed feed;
    // Two samples in three are infinite and the rest are zero, so once the infinities count as
    // silence nothing is left. Any reading other than exactly 0, NaN included, means one of them
    // got through.
    Signal s(2, 256, [](int, int i) { return i % 3 ? std::numeric_limits<float>::infinity() : 0.0f; });
    analyse(analysis, s, feed);
    EXPECT_EQ(feed.highRms.load(), 0.0f);
    EXPECT_EQ(feed.lowRms.load(), 0.0f);
    EXPECT_EQ(feed.midRms.load(), 0.0f);
}

TEST(DisplayAnalysis, ClipFlagFollowsTheRawInputGain)
{
    struct Case
    {
        const char* why;
        float sample;
        bool hasGain;
        float gainDb;
        bool clips;
    };
    // The limit itself counts as a clip. +6 dB turns 0.6 into about 1.197, and -6.03 dB turns 1.5
    // into about 0.749. Without a gain pointer the flag stays off even at 5.0.
    const Case cases[] = {
        {"full scale at 0 dB", 1.0f, true, 0.0f, true},
        {"just below full scale", 0.99f, true, 0.0f, false},
        {"+6 dB lifts 0.6 over", -0.6f, true, 6.0f, true},
        {"-6 dB keeps 1.5 under", 1.5f, true, -6.03f, false},
        {"an infinite sample", std::numeric_limits<float>::infinity(), true, 0.0f, true},
        {"no input gain in the product", 5.0f, false, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        DisplayAnalysis analysis;
        analysis.prepare(48000.0);
        AnalysisFeed feed;
        static float value;
        value = c.sample;
        // The test value sits in the second channel at index 9, which is off the scope grid of
        // every 5th sample, so the flag has to come from all samples of all channels and not from
        // the scope values.
        Signal s(2, 16, [](int ch, int i) { return ch == 1 && i == 9 ? value : 0.1f; });
        analyse(analysis, s, feed, c.hasGain ? &c.gainDb : nullptr);
        EXPECT_EQ(feed.inputClip.load(), c.clips);
    }
}

TEST(DisplayAnalysis, TransportGivesTempoAndBeatPhaseWithFallbacks)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    auto info = [](bool playing, juce::Optional<double> bpm, juce::Optional<double> ppq)
    {
        Info i;
        i.setIsPlaying(playing);
        i.setBpm(bpm);
        i.setPpqPosition(ppq);
        return i;
    };
    struct Case
    {
        const char* why;
        bool hasHead;
        juce::Optional<Info> position;
        float tempo, phase;
    };
    // The phase is the fractional part of the quarter-note position, so 3.25 gives 0.25, and -1
    // means there is no running beat. Tempo and phase fall back separately: a missing or NaN tempo
    // becomes 0 while the phase still follows the position.
    const Case cases[] = {
        {"playing", true, info(true, 120.0, 3.25), 120.0f, 0.25f},
        {"stopped keeps the tempo", true, info(false, 96.0, 3.25), 96.0f, -1.0f},
        {"no tempo", true, info(true, {}, 7.5), 0.0f, 0.5f},
        {"nonsense tempo", true, info(true, std::nan(""), 1.0), 0.0f, 0.0f},
        {"no position", true, {}, 0.0f, -1.0f},
        {"no play head", false, {}, 0.0f, -1.0f},
        {"phase never reaches 1", true, info(true, 120.0, 0.99999999999), 120.0f, 0.99999994f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        DisplayAnalysis analysis;
        analysis.prepare(48000.0);
        AnalysisFeed feed;
        FakePlayHead head;
        head.position = c.position;
        Signal s(1, 8, [](int, int) { return 0.0f; });
        analyse(analysis, s, feed, nullptr, c.hasHead ? &head : nullptr);
        EXPECT_FLOAT_EQ(feed.tempoBpm.load(), c.tempo);
        EXPECT_FLOAT_EQ(feed.beatPhase.load(), c.phase);
    }
}

TEST(DisplayAnalysis, CountersWrapWithoutOverflow)
{
    DisplayAnalysis analysis;
    analysis.prepare(8000.0);
    AnalysisFeed feed;
    // Set by hand because at about 10000 scope values a second the counter would need some 60
    // hours to get here. Four more values take INT_MAX - 1 to INT_MIN + 2, and they land in slots
    // 254, 255, 0 and 1.
    analysis.scopeWriteCount = INT_MAX - 1;
    feed.updateCount = INT_MAX;
    Signal s(1, 4, [](int, int i) { return 0.1f * static_cast<float>(i); });
    analyse(analysis, s, feed);
    EXPECT_EQ(feed.scopeCount.load(), INT_MIN + 2);
    EXPECT_EQ(feed.updateCount.load(), INT_MIN);
    EXPECT_FLOAT_EQ(newestScope(feed), 0.3f) << "newest at (scopeCount - 1) mod 256";
    EXPECT_FLOAT_EQ(newestScope(feed, 3), 0.0f);
}

TEST(DisplayAnalysis, EmptyChunksChangeNothing)
{
    DisplayAnalysis analysis;
    analysis.prepare(48000.0);
    AnalysisFeed feed;
    // Null channel pointers make a crash of any read. The first call has channels but no samples,
    // the second has samples but no channels, and both must return before they count as an update.
    const float* none[2] = {nullptr, nullptr};
    analysis.analyse(none, 2, 0, nullptr, nullptr, feed);
    analysis.analyse(none, 0, 64, nullptr, nullptr, feed);
    EXPECT_EQ(feed.updateCount.load(), 0);
    EXPECT_EQ(feed.beatPhase.load(), -1.0f);
}
