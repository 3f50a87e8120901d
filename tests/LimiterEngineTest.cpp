/*
 * Drives a LimiterEngine with short interleaved buffers and compares its output, meters and
 * exceptions with values worked out in advance. makeEngine stores the parameters before prepare so
 * that they are in force from the first frame, and run feeds audio through in chunks and returns
 * the processed copy. Tests of the gain law first play a constant long enough for the envelope to
 * settle, then look at the last frame or add a probe. An engine can be copied together with its
 * state, so several tests keep a copy from before a call and require bit-identical output from
 * both afterwards.
 */
#include "dsp/limiter/LimiterEngine.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// 10^0.1: the +2 dB makeup of the default threshold (-2 dB) with the ceiling at 0 dB.
constexpr double twoDecibels = 1.2589254117941673;

// Stricter than EXPECT_THROW, which accepts derived classes too. The engine's error types
// std::out_of_range, std::invalid_argument and std::length_error all derive from std::logic_error,
// so that check could not tell them apart. Here typeid on the caught reference gives the actual
// type, and the message has to match in full.
template <typename Call>
::testing::AssertionResult throwsExactly(Call&& call, const std::type_info& type, const std::string& message)
{
    try
    {
        call();
    }
    catch (const std::exception& e)
    {
        if (typeid(e) != type)
            return ::testing::AssertionFailure()
                   << "threw " << typeid(e).name() << " instead of " << type.name();
        if (e.what() != message)
            return ::testing::AssertionFailure()
                   << "message \"" << e.what() << "\" instead of \"" << message << "\"";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "nothing thrown, expected \"" << message << "\"";
}

// Parameters go in before prepare, because a change made later stays pending until the next reset
// or successful process call. A test that needs a pending change calls setParameter on the
// returned engine itself.
LimiterEngine makeEngine(double rate, int channels, std::size_t maximumFrames,
                         const std::vector<std::pair<std::size_t, int>>& parameters = {})
{
    LimiterEngine engine;
    for (const auto& [id, value] : parameters)
        engine.setParameter(id, value);
    engine.prepare(rate, channels, maximumFrames);
    return engine;
}

// Feeds the block through in chunks no longer than the prepared capacity.
std::vector<float> run(LimiterEngine& engine, std::vector<float> audio, std::size_t chunkFrames = 0)
{
    // The audio is interleaved and taken by value, so the caller's input stays as it was for a
    // second run. Its length should be a multiple of the channel count; samples of an incomplete
    // last frame would come back unprocessed.
    const auto channels = static_cast<std::size_t>(engine.getChannels());
    if (chunkFrames == 0)
        chunkFrames = engine.getMaximumFrames();
    const std::size_t frames = audio.size() / channels;
    // The last chunk is cut to what is left, for example one frame when 20000 frames go through in
    // chunks of 7.
    for (std::size_t start = 0; start < frames; start += chunkFrames)
        engine.process(audio.data() + start * channels, std::min(chunkFrames, frames - start));
    return audio;
}

std::vector<float> constant(std::size_t frames, int channels, float level)
{
    return std::vector<float>(frames * static_cast<std::size_t>(channels), level);
}

// Interleaves left and right, so the last frame of a result is at size() - 2 and size() - 1.
std::vector<float> stereoConstant(std::size_t frames, float left, float right)
{
    std::vector<float> audio;
    for (std::size_t i = 0; i < frames; ++i)
    {
        audio.push_back(left);
        audio.push_back(right);
    }
    return audio;
}

// Turns the name field of a row into the test's name. GoogleTest accepts letters, digits and
// underscores there and wants each name once per table, which is why the rows carry names instead
// of sentences.
template <typename Row> std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

// Threshold -20 dB puts the knee at -40 dB with +20 dB of makeup; the fastest release setting lets
// the envelope settle on a constant within about 100000 frames at 48 kHz.
const std::vector<std::pair<std::size_t, int>> lawSettings{{0, -2000}, {2, 1}, {6, 0}};
// At a rise of about 0.00069 a frame, what remains of the distance after 100000 frames is around
// e^-69, far below the precision of a float.
constexpr std::size_t settleFrames = 100000;

TEST(LimiterParameters, ConstructedEngineHoldsTheDefaults)
{
    const LimiterEngine engine;
    // Listed by parameter ID. Levels are in hundredths of a decibel, so -200 for ID 0 is a
    // threshold of -2 dB.
    const int expected[LimiterEngine::parameterCount] = {-200, -200, 100, 0, 0, 1, 0, 0, 1, 0};
    for (std::size_t id = 0; id < LimiterEngine::parameterCount; ++id)
        EXPECT_EQ(engine.getParameter(id), expected[id]) << "ID " << id;
    EXPECT_FALSE(engine.isPrepared());
    EXPECT_EQ(engine.getSampleRate(), 44100.0);
    EXPECT_EQ(engine.getChannels(), 1);
    // A minimum gain of 1 means that nothing has been reduced yet; the meter moves down from
    // there.
    EXPECT_EQ(engine.getMinimumGain(), 1.0f);
}

// One row of the clamping table: the value passed in for an ID and the value that must be read
// back.
struct ClampCase
{
    const char* name;
    std::size_t id;
    int value;
    int stored;
};

class LimiterParameterClamping : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(LimiterParameterClamping, StoresValueClampedToItsRow)
{
    LimiterEngine engine;
    engine.setParameter(GetParam().id, GetParam().value);
    EXPECT_EQ(engine.getParameter(GetParam().id), GetParam().stored);
}

// Out-of-range values are pulled to the nearer end of the row's range and do not throw; only an
// unknown ID does that. The two int extremes would expose a clamp that subtracts or negates before
// it compares.
INSTANTIATE_TEST_SUITE_P(
    Table, LimiterParameterClamping,
    ::testing::Values(
        ClampCase{"ThresholdBelowRangeStopsAtMinus30dB", 0, -5000, -3000},
        ClampCase{"ThresholdAboveZeroStopsAtZero", 0, 7, 0},
        ClampCase{"ThresholdInRangeIsKept", 0, -1234, -1234},
        ClampCase{"StoredOnlyLevelIsClampedToo", 1, -3001, -3000},
        ClampCase{"ReleaseZeroBecomesOne", 2, 0, 1}, ClampCase{"ReleaseNegativeBecomesOne", 2, -7, 1},
        ClampCase{"ReleaseAboveRangeStopsAt100000", 2, 100001, 100000},
        ClampCase{"LeftTrimBelowRange", 3, -3500, -3000}, ClampCase{"RightTrimAboveRange", 4, 1, 0},
        ClampCase{"SwitchFiveAboveOneIsOne", 5, 2, 1}, ClampCase{"CeilingBelowRange", 6, -99999, -3000},
        ClampCase{"ReconstructionSwitchAboveOneIsOne", 7, 5, 1},
        ClampCase{"DitherSwitchBelowZeroIsZero", 8, -1, 0}, ClampCase{"LastIdTopsOutAtEleven", 9, 12, 11},
        ClampCase{"LastIdBelowZeroIsZero", 9, -1, 0},
        ClampCase{"IntMinimumDoesNotWrap", 2, std::numeric_limits<int>::min(), 1},
        ClampCase{"IntMaximumDoesNotWrap", 0, std::numeric_limits<int>::max(), 0}),
    rowName<ClampCase>);

TEST(LimiterParameters, IdsFromTenUpAreRejectedAndChangeNothing)
{
    LimiterEngine engine;
    // 10 is the first ID past the table, and the largest size_t would turn into -1 if it were
    // narrowed to an int before the check.
    for (std::size_t id : {std::size_t{10}, std::size_t{11}, std::numeric_limits<std::size_t>::max()})
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(
            throwsExactly([&] { engine.setParameter(id, 0); }, typeid(std::out_of_range), "parameter ID"));
        EXPECT_TRUE(
            throwsExactly([&] { engine.getParameter(id); }, typeid(std::out_of_range), "parameter ID"));
    }
    // The last and the first entry are read back, since a write outside the table could have hit
    // either.
    EXPECT_EQ(engine.getParameter(9), 0);
    EXPECT_EQ(engine.getParameter(0), -200);
}

