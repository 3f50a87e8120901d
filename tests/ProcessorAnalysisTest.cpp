// The display feed as the processor fills it: only for a showing editor, from the raw input.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

TEST(ProcessorAnalysis, NothingIsAnalysedWhileNoEditorIsShowing)
{
    auto processor = harness::prepared(fullChainVariant);
    auto& feed = processor->getAnalysisFeed();
    // 2.0 is loud enough to raise the clip flag if the analysis ran, so a flag still down shows it
    // did not.
    auto buffer = harness::makeBuffer(2, 2048, [](int, int) { return 2.0f; });
    harness::process(*processor, buffer, 512);
    EXPECT_EQ(feed.updateCount.load(), 0);
    EXPECT_FALSE(feed.inputClip.load());

    // The same processor goes on, so the counts below come from this second pass alone.
    feed.active = true;
    buffer = harness::makeBuffer(2, 2048, [](int, int) { return 0.5f; });
    harness::process(*processor, buffer, 512);
    EXPECT_EQ(feed.updateCount.load(), 4) << "one update per chunk";
    // One scope point for every fifth sample, starting with sample 0: 0, 5, ... 2045 makes 410
    // points.
    EXPECT_EQ(feed.scopeCount.load(), 2048 / 5 + 1);
    EXPECT_FLOAT_EQ(feed.level.load(), 0.5f) << "the input as it arrived, before any gain";
}

TEST(ProcessorAnalysis, ClipFlagIsRaisedInTheFullChainOnly)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (int variant : {fullChainVariant, bodySection})
    {
        SCOPED_TRACE(variant);
        auto processor = harness::prepared(variant);
        processor->getAnalysisFeed().active = true;
        // The one infinite sample is on the second channel at index 77, which is not a multiple of
        // 5, so it falls between the scope points and can show up only in the clip flag.
        auto buffer =
            harness::makeBuffer(2, 512, [inf](int c, int i) { return c == 1 && i == 77 ? inf : 0.1f; });
        harness::process(*processor, buffer, 512);
        // fullChainVariant is negative and bodySection is not, so the flag is expected for the
        // first alone.
        EXPECT_EQ(processor->getAnalysisFeed().inputClip.load(), variant < 0);
        // Point 15 at five samples per point.
        EXPECT_FLOAT_EQ(processor->getAnalysisFeed().scope[15].load(), 0.1f) << "sample 75 of the input";
    }
}

TEST(ProcessorAnalysis, InputGainMovesTheClipPoint)
{
    auto processor = harness::prepared(fullChainVariant);
    processor->getAnalysisFeed().active = true;
    // +6 dB is a factor of about 2, which takes 0.6 to about 1.2. At -6 dB below, 0.99 comes down
    // to about 0.5.
    harness::set(*processor, "in", 6.0f);
    auto buffer = harness::makeBuffer(2, 512, [](int, int) { return 0.6f; });
    harness::process(*processor, buffer, 512);
    // exchange reads the flag and lowers it, so the second half starts from a clear flag.
    EXPECT_TRUE(processor->getAnalysisFeed().inputClip.exchange(false));

    harness::set(*processor, "in", -6.0f);
    buffer = harness::makeBuffer(2, 512, [](int, int) { return 0.99f; });
    harness::process(*processor, buffer, 512);
    EXPECT_FALSE(processor->getAnalysisFeed().inputClip.load());
}

TEST(ProcessorAnalysis, PrepareRestartsTheGridButKeepsTheRing)
{
    auto processor = harness::prepared(bodySection, 44100.0, 512);
    auto& feed = processor->getAnalysisFeed();
    feed.active = true;
    auto buffer = harness::makeBuffer(2, 1000, [](int, int) { return 0.25f; });
    harness::process(*processor, buffer, 512);
    const int count = feed.scopeCount.load();
    EXPECT_EQ(processor->getDisplayAnalysis().scopeStride, 4);

    // A new rate changes the stride and sets the phase back to zero, while the scope count and
    // level already published stay as they were.
    processor->prepareToPlay(96000.0, 512);
    EXPECT_EQ(processor->getDisplayAnalysis().scopeStride, 10);
    EXPECT_EQ(processor->getDisplayAnalysis().scopePhase, 0);
    EXPECT_EQ(feed.scopeCount.load(), count);
    EXPECT_FLOAT_EQ(feed.level.load(), 0.25f);
}
