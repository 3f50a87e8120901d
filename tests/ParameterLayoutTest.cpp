/*
 * Builds processors for different variants and checks the parameters they publish: ids, names,
 * ranges, defaults, displayed text and snapping, followed by the lookup of products by name. Two
 * tables of expected rows feed expectLayout, which walks the processor's parameter list by index,
 * so a row's position is checked as well as its content. The later tests reach single parameters
 * by id through the harness. None of them prepares the processor, as no audio is processed here.
 */
#include "processor/Products.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
// The numbers are in plain units such as dB, not in the host's 0 to 1 scale. For a switch, step
// and skew are only filler, because expectLayout compares them for continuous parameters alone.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isSwitch;
    float minimum, maximum, step, skew, defaultValue;
};

// Row order is part of the expectation. The switches repeat the order of the amounts: weight,
// ignite, heat, air and punch pair with body, density, tape, sheen and attack. Of the switches,
// the limiter's alone is off by default.
constexpr ExpectedParameter fullChainParameters[] = {
    {"in", "Input (dB)", false, -24, 24, 0.001f, 1, 0},
    {"weight", "Body", false, 0, 1, 0.001f, 1, 0},
    {"ignite", "Density", false, 0, 1, 0.001f, 1, 0},
    {"heat", "Tape", false, 0, 1, 0.001f, 1, 0},
    {"air", "Sheen", false, 0, 1, 0.001f, 1, 0},
    {"punch", "Attack", false, 0, 1, 0.001f, 1, 0},
    {"out", "Output (dB)", false, -24, 24, 0.001f, 1, 0},
    {"body_enabled", "Body Enabled", true, 0, 1, 1, 1, 1},
    {"density_enabled", "Density Enabled", true, 0, 1, 1, 1, 1},
    {"tape_enabled", "Tape Enabled", true, 0, 1, 1, 1, 1},
    {"sheen_enabled", "Sheen Enabled", true, 0, 1, 1, 1, 1},
    {"attack_enabled", "Attack Enabled", true, 0, 1, 1, 1, 1},
    {"limiter_enabled", "Limiter Enabled", true, 0, 1, 1, 1, 0},
    {"limiter_threshold", "Limiter Threshold", false, -30, 0, 0.01f, 1, -2},
    {"limiter_release", "Limiter Release", false, 1, 1000, 1, 0.35f, 100},
};

// A failed ASSERT returns from this helper only, so the calling test still goes on to its next
// variant.
void expectLayout(PyrelleFinish& processor, const std::vector<ExpectedParameter>& expected)
{
    const auto& parameters = processor.getParameters();
    // This must come first: it keeps the indexing below in bounds, and it also catches an extra
    // parameter at the end.
    ASSERT_EQ(parameters.size(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE(e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(parameters[static_cast<int>(i)]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), e.id);
        EXPECT_EQ(p->getName(100), e.name);
        EXPECT_EQ(p->getVersionHint(), 1);
        EXPECT_EQ(p->getLabel(), "");
        EXPECT_TRUE(p->isAutomatable());
        EXPECT_FALSE(p->isMetaParameter());
        // Compared both ways: a switch must be a bool parameter, and an amount must not be one.
        EXPECT_EQ(dynamic_cast<juce::AudioParameterBool*>(p) != nullptr, e.isSwitch);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, e.minimum);
        EXPECT_FLOAT_EQ(range.end, e.maximum);
        if (!e.isSwitch)
        {
            EXPECT_FLOAT_EQ(range.interval, e.step);
            EXPECT_FLOAT_EQ(range.skew, e.skew);
            EXPECT_FALSE(range.symmetricSkew);
        }
        // The stored default is normalised, so it is converted back to plain units before
        // comparing. The release's 100, for example, is stored as about 0.445.
        EXPECT_NEAR(p->convertFrom0to1(p->getDefaultValue()), e.defaultValue, 1e-5f);
        EXPECT_NEAR(p->convertFrom0to1(p->getValue()), e.defaultValue, 1e-5f);
    }
}
} // namespace

TEST(ParameterLayout, FullChainHasFifteenParametersWithSwitchesInChainOrder)
{
    // Any negative variant is expected to give the full chain, not just -1.
    for (int variant : {-1, -2, -1000})
    {
        SCOPED_TRACE(variant);
        PyrelleFinish processor(variant);
        expectLayout(processor, {std::begin(fullChainParameters), std::end(fullChainParameters)});
    }
}