struct PrepareRejectCase
{
    const char* name;
    double rate;
    int channels;
    std::size_t frames;
    const char* message;
};

class LimiterPrepareRejects : public ::testing::TestWithParam<PrepareRejectCase>
{
};

// Besides the type and text of the error, a rejected call must not leave the engine half set up.
TEST_P(LimiterPrepareRejects, WithInvalidArgumentAndFixedMessage)
{
    LimiterEngine engine;
    const auto& row = GetParam();
    EXPECT_TRUE(throwsExactly([&] { engine.prepare(row.rate, row.channels, row.frames); },
                              typeid(std::invalid_argument), row.message));
    EXPECT_FALSE(engine.isPrepared());
}

constexpr const char* ratesMessage = "supported reconstruction rates: 8000..384000 Hz";

// Rows with two bad arguments fix the order of the checks, as the message tells which one was met
// first: channels, then frames, then rate. NaN needs a row of its own because it compares false
// with both limits, so a test for below 8000 or above 384000 would let it pass. 1048577 is 2^20 +
// 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LimiterPrepareRejects,
    ::testing::Values(
        PrepareRejectCase{"ThreeChannels", 48000, 3, 512, "channels"},
        PrepareRejectCase{"ZeroChannels", 48000, 0, 512, "channels"},
        PrepareRejectCase{"NegativeChannels", 48000, -1, 512, "channels"},
        PrepareRejectCase{"ZeroFrames", 48000, 2, 0, "maximum frames"},
        PrepareRejectCase{"OneFrameOverTwoToTheTwenty", 48000, 2, 1048577, "maximum frames"},
        PrepareRejectCase{"RateOneBelow8000", 7999, 2, 512, ratesMessage},
        PrepareRejectCase{"RateOneAbove384000", 384001, 2, 512, ratesMessage},
        PrepareRejectCase{"RateNaN", std::numeric_limits<double>::quiet_NaN(), 2, 512, ratesMessage},
        PrepareRejectCase{"RateInfinite", std::numeric_limits<double>::infinity(), 2, 512, ratesMessage},
        PrepareRejectCase{"RateNegativeInfinite", -std::numeric_limits<double>::infinity(), 2, 512,
                          ratesMessage},
        PrepareRejectCase{"ChannelsCheckedBeforeFrames", 48000, 3, 0, "channels"},
        PrepareRejectCase{"ChannelsCheckedBeforeRate", 1.0, 3, 512, "channels"},
        PrepareRejectCase{"FramesCheckedBeforeRate", 1.0, 1, 0, "maximum frames"}),
    rowName<PrepareRejectCase>);

