// The measuring tool behind the README's plots, run on the Body bundle at its default (transparent)
// setting, where every figure it prints is known.
#include "HostedProducts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct Row
{
    double x, y;
};

// The CSV the tool prints, below its header line; empty if it failed.
std::vector<Row> measure(juce::StringArray arguments)
{
    arguments.insert(0, juce::File(TELLERAN_MEASURE_TOOL).getFullPathName());
    arguments.add("--plugin");
    arguments.add(hosted::bundleOf(0).getFullPathName());
    juce::ChildProcess process;
    if (!hosted::startTool(process, arguments, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = hosted::outputOf(process);
    if (process.getExitCode() != 0)
        return {};

    std::vector<Row> rows;
    auto lines = juce::StringArray::fromLines(output.trim());
    lines.remove(0);
    for (const auto& line : lines)
        rows.push_back({line.upToFirstOccurrenceOf(",", false, false).getDoubleValue(),
                        line.fromFirstOccurrenceOf(",", false, false).getDoubleValue()});
    return rows;
}
} // namespace

TEST(MeasureTool, CurveOfATransparentProductIsTheUnityLine)
{
    const auto rows = measure({"--curve"});
    ASSERT_EQ(rows.size(), 49u);
    for (size_t k = 0; k < rows.size(); ++k)
    {
        EXPECT_EQ(rows[k].x, -48.0 + static_cast<double>(k));
        EXPECT_NEAR(rows[k].y, rows[k].x, 0.1) << "input " << rows[k].x << " dBFS";
    }
}

TEST(MeasureTool, SpectrumReadsASineAtItsLevelAndFrequency)
{
    // A frequency on a bin of the 16384-point transform at 48 kHz, so the peak reads the full level.
    const double bin = 48000.0 / 16384.0;
    const auto rows = measure({"--spectrum", "--frequency", juce::String(341 * bin, 10), "--level", "-12"});
    ASSERT_EQ(rows.size(), 8193u);
    const auto peak = std::max_element(rows.begin(), rows.end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_NEAR(peak->x, 341 * bin, 1e-3);
    EXPECT_NEAR(peak->y, -12.0, 0.1);
    double loudestElsewhere = -1000.0;
    for (const auto& row : rows)
        if (std::abs(row.x - peak->x) > 20 * bin)
            loudestElsewhere = std::max(loudestElsewhere, row.y);
    EXPECT_LT(loudestElsewhere, -90.0) << "a clean sine leaves the rest of the spectrum quiet";
}
