// The per-tick arithmetic of the window's animation, as plain numbers.
#include "editor/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace animation;

// approach also returns true for the call that lands on the target, so the loop ends only on the
// first call that finds nothing left to move. A curve that merely crept closer would keep asking
// for repaints.
TEST(Approach, ReachesItsTargetExactlyAndThenReportsNoChange)
{
    const float k = coefficient(0.016f, 0.035f);
    float x = 0.0f;
    int steps = 0;
    while (approach(x, 1.0f, k))
        ++steps;
    EXPECT_EQ(x, 1.0f);
    EXPECT_GT(steps, 5);
    EXPECT_LT(steps, 30);
    EXPECT_FALSE(approach(x, 1.0f, k));

    // One step of 0.1 shrinks the gap from 0.0015 to 0.00135, and the rest is then closed at once.
    float near = 0.9985f; // within the snap distance after one step
    EXPECT_TRUE(approach(near, 1.0f, 0.1f));
    EXPECT_EQ(near, 1.0f);

    float still = 0.5f;
    EXPECT_TRUE(approach(still, 0.0f, 0.0f)) << "a zero step still counts as a change until snapped";
    EXPECT_EQ(still, 0.5f);
}

// The clock readings are in milliseconds and the result is in seconds, held between 0 and 0.05. A
// clock that runs backwards or reads NaN gives 0, so no animation moves in reverse or picks up a
// NaN.
TEST(TickSeconds, ClampsStallsAndBackwardClocks)
{
    struct Case
    {
        double now, last;
        float expected;
    } const cases[] = {
        {1016.0, 1000.0, 0.016f}, {3000.0, 1000.0, 0.05f}, // a 2 s stall moves animations by 50 ms
        {1000.0, 1000.0, 0.0f},   {900.0, 1000.0, 0.0f},
        {std::numeric_limits<double>::quiet_NaN(), 1000.0, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(tickSeconds(c.now, c.last), c.expected) << c.now << " after " << c.last;
}

// The rate is bpm / 60 held between 0.25 and 5: 600 bpm would be 10 and gives 5, and 6 bpm would
// be 0.1 and gives 0.25. A tempo of zero or less counts as no tempo and gives 0.9, not the lower
// limit.
TEST(TempoRate, BeatsPerSecondWithinLimits)
{
    struct Case
    {
        float bpm, rate;
    } const cases[] = {{120.0f, 2.0f}, {600.0f, 5.0f}, {6.0f, 0.25f}, {0.0f, 0.9f}, {-5.0f, 0.9f}, {1200.0f, 5.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(tempoRate(c.bpm), c.rate) << c.bpm;
}

TEST(LevelTarget, SquareRootLawAboveTheFloor)
{
    EXPECT_EQ(levelTarget(0.0f), 0.0f);
    EXPECT_EQ(levelTarget(0.0006f), 0.0f);
    // The floor of 0.0006 is subtracted before the root, so the curve starts from 0 without a
    // jump. At 1.0 the law would give about 1.75, which is cut to 1.
    EXPECT_NEAR(levelTarget(0.1006f), 1.75f * std::sqrt(0.1f), 1e-6f);
    EXPECT_EQ(levelTarget(1.0f), 1.0f);
}

TEST(BadgeTarget, OnlyMidBandTransientsLightTheBadge)
{
    struct Case
    {
        const char* what;
        // The mid band has to exceed both neighbours, and a tie with the high band at 0.06 already
        // gives 0. It also has to rise clearly over the average: 0.06 against 0.05 is not enough.
        float low, mid, high, average, expected;
    } const cases[] = {
        {"a mid transient over a quiet average", 0.01f, 0.06f, 0.01f, 0.01f, 0.445f},
        {"a strong one saturates", 0.0f, 0.5f, 0.0f, 0.0f, 1.0f},
        {"too quiet", 0.0f, 0.02f, 0.0f, 0.0f, 0.0f},
        {"low band dominates", 0.1f, 0.06f, 0.0f, 0.0f, 0.0f},
        {"high band dominates", 0.0f, 0.06f, 0.06f, 0.0f, 0.0f},
        {"no rise over the average", 0.0f, 0.06f, 0.0f, 0.05f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(badgeTarget(c.low, c.mid, c.high, c.average), c.expected, 1e-5f) << c.what;
}

TEST(BlinkSchedule, FirstAfterThreeToSixSecondsThenEverySixToFifteen)
{
    juce::Random random(1234);
    double next = 0.0, until = 0.0;
    // With next still 0, the first call only picks a time 3.3 to 5.6 seconds ahead and starts no
    // blink, so until stays 0.
    scheduleBlink(1000.0, next, until, random);
    EXPECT_GE(next, 1000.0 + 3300.0);
    EXPECT_LE(next, 1000.0 + 5600.0);
    EXPECT_EQ(until, 0.0);

    double now = 1000.0;
    int blinks = 0;
    double lastBlink = 0.0;
    while (now < 120000.0)
    {
        now += 16.0;
        const double before = until;
        scheduleBlink(now, next, until, random);
        // A changed until is the only sign of a blink; it holds the time at which the blink ends.
        if (until != before)
        {
            EXPECT_DOUBLE_EQ(until, now + 110.0);
            if (blinks > 0)
            {
                EXPECT_GE(now - lastBlink, 6500.0);
                // A blink starts on the first tick at or after its due time, so the gap may run
                // one 16 ms tick over.
                EXPECT_LE(now - lastBlink, 15500.0 + 16.0);
            }
            lastBlink = now;
            ++blinks;
        }
    }
    // Over 119 seconds the longest gaps still allow 8 blinks and the shortest at most 18, so both
    // limits have one to spare whatever the seed draws.
    EXPECT_GE(blinks, 7);
    EXPECT_LE(blinks, 19);
}

// Times are seconds within a cycle of 24.78, with one flip starting at 20 and the other ending at
// the turn. A tick that leaves a flip, such as 20.63 to 20.646, must still repaint, or the card
// would stay drawn slightly turned.
TEST(CardCycle, RepaintsOnlyDuringFlipsAndAtTheTurn)
{
    struct Case
    {
        float before, after;
        bool repaint;
    } const cases[] = {
        {5.0f, 5.016f, false},    {19.98f, 19.996f, false}, {19.996f, 20.012f, true}, {20.5f, 20.516f, true},
        {20.63f, 20.646f, true},  {20.646f, 20.662f, false}, {22.0f, 22.016f, false}, {24.13f, 24.146f, true},
        {24.77f, 0.006f, true},   {0.006f, 0.022f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardNeedsRepaint(c.before, c.after), c.repaint) << c.before << " -> " << c.after;

    // 500 ms past one whole cycle wraps round to 0.5.
    EXPECT_NEAR(cardClockAt(1000.0 + 24780.0 + 500.0, 1000.0), 0.5f, 1e-4f);
    EXPECT_NEAR(cardClockAt(1000.0 + 20300.0, 1000.0), 20.3f, 1e-4f);
}

TEST(Meter, RisesFastFallsSlowAndSettlesInsideItsDeadBand)
{
    float level = 0.0f;
    EXPECT_TRUE(meterStep(level, 0.5f, 0.016f));
    EXPECT_NEAR(level, 0.5f * (1.0f - std::exp(-0.016f / 0.019f)), 1e-6f);

    float settled = 0.0f;
    for (int i = 0; i < 200; ++i)
        meterStep(settled, 0.5f, 0.016f);
    // At this tick a rise covers about 57 percent of the gap, so the step drops into the dead band
    // at a smaller gap than it does in the slower fall.
    EXPECT_LE(0.5f - settled, 0.006f) << "stays at most about 0.005 below a rising target";
    EXPECT_GE(0.5f - settled, 0.0f);

    for (int i = 0; i < 400; ++i)
        meterStep(settled, 0.0f, 0.016f);
    EXPECT_LE(settled, 0.022f) << "stays at most about 0.021 above a falling target";
    EXPECT_GT(settled, 0.01f);
    EXPECT_FALSE(meterStep(settled, 0.0f, 0.016f)) << "a step inside the dead band is dropped";

    float still = 0.2f;
    // Unlike approach, a step of no time reports no change here.
    EXPECT_FALSE(meterStep(still, 0.9f, 0.0f));
}

// The newest sample lands in the last entry. With a count of 10, samples 0 to 9 fill entries 246
// to 255 and the rest are 0. A negative count is one that has wrapped past the int range, so the
// ring is taken as full.
TEST(Scope, CopiedInTimeOrderWithZerosInFront)
{
    struct Case
    {
        int count;
        int zeros;
    } const cases[] = {{0, 256}, {10, 246}, {256, 0}, {1000, 0}, {-5, 0}};
    for (const auto& c : cases)
    {
        AnalysisFeed feed;
        // Sample n of the stream sits at n mod 256 and carries the value n / 1000.
        for (int back = 1; back <= 256; ++back)
        {
            const int n = c.count - back;
            // The unsigned cast keeps negative n on the right slot, because 256 divides the
            // unsigned range evenly: n = -1 goes to slot 255. Slots that were never reached thus
            // hold negative values, which must come out as zeros.
            feed.scope[(size_t)((unsigned)n % 256u)].store((float)n * 0.001f);
        }
        feed.scopeCount.store(c.count);
        std::array<float, AnalysisFeed::scopeSize> out{};
        // Filled with a value no sample has, so an entry that copyScope skips shows up.
        out.fill(99.0f);
        copyScope(feed, out);
        for (int i = 0; i < 256; ++i)
        {
            if (i < c.zeros)
                EXPECT_EQ(out[(size_t)i], 0.0f) << c.count << " at " << i;
            else
                EXPECT_EQ(out[(size_t)i], (float)(c.count - 256 + i) * 0.001f) << c.count << " at " << i;
        }
    }
}

TEST(Scope, NonFiniteSamplesDrawAsSilence)
{
    AnalysisFeed feed;
    feed.scope[0].store(std::numeric_limits<float>::quiet_NaN());
    feed.scope[1].store(std::numeric_limits<float>::infinity());
    feed.scope[2].store(-1e30f);
    feed.scopeCount.store(3);
    std::array<float, AnalysisFeed::scopeSize> out{};
    copyScope(feed, out);
    // With a count of 3, samples 0, 1 and 2 land in entries 253, 254 and 255.
    EXPECT_EQ(out[253], 0.0f);
    EXPECT_EQ(out[254], 0.0f);
    EXPECT_TRUE(std::isfinite(out[255]));
}

TEST(SafeLevel, OnlyFiniteNonNegativeLevelsReachTheDisplay)
{
    EXPECT_EQ(safeLevel(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(safeLevel(-0.5f), 0.0f);
    EXPECT_EQ(safeLevel(0.25f), 0.25f);
    // Only finiteness is required here; the level an infinite input maps to is left open.
    EXPECT_TRUE(std::isfinite(safeLevel(std::numeric_limits<float>::infinity())));
}
} // namespace