// storedRate is kept apart from rate because the engine does not have to store the number it was
// given. Near 48000 single-precision values are 1/256 apart, so an extra 0.001 is rounded away.
struct PrepareAcceptCase
{
    const char* name;
    double rate;
    int channels;
    std::size_t frames;
    double storedRate;
};

class LimiterPrepareAccepts : public ::testing::TestWithParam<PrepareAcceptCase>
{
};

TEST_P(LimiterPrepareAccepts, AndStoresTheSettings)
{
    const auto& row = GetParam();
    LimiterEngine engine;
    engine.prepare(row.rate, row.channels, row.frames);
    EXPECT_TRUE(engine.isPrepared());
    EXPECT_EQ(engine.getSampleRate(), row.storedRate);
    EXPECT_EQ(engine.getChannels(), row.channels);
    EXPECT_EQ(engine.getMaximumFrames(), row.frames);

    // A block of the full prepared size is processed as well, which shows that the accepted
    // capacity can really be used and is not merely reported.
    std::vector<float> audio = constant(row.frames, row.channels, 0.25f);
    EXPECT_NO_THROW(engine.process(audio.data(), row.frames));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LimiterPrepareAccepts,
    ::testing::Values(PrepareAcceptCase{"HighestRateStereo", 384000, 2, 512, 384000},
                      PrepareAcceptCase{"LowestRateMonoOneFrame", 8000, 1, 1, 8000},
                      PrepareAcceptCase{"LargestBlock", 48000, 2, 1048576, 48000},
                      // 48000.001 is not representable in single precision and rounds to 48000.
                      PrepareAcceptCase{"RateIsRoundedToSinglePrecision", 48000.001, 2, 16, 48000}),
    rowName<PrepareAcceptCase>);

TEST(LimiterPrepare, FailedPrepareLeavesAPreparedEngineAsItWas)
{
    LimiterEngine engine = makeEngine(48000, 2, 4096, lawSettings);
    run(engine, constant(settleFrames, 2, 0.1f));
    // Taken after settling, so the copy holds an envelope well away from rest, and a restart
    // caused by a failed prepare would show.
    const LimiterEngine twin = engine;

    // Each call pairs one bad argument with good ones that differ from the current setup. If the
    // engine stored anything before it had checked everything, the rate, channel count or capacity
    // below would have changed.
    EXPECT_THROW(engine.prepare(96000, 3, 512), std::invalid_argument);
    EXPECT_THROW(engine.prepare(96000, 1, 0), std::invalid_argument);
    EXPECT_THROW(engine.prepare(7999, 1, 512), std::invalid_argument);
    EXPECT_THROW(engine.prepare(std::nan(""), 1, 512), std::invalid_argument);

    EXPECT_EQ(engine.getSampleRate(), 48000.0);
    EXPECT_EQ(engine.getChannels(), 2);
    EXPECT_EQ(engine.getMaximumFrames(), 4096u);
    EXPECT_EQ(engine.getRise(), twin.getRise());
    EXPECT_EQ(engine.getEnvelope(), twin.getEnvelope());
    EXPECT_EQ(engine.getMinimumGain(), twin.getMinimumGain());

    // The getters do not show all of the state, so both engines also play the same probe. A second
    // copy is used because playing would move the twin's own envelope.
    LimiterEngine reference = twin;
    const auto probe = stereoConstant(1000, 0.05f, -0.3f);
    EXPECT_TRUE(sameBits(run(engine, probe), run(reference, probe)));
}

TEST(LimiterPrepare, FailedPrepareLeavesAnUnpreparedEngineUnprepared)
{
    LimiterEngine engine;
    EXPECT_THROW(engine.prepare(48000, 2, 0), std::invalid_argument);
    EXPECT_FALSE(engine.isPrepared());
    // A capacity of 0 and the logic_error below show that the valid rate and channel count of the
    // failed call were not enough to make the engine usable.
    EXPECT_EQ(engine.getMaximumFrames(), 0u);
    float sample = 0.0f;
    EXPECT_TRUE(throwsExactly([&] { engine.process(&sample, 1); }, typeid(std::logic_error),
                              "prepare must be called"));
}

struct ProcessCheckCase
{
    const char* name;
    bool prepared;
    int channels;
    std::size_t frames;
    bool nullAudio;
    std::size_t badIndex; // where badSample goes; past the block leaves it out of the check
    float badSample;
    const std::type_info* type; // nullptr: the call must succeed
    const char* message;
};

class LimiterProcessChecks : public ::testing::TestWithParam<ProcessCheckCase>
{
};

// Small enough that a row can go one frame over it, while the buffer in the test still has room
// for that frame.
constexpr std::size_t checkCapacity = 8;

