// Every product's output, bit for bit, against what it produced when the file under
// tests/output-bits/ was written: any change to the arithmetic of the audio path (order of
// operations, fused multiply-adds, a different filter structure, vector lanes that do not match the
// plain code) changes a hash here. Each case plays a fixed programme with automation through one
// product at one rate, block size and channel count.
//
// After a deliberate change to the sound, set TELLERAN_UPDATE_REFERENCES=1 to rewrite the files.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace
{
// The C runtimes round the last bit of pow differently now and then (about 1 value in 2000), which
// the gain smoothing and the limiter carry into the output: where Windows differs, it keeps a
// record of its own beside the common one.
#if JUCE_WINDOWS
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

constexpr double rates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
constexpr int blocks[] = {1, 37, 512, 4096};
constexpr int channelCounts[] = {1, 2};

struct Product
{
    int variant;
    const char* name;
    const char* amountId;
    const char* switchId;
};

constexpr Product products[] = {
    {0, "body", "weight", "body_enabled"},       {1, "tape", "heat", "tape_enabled"},
    {2, "sheen", "air", "sheen_enabled"},        {3, "attack", "punch", "attack_enabled"},
    {4, "density", "ignite", "density_enabled"}, {fullChainVariant, "full-chain", nullptr, nullptr},
};

constexpr const char* fullChainAmounts[] = {"weight", "ignite", "heat", "air", "punch"};

// Noise, a rising sine, bursts far above full scale, a stretch of silence and a DC step: the
// paths a section takes for quiet, loud, clipped and absent signals.
float programme(int channel, int index, double rate)
{
    const double t = index / rate;
    uint32_t h = static_cast<uint32_t>(index) * 2654435761u ^ static_cast<uint32_t>(channel) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const float noise = static_cast<float>(h & 0xffffu) / 32768.0f - 1.0f;
    const double phase = 2.0 * M_PI * (60.0 * t + 3000.0 * t * t) + channel * 0.5;
    float v = 0.3f * noise + 0.5f * static_cast<float>(std::sin(phase));
    if (t > 0.08 && t < 0.1)
        v *= 6.0f;
    if (t > 0.16 && t < 0.2)
        v = 0.0f;
    if (t >= 0.26)
        v = 0.25f + 0.05f * noise;
    return v;
}

// The automation the programme carries, applied before the block that starts at `frame`.
void automate(PyrelleFinish& p, const Product& product, int frame, int length, bool& moved, bool& switched)
{
    if (!moved && frame >= length * 2 / 5)
    {
        moved = true;
        if (product.amountId != nullptr)
            harness::set(p, product.amountId, 0.3f);
        else
        {
            for (const auto* id : fullChainAmounts)
                harness::set(p, id, 0.3f);
            harness::set(p, "in", 6.0f);
            harness::set(p, "out", -1.5f);
            harness::set(p, "limiter_threshold", -4.0f);
        }
    }
    if (!switched && frame >= length * 7 / 10)
    {
        switched = true;
        harness::set(p, product.switchId != nullptr ? product.switchId : "sheen_enabled", 0.0f);
    }
}

uint64_t hashOf(const juce::AudioBuffer<float>& audio)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            uint32_t bits;
            const float v = audio.getSample(c, i);
            std::memcpy(&bits, &v, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                hash ^= (bits >> (8 * b)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

uint64_t render(const Product& product, double rate, int block, int channels)
{
    auto p = harness::prepared(product.variant, rate, block, channels);
    if (product.amountId != nullptr)
        harness::set(*p, product.amountId, 0.7f);
    else
    {
        for (const auto* id : fullChainAmounts)
            harness::set(*p, id, 0.7f);
        harness::set(*p, "limiter_enabled", 1.0f);
    }

    const int length = static_cast<int>(rate * 0.3);
    auto audio = harness::makeBuffer(channels, length, [rate](int c, int i) { return programme(c, i, rate); });
    juce::MidiBuffer midi;
    bool moved = false, switched = false;
    for (int start = 0; start < length; start += block)
    {
        automate(*p, product, start, length, moved, switched);
        const int n = std::min(block, length - start);
        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), channels, start, n);
        p->processBlock(view, midi);
    }
    return hashOf(audio);
}

juce::String caseName(double rate, int block, int channels)
{
    return juce::String(static_cast<int>(rate)) + "Hz/block" + juce::String(block) + "/" +
           (channels == 1 ? "mono" : "stereo");
}

void PrintTo(const Product& product, std::ostream* out)
{
    *out << product.name;
}

struct OutputBits : testing::TestWithParam<Product>
{
};

std::string nameOf(const testing::TestParamInfo<Product>& info)
{
    return juce::String(info.param.name).replace("-", "_").toStdString();
}
} // namespace

TEST_P(OutputBits, MatchTheRecordedOutputOfEveryRateBlockAndChannelCount)
{
    const juce::File folder(TELLERAN_OUTPUT_BITS);
    const auto common = folder.getChildFile(juce::String(GetParam().name) + ".txt");
    const auto windows = folder.getChildFile(juce::String(GetParam().name) + ".windows.txt");
    const auto file = onWindows && windows.existsAsFile() ? windows : common;

    std::map<juce::String, juce::String> recorded;
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    for (const auto& line : lines)
        if (line.isNotEmpty() && !line.startsWith("#"))
            recorded[line.upToFirstOccurrenceOf(" ", false, false)] = line.fromFirstOccurrenceOf(" ", false, false);

    juce::String written = "# case, FNV-1a hash of the output's float bits (tests/OutputBitsTest.cpp)\n";
    for (double rate : rates)
        for (int block : blocks)
            for (int channels : channelCounts)
            {
                const auto name = caseName(rate, block, channels);
                const auto hash = juce::String::toHexString(static_cast<juce::int64>(render(GetParam(), rate, block, channels)));
                written << name << " " << hash << "\n";
                if (recorded.count(name) == 0)
                    ADD_FAILURE() << "no recorded output for " << name;
                else
                    EXPECT_EQ(hash, recorded[name]) << name;
            }

    if (juce::SystemStats::getEnvironmentVariable("TELLERAN_UPDATE_REFERENCES", {}).isNotEmpty())
    {
        if (!onWindows)
            common.replaceWithText(written, false, false, "\n");
        else if (written == common.loadFileAsString())
            windows.deleteFile();
        else
            windows.replaceWithText(written, false, false, "\n");
        GTEST_SKIP() << "rewrote the record of " << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, OutputBits, testing::ValuesIn(products), nameOf);