// The size check in expectLayout rules out input, output and limiter parameters here. The variant
// numbers run body, tape, sheen, attack, density, which differs from the full chain's order, where
// density comes second.
TEST(ParameterLayout, SingleSectionProductsHaveTheirAmountAndSwitchOnly)
{
    struct Case
    {
        int variant;
        ExpectedParameter amount, enable;
    };
    const Case cases[] = {
        {0,
         {"weight", "Body", false, 0, 1, 0.001f, 1, 0},
         {"body_enabled", "Body Enabled", true, 0, 1, 1, 1, 1}},
        {1,
         {"heat", "Tape", false, 0, 1, 0.001f, 1, 0},
         {"tape_enabled", "Tape Enabled", true, 0, 1, 1, 1, 1}},
        {2,
         {"air", "Sheen", false, 0, 1, 0.001f, 1, 0},
         {"sheen_enabled", "Sheen Enabled", true, 0, 1, 1, 1, 1}},
        {3,
         {"punch", "Attack", false, 0, 1, 0.001f, 1, 0},
         {"attack_enabled", "Attack Enabled", true, 0, 1, 1, 1, 1}},
        {4,
         {"ignite", "Density", false, 0, 1, 0.001f, 1, 0},
         {"density_enabled", "Density Enabled", true, 0, 1, 1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.variant);
        PyrelleFinish processor(c.variant);
        expectLayout(processor, {c.amount, c.enable});
    }
}

TEST(ParameterLayout, ReleaseDefaultSitsNearTheMiddleBecauseOfItsSkew)
{
    PyrelleFinish processor(fullChainVariant);
    // With skew 0.35 the normalised default is ((100 - 1) / 999) ^ 0.35, about 0.445. Without the
    // skew it would be about 0.1, squeezed against the low end.
    EXPECT_NEAR(harness::parameter(processor, "limiter_release").getDefaultValue(), 0.45f, 0.01f);
    // No skew here: (-2 + 30) / 30.
    EXPECT_FLOAT_EQ(harness::parameter(processor, "limiter_threshold").getDefaultValue(), 28.0f / 30.0f);
    EXPECT_FLOAT_EQ(harness::parameter(processor, "in").getDefaultValue(), 0.5f);
}

TEST(ParameterLayout, TextsAreTheFrameworkDefaultsWithTheStepsDecimals)
{
    PyrelleFinish processor(fullChainVariant);
    auto& weight = harness::parameter(processor, "weight");
    // getValueForText returns a normalised value, which is what setValueNotifyingHost takes.
    weight.setValueNotifyingHost(weight.getValueForText("0.5"));
    // The number of decimals follows the step: 0.001 shows three, 0.01 two and 1 none.
    EXPECT_EQ(weight.getCurrentValueAsText(), "0.500");
    EXPECT_EQ(harness::parameter(processor, "limiter_threshold").getCurrentValueAsText(), "-2.00");
    EXPECT_EQ(harness::parameter(processor, "limiter_release").getCurrentValueAsText(), "100");
    EXPECT_EQ(harness::parameter(processor, "body_enabled").getCurrentValueAsText(), "On");
    EXPECT_EQ(harness::parameter(processor, "limiter_enabled").getCurrentValueAsText(), "Off");
}

TEST(ParameterLayout, ValuesBetweenStepsSnapToTheNearerStep)
{
    struct Case
    {
        const char* id;
        float requested, stored;
    };
    // -2.004 lies 0.4 of a step from -2.00, and 0.70049 lies 0.49 of a step above 0.700. The last
    // two rows are out of range and must end at the nearest limit.
    const Case cases[] = {
        {"limiter_threshold", -2.004f, -2.0f},
        {"limiter_release", 99.6f, 100.0f},
        {"weight", 0.70049f, 0.7f},
        {"in", 30.0f, 24.0f},
        {"weight", -1.0f, 0.0f},
    };
    PyrelleFinish processor(fullChainVariant);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        harness::set(processor, c.id, c.requested);
        EXPECT_NEAR(harness::plain(processor, c.id), c.stored, 1e-5f);
    }
}

TEST(ProductNames, AProductIsNamedWhollyOrByItsLastWordsInAnyCase)
{
    // The rejected rows mark the limits of the match: the end of a word is not enough, nor is the
    // first word alone, nor an empty text.
    const struct
    {
        const char* typed;
        int variant; // or none: -2
    } cases[] = {
        {"Orvask Telleran Body", bodySection}, {"body", bodySection},     {"TAPE", tapeSection},
        {"Zephane Master", fullChainVariant},  {"Master", fullChainVariant}, {"telleran density", densitySection},
        {"ody", -2},                           {"Orvask", -2},             {"", -2},
        {"Nope", -2},
    };
    for (const auto& c : cases)
    {
        // No match comes back as null, so the row must be tested before its variant is read.
        const auto* row = productNamed(c.typed);
        EXPECT_EQ(row == nullptr ? -2 : row->variant, c.variant) << c.typed;
    }
    EXPECT_EQ(shortNameOf(productRowFor(bodySection)), "Body");
    // The full chain's short name keeps two words, although the last one alone is enough to find
    // it.
    EXPECT_EQ(shortNameOf(productRowFor(fullChainVariant)), "Zephane Master");
}