TEST_P(LimiterProcessChecks, RunInOrderBeforeAnythingIsTouched)
{
    const auto& row = GetParam();
    LimiterEngine engine;
    if (row.prepared)
        engine.prepare(48000, row.channels, checkCapacity);

    // Holds 20 samples, two stereo frames more than the capacity, so even the row with nine frames
    // stays inside the buffer if the engine should read it.
    std::vector<float> audio(2 * (checkCapacity + 2), 0.25f);
    // Written in every row; a row with nothing to test here just puts another 0.25 at index 0.
    audio[row.badIndex] = row.badSample;
    const std::vector<float> before = audio;
    float* pointer = row.nullAudio ? nullptr : audio.data();

    if (row.type == nullptr)
    {
        EXPECT_NO_THROW(engine.process(pointer, row.frames));
        return;
    }
    EXPECT_TRUE(throwsExactly([&] { engine.process(pointer, row.frames); }, *row.type, row.message));
    // Compared as bits because a NaN is not equal to itself, so comparing the vectors with ==
    // would fail even on an untouched block.
    EXPECT_TRUE(sameBits(audio, before));
}

// A type_info cannot be copied, so these are references, and the table stores their addresses. The
// objects behind typeid live until the program ends, which keeps those pointers valid.
const std::type_info& logicError = typeid(std::logic_error);
const std::type_info& invalidArgument = typeid(std::invalid_argument);
const std::type_info& lengthError = typeid(std::length_error);

// Read together, the rows fix the order inside process: prepared, then zero frames as an early
// success, then null pointer, capacity and finite samples. Frames are counted, not samples, so
// four mono frames cover indices 0 to 3 and a NaN at index 4 is no concern of the call, while in
// stereo index 3 is the right channel of the second frame.
INSTANTIATE_TEST_SUITE_P(
    Table, LimiterProcessChecks,
    ::testing::Values(
        ProcessCheckCase{"UnpreparedEvenForZeroFrames", false, 1, 0, true, 0, 0.25f, &logicError,
                         "prepare must be called"},
        ProcessCheckCase{"UnpreparedValidBlock", false, 1, 4, false, 0, 0.25f, &logicError,
                         "prepare must be called"},
        ProcessCheckCase{"UnpreparedBeforeFiniteCheck", false, 1, 4, false, 0, nan, &logicError,
                         "prepare must be called"},
        ProcessCheckCase{"ZeroFramesReturnBeforeNullCheck", true, 2, 0, true, 0, 0.25f, nullptr, ""},
        ProcessCheckCase{"ZeroFramesIgnoreNonFiniteAudio", true, 2, 0, false, 0, nan, nullptr, ""},
        ProcessCheckCase{"NullAudio", true, 2, 4, true, 0, 0.25f, &invalidArgument, "null audio"},
        ProcessCheckCase{"NullCheckedBeforeCapacity", true, 2, checkCapacity + 1, true, 0, 0.25f,
                         &invalidArgument, "null audio"},
        ProcessCheckCase{"BlockAboveCapacity", true, 2, checkCapacity + 1, false, 0, 0.25f, &lengthError,
                         "audio block exceeds prepared capacity"},
        ProcessCheckCase{"CapacityCheckedBeforeFiniteness", true, 2, checkCapacity + 1, false, 0, nan,
                         &lengthError, "audio block exceeds prepared capacity"},
        ProcessCheckCase{"NaNInLastSampleOfStereoBlock", true, 2, checkCapacity, false, 2 * checkCapacity - 1,
                         nan, &invalidArgument, "finite audio required"},
        ProcessCheckCase{"PositiveInfinityInFirstSample", true, 2, 4, false, 0, inf, &invalidArgument,
                         "finite audio required"},
        ProcessCheckCase{"NegativeInfinityInRightChannel", true, 2, 4, false, 3, -inf, &invalidArgument,
                         "finite audio required"},
        ProcessCheckCase{"MonoChecksOnlyItsOwnSamples", true, 1, 4, false, 4, nan, nullptr, ""},
        ProcessCheckCase{"FullCapacityIsAccepted", true, 2, checkCapacity, false, 0, 0.25f, nullptr, ""},
        ProcessCheckCase{"LargestFiniteSampleIsAccepted", true, 1, 1, false, 0,
                         std::numeric_limits<float>::max(), nullptr, ""}),
    rowName<ProcessCheckCase>);

TEST(LimiterProcess, FailedCallLeavesEnvelopeMetersAndPendingChangesAlone)
{
    LimiterEngine engine = makeEngine(48000, 2, 64, lawSettings);
    run(engine, constant(settleFrames, 2, 0.1f));
    // Left pending on purpose: a failed call must neither apply it nor lose it.
    engine.setParameter(2, 200); // pending until the next successful process
    const LimiterEngine twin = engine;

    // The NaN is the very last sample, so the whole block has to be checked before the first
    // output is written. The level of 0.9 is far above the settled 0.1 and would visibly move the
    // envelope and the minimum gain if part of the block were processed.
    std::vector<float> endsInNaN = constant(64, 2, 0.9f);
    endsInNaN.back() = nan;
    std::vector<float> tooLong = constant(65, 2, 0.9f);
    for (auto* audio : {&endsInNaN, &tooLong})
    {
        const std::vector<float> before = *audio;
        EXPECT_ANY_THROW(engine.process(audio->data(), audio->size() / 2));
        EXPECT_TRUE(sameBits(*audio, before));
        EXPECT_EQ(engine.getEnvelope(), twin.getEnvelope());
        EXPECT_EQ(engine.getMinimumGain(), twin.getMinimumGain());
        EXPECT_EQ(engine.getRise(), twin.getRise());
    }

    LimiterEngine reference = twin;
    const auto probe = constant(64, 2, 0.3f);
    EXPECT_TRUE(sameBits(run(engine, probe), run(reference, probe)));
    // The first successful call has now picked up the new release setting, so the rise differs
    // from the one the twin was copied with.
    EXPECT_NE(engine.getRise(), twin.getRise());
}

// rise is the share of the remaining distance the envelope covers in one frame when the level is
// above it.
struct RiseCase
{
    const char* name;
    int release;
    double rise;
    double tolerance; // half a unit in the last digit given
};

class LimiterRiseAt48k : public ::testing::TestWithParam<RiseCase>
{
};

TEST_P(LimiterRiseAt48k, MatchesTheReleaseTable)
{
    const auto engine = makeEngine(48000, 2, 512, {{2, GetParam().release}});
    EXPECT_NEAR(engine.getRise(), GetParam().rise, GetParam().tolerance);
}

// The times in the names are 1 / (rise * 48000): 0.000689 gives about 30 ms and 0.0000258 about
// 0.8 s. A larger setting therefore means a slower rise.
INSTANTIATE_TEST_SUITE_P(Table, LimiterRiseAt48k,
                         ::testing::Values(RiseCase{"Setting1About30ms", 1, 0.000689, 0.5e-6},
                                           RiseCase{"Setting10About41ms", 10, 0.000512, 0.5e-6},
                                           RiseCase{"Setting50About153ms", 50, 0.000136, 0.5e-6},
                                           RiseCase{"Setting100About0p8s", 100, 0.0000258, 0.5e-7},
                                           RiseCase{"Setting200About22s", 200, 0.00000092, 0.5e-8}),
                         rowName<RiseCase>);

TEST(LimiterRise, ParameterChangeTakesEffectAtTheNextResetNotBefore)
{
    LimiterEngine engine = makeEngine(48000, 2, 512);
    const double before = engine.getRise();
    engine.setParameter(2, 10);
    EXPECT_EQ(engine.getRise(), before);
    engine.reset();
    EXPECT_NEAR(engine.getRise(), 0.000512, 0.5e-6);
}

// Threshold, ceiling and trims are in hundredths of a decibel, the expected gains in decibels.
// Each gain is trim + ceiling - threshold: with a trim of -6 dB, a ceiling of 0 and a threshold of
// -2 dB the left channel ends at -4 dB.
struct MakeupCase
{
    const char* name;
    int threshold;
    int ceiling;
    int leftTrim;
    int rightTrim;
    double leftGainDb;
    double rightGainDb;
};

class LimiterBelowKnee : public ::testing::TestWithParam<MakeupCase>
{
};

// Inputs stay at or under 0.2, and the default release keeps the envelope far below every knee used
// here, so the only gain is trim plus makeup (ceiling minus threshold) and nothing is reduced.
TEST_P(LimiterBelowKnee, OutputIsInputTimesTrimAndMakeup)
{
    const auto& row = GetParam();
    auto engine = makeEngine(48000, 2, 64,
                             {{0, row.threshold}, {6, row.ceiling}, {3, row.leftTrim}, {4, row.rightTrim}});

    // Four stereo frames with both signs and exact zeros. The highest makeup in the table, 12 dB,
    // lifts 0.2 to about 0.796, so the ceiling is not reached either.
    const std::vector<float> input{0.2f, -0.2f, 0.125f, 0.0f, -0.05f, 0.001f, 0.0f, 0.17f};
    const auto output = run(engine, input);

    const double gains[2] = {std::pow(10.0, row.leftGainDb / 20.0), std::pow(10.0, row.rightGainDb / 20.0)};
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        const double expected = input[n] * gains[n % 2];
        // The tolerance is relative, so for a zero input it is zero as well and the output has to
        // be exactly 0.
        EXPECT_NEAR(output[n], expected, 1e-6 * std::abs(expected)) << "sample " << n;
    }
    EXPECT_EQ(engine.getMinimumGain(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, LimiterBelowKnee,
                         ::testing::Values(MakeupCase{"DefaultThresholdAddsTwoDecibels", -200, 0, 0, 0, 2, 2},
                                           MakeupCase{"MinusTwelveThresholdAddsTwelve", -1200, 0, 0, 0, 12,
                                                      12},
                                           MakeupCase{"LowerCeilingLowersMakeup", -600, -100, 0, 0, 5, 5},
                                           MakeupCase{"TrimsArePerChannel", -200, 0, -600, -1200, -4, -10},
                                           MakeupCase{"ZeroThresholdAndCeilingIsUnity", 0, 0, 0, 0, 0, 0}),
                         rowName<MakeupCase>);

// input is the raw sample; the level that meets the ceiling is input times makeup.
struct CeilingCase
{
    const char* name;
    int threshold;
    int ceiling;
    double input;
    double output;
    double minimumGain;
};

class LimiterCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

TEST_P(LimiterCeiling, ClipsAndRecordsTheClipInTheGain)
{
    const auto& row = GetParam();
    // A single frame from rest hardly moves the envelope, so the gain law stays out of it and the
    // clip alone sets the output and the recorded gain.
    auto engine = makeEngine(48000, 1, 1, {{0, row.threshold}, {6, row.ceiling}});
    float sample = static_cast<float>(row.input);
    engine.process(&sample, 1);
    EXPECT_NEAR(sample, row.output, 1e-6 * std::abs(row.output));
    EXPECT_NEAR(engine.getMinimumGain(), row.minimumGain, 1e-6 * row.minimumGain);
}

INSTANTIATE_TEST_SUITE_P(Table, LimiterCeiling,
                         ::testing::Values(CeilingCase{"OnePointFiveAfterMakeupIsWrittenAsOne", -200, 0,
                                                       1.5 / twoDecibels, 1.0, 1.0 / 1.5},
                                           CeilingCase{"NegativeOverIsWrittenAsMinusOne", -200, 0,
                                                       -1.5 / twoDecibels, -1.0, 1.0 / 1.5},
                                           // Ceiling -6 dB with unity makeup: 0.75 is clipped to 10^-0.3.
                                           CeilingCase{"LowerCeilingClipsAtItsLevel", -600, -600, 0.75,
                                                       0.50118723362727224, 0.50118723362727224 / 0.75},
                                           CeilingCase{"JustUnderCeilingIsLeftAlone", -200, 0, 0.79,
                                                       0.79 * twoDecibels, 1.0}),
                         rowName<CeilingCase>);

TEST(LimiterCeilingUnderReduction, RecordsLawGainTimesClip)
{
    // Settled at 0.1 the law gain is about 0.105; one frame at 1.5 then leaves the law stage at
    // about 1.57 and is clipped. The recorded gain is g * 1 / (g * 1.5 * 10) = 1/15: the law gain
    // and the clip multiply.
    auto engine = makeEngine(48000, 1, 4096, lawSettings);
    run(engine, constant(settleFrames, 1, 0.1f));
    // One frame moves the envelope by less than a thousandth of the way, so the reduction from
    // settling is still in force. The law gain alone would record about 0.105 and the clip alone
    // about 0.64, both clearly different from 1/15.
    float sample = 1.5f;
    engine.process(&sample, 1);
    EXPECT_EQ(sample, 1.0f);
    EXPECT_NEAR(engine.getMinimumGain(), 1.0 / 15.0, 1e-6);
}

// Inputs and outputs are raw sample values for each channel; there is one minimum gain because
// both channels share a single gain.
struct LawCase
{
    const char* name;
    float left;
    float right;
    double leftOutput;
    double rightOutput;
    double minimumGain;
};

class LimiterSettledLaw : public ::testing::TestWithParam<LawCase>
{
};

// Knee at -40 dB, +20 dB makeup. An envelope settled E dB above the knee leaves the law at
// -40 + E/50 dB, so a -20 dB input comes out at -40 + 0.4 + 20 = -19.6 dB = 0.1047129 and a 0 dB input
// at -19.2 dB = 0.1096478. The recorded gain is the output over the made-up input.
TEST_P(LimiterSettledLaw, OutputGrowsWithTheFiftiethOfTheLevelAboveTheKnee)
{
    const auto& row = GetParam();
    auto engine = makeEngine(48000, 2, 4096, lawSettings);
    const auto output = run(engine, stereoConstant(settleFrames, row.left, row.right));
    EXPECT_NEAR(output[output.size() - 2], row.leftOutput, 1e-6 * std::abs(row.leftOutput));
    EXPECT_NEAR(output[output.size() - 1], row.rightOutput, 1e-6 * std::abs(row.rightOutput));
    // While the envelope climbs the gain keeps falling, so the minimum over the whole run is the
    // settled value. At 0 dB the first frames are clipped with a gain of about 0.1, which is still
    // higher than the final 0.011.
    EXPECT_NEAR(engine.getMinimumGain(), row.minimumGain, 1e-6 * row.minimumGain);
}

// In the rows with unequal channels the louder one sets the gain for both: 0.01 next to 0.1 leaves
// at 0.01 * 10 * 0.1047 = 0.01047. The last row, at -46 dB, is below the knee and gets the makeup
// of 10 and nothing else.
INSTANTIATE_TEST_SUITE_P(
    Table, LimiterSettledLaw,
    ::testing::Values(
        LawCase{"TwentyDecibelsOverKneeGivesPointFourOver", 0.1f, 0.1f, 0.1047129, 0.1047129, 0.1047129},
        LawCase{"FortyDecibelsOverKneeGivesPointEightOver", 1.0f, 1.0f, 0.1096478, 0.1096478, 0.01096478},
        LawCase{"NegativeLevelKeepsItsSign", -0.1f, -0.1f, -0.1047129, -0.1047129, 0.1047129},
        LawCase{"QuietChannelTakesTheLoudChannelsGain", 0.1f, 0.01f, 0.1047129, 0.01047129, 0.1047129},
        LawCase{"LoudRightChannelSetsTheGainToo", -0.01f, 1.0f, -0.001096478, 0.1096478, 0.01096478},
        LawCase{"BelowKneeIsOnlyMadeUp", 0.005f, -0.005f, 0.05, -0.05, 1.0}),
    rowName<LawCase>);

// Rate and release vary between the rows while the expected output stays the same, since neither
// has a part in the fall.
struct FallCase
{
    const char* name;
    double rate;
    int release;
};

class LimiterEnvelopeFall : public ::testing::TestWithParam<FallCase>
{
};

// From a settled 0 dB the envelope falls 0.0016 dB a frame: after 12500 frames of a much quieter
// signal it is at 0.9998158235^12500 = 0.1000167, so a 0.001 probe leaves with
// 0.001 * 10 * (0.01 / 0.1000167)^0.98 = 0.001046957, whatever the rate and the release.
TEST_P(LimiterEnvelopeFall, FallsAtAFixedRatePerFrame)
{
    auto engine = makeEngine(GetParam().rate, 1, 4096, {{0, -2000}, {2, GetParam().release}, {6, 0}});
    run(engine, constant(settleFrames, 1, 1.0f));
    // At -60 dB the probe is itself below the knee and would leave at 0.01 from rest. It comes out
    // at about a tenth of that because the envelope is still near -20 dB. Counted in time the same
    // fall takes 0.26 s at 48 kHz and 1.56 s at 8 kHz.
    const auto output = run(engine, constant(12500, 1, 0.001f));
    EXPECT_NEAR(output.back(), 0.0010469568, 1e-6 * 0.0010469568);
}

INSTANTIATE_TEST_SUITE_P(Table, LimiterEnvelopeFall,
                         ::testing::Values(FallCase{"At48kFastRelease", 48000, 1},
                                           FallCase{"At8kSlowerRelease", 8000, 10},
                                           FallCase{"At96kFastRelease", 96000, 1}),
                         rowName<FallCase>);

TEST(LimiterEnvelope, RisesByTheRiseCoefficientPerFrame)
{
    // Knee at -60 dB, makeup 10^1.5. From rest, 1451 frames of 0 dB at rise 0.00068871 bring the
    // envelope to 1 - (1 - 0.00068871)^1451 = 0.6319979; the 0 dB input then leaves at
    // 10^-2.94 * 0.6319979^-0.98 * 10^1.5 = 0.05692443.
    auto engine = makeEngine(48000, 1, 4096, {{0, -3000}, {2, 1}, {6, 0}});
    // The output compared is that of frame 1451 itself, so the envelope takes in a frame before
    // that frame's gain is computed. Using the envelope from one frame earlier would be off by
    // about 4e-4, far outside the tolerance.
    const auto output = run(engine, constant(1451, 1, 1.0f));
    EXPECT_NEAR(output.back(), 0.05692443, 1e-6 * 0.05692443);
}

TEST(LimiterEnvelope, ChunkingDoesNotChangeTheSound)
{
    // The sine switches between peaks of 0.9 and 0.045 every 2500 samples, so the envelope both
    // rises and falls, and chunk borders fall into both phases.
    std::vector<float> input;
    for (int i = 0; i < 20000; ++i)
        input.push_back(static_cast<float>(0.9 * std::sin(0.01 * i) * (i % 5000 < 2500 ? 1.0 : 0.05)));

    // Plays everything as one block and serves as the reference. Chunks of one frame put a border
    // after each sample, so any state that is lost or rounded between calls would change the bits.
    auto whole = makeEngine(48000, 1, input.size(), lawSettings);
    const auto reference = run(whole, input);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1000}})
    {
        SCOPED_TRACE(chunk);
        auto chunked = makeEngine(48000, 1, input.size(), lawSettings);
        EXPECT_TRUE(sameBits(run(chunked, input, chunk), reference));
        EXPECT_EQ(chunked.getMinimumGain(), whole.getMinimumGain());
    }
}

// The two flags are separate because some calls restart the envelope and leave the meters alone,
// and resetMeters does the reverse.
struct RestartCase
{
    const char* name;
    std::function<void(LimiterEngine&)> action;
    bool envelopeRestarts;
    bool metersRestart;
};

class LimiterRestart : public ::testing::TestWithParam<RestartCase>
{
};

// After settling on 0.1 the envelope holds about 0.1; a probe at 0.05 then sounds near 0.052 while the
// envelope falls, but at 0.5 (made up, unreduced) from rest. Comparing with a fresh engine and with an
// untouched copy tells which happened.
TEST_P(LimiterRestart, EnvelopeAndMetersAfterTheCall)
{
    const auto& row = GetParam();
    auto engine = makeEngine(48000, 2, 4096, lawSettings);
    run(engine, constant(settleFrames, 2, 0.1f));
    const float settledMinimum = engine.getMinimumGain();
    // Copied before the action, so it goes on from the settled envelope whatever the action does
    // to the engine.
    auto untouched = engine;

    row.action(engine);
    // Read before the probe is played, because processing could lower the minimum again.
    EXPECT_EQ(engine.getMinimumGain(), row.metersRestart ? 1.0f : settledMinimum);

    auto fresh = makeEngine(48000, 2, 4096, lawSettings);
    const auto probe = constant(256, 2, 0.05f);
    const auto expected = row.envelopeRestarts ? run(fresh, probe) : run(untouched, probe);
    EXPECT_TRUE(sameBits(run(engine, probe), expected));
}

// An accepted setParameter restarts the envelope even if the value is the same as before, but it
// does not touch the meters. Parameter 1 has no influence on the sound, so the engine can still be
// compared with a fresh one that holds the default there. A rejected ID has to leave both as they
// were.
INSTANTIATE_TEST_SUITE_P(
    Table, LimiterRestart,
    ::testing::Values(
        RestartCase{"NoCallKeepsBoth", [](LimiterEngine&) {}, false, false},
        RestartCase{"ResetRestartsBoth", [](LimiterEngine& e) { e.reset(); }, true, true},
        RestartCase{"PrepareRestartsBoth", [](LimiterEngine& e) { e.prepare(48000, 2, 4096); }, true, true},
        RestartCase{"ResetMetersKeepsEnvelope", [](LimiterEngine& e) { e.resetMeters(); }, false, true},
        RestartCase{"StoredOnlyParameterRestartsEnvelope", [](LimiterEngine& e) { e.setParameter(1, -100); },
                    true, false},
        RestartCase{"UnchangedValueRestartsEnvelope", [](LimiterEngine& e) { e.setParameter(0, -2000); },
                    true, false},
        RestartCase{"RejectedIdKeepsEnvelope",
                    [](LimiterEngine& e) { EXPECT_THROW(e.setParameter(10, 0), std::out_of_range); }, false,
                    false}),
    rowName<RestartCase>);

TEST(LimiterMono, ReadsOneSamplePerFrameAndReportsAClipInTheLastFrame)
{
    auto engine = makeEngine(48000, 1, 4);
    // Four frames and one guard sample. The clip is in the last frame, so a loop that stops early
    // or steps two samples per frame would miss it, and the guard shows a loop that runs too far.
    std::vector<float> audio{0.1f, -0.1f, 0.1f, static_cast<float>(1.5 / twoDecibels), 0.7f};
    engine.process(audio.data(), 4);

    const double madeUp = 0.1 * twoDecibels;
    EXPECT_NEAR(audio[0], madeUp, 1e-6);
    EXPECT_NEAR(audio[1], -madeUp, 1e-6);
    EXPECT_NEAR(audio[2], madeUp, 1e-6);
    EXPECT_EQ(audio[3], 1.0f);
    EXPECT_EQ(audio[4], 0.7f) << "sample past the block was touched";
    EXPECT_NEAR(engine.getMinimumGain(), 1.0 / 1.5, 1e-6);
}

TEST(LimiterMono, IgnoresWhatAnEarlierStereoSetupLeftInTheSecondChannel)
{
    auto engine = makeEngine(48000, 2, 4);
    // The right channel reaches about 1.89 after makeup and is clipped, which leaves a loud value
    // behind in the second channel.
    std::vector<float> stereo{0.1f, 1.5f, 0.1f, 1.5f};
    engine.process(stereo.data(), 2);
    ASSERT_LT(engine.getMinimumGain(), 1.0f);

    engine.prepare(48000, 1, 4);
    std::vector<float> mono{0.1f, 0.1f, 0.1f, 0.1f};
    engine.process(mono.data(), 4);
    // prepare has already put the meter back to 1, so a lower value could come only from the mono
    // block. At 0.126 after makeup that block needs no reduction unless the old right channel
    // still counts.
    EXPECT_EQ(engine.getMinimumGain(), 1.0f);
}

TEST(LimiterMeters, MinimumGainAccumulatesAcrossCallsUntilReset)
{
    struct Step
    {
        const char* what;
        std::function<void(LimiterEngine&)> action;
        double minimumGain;
    };
    const auto play = [](float madeUpLevel)
    {
        // The level is captured by value because the returned function runs long after play has
        // returned. Dividing by the makeup lets the steps below name the level as it reaches the
        // ceiling.
        return [madeUpLevel](LimiterEngine& e)
        {
            float sample = static_cast<float>(madeUpLevel / twoDecibels);
            e.process(&sample, 1);
        };
    };
    // The steps share one engine and depend on their order. A clip at 1.2 records 0.833, which
    // cannot show while the lower 0.667 from the clip at 1.5 is held, and does show once
    // resetMeters has cleared it.
    const std::vector<Step> steps{
        {"quiet block", play(0.5f), 1.0},
        {"clip at 1.5", play(1.5f), 1.0 / 1.5},
        {"quiet block keeps the low", play(0.5f), 1.0 / 1.5},
        {"smaller clip keeps the low", play(1.2f), 1.0 / 1.5},
        {"resetMeters", [](LimiterEngine& e) { e.resetMeters(); }, 1.0},
        {"smaller clip after resetMeters", play(1.2f), 1.0 / 1.2},
        {"reset", [](LimiterEngine& e) { e.reset(); }, 1.0},
        {"clip at 2", play(2.0f), 0.5},
        {"prepare", [](LimiterEngine& e) { e.prepare(48000, 1, 1); }, 1.0},
    };

    // The capacity of one frame matches the single sample that each play step sends.
    auto engine = makeEngine(48000, 1, 1);
    for (const auto& step : steps)
    {
        step.action(engine);
        EXPECT_NEAR(engine.getMinimumGain(), step.minimumGain, 1e-6) << "after " << step.what;
    }
}
} // namespace
