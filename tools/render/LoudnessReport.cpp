/*
 * Turns loudness rows into text, either as CSV or as an aligned table. Both printers take their
 * measured figures from cells(), then add the gain columns in their own way. Small helpers choose
 * between a number and a word such as "silence" or "n/a", so that no cell is left blank. The table
 * is built in full before printing, because its column widths depend on every row.
 */
#include "LoudnessReport.h"

#include <cmath>

juce::String reportNumber(double value, bool withSign)
{
    // -0.004 rounds to -0.0, and adding 0.0 makes that +0.0, so it reads "0.00", or "+0.00" with a
    // sign.
    const double rounded = std::round(value * 100.0) / 100.0 + 0.0; // no "-0.00"
    const auto text = juce::String(rounded, 2);
    // A negative number brings its own minus, so only the plus is added here.
    return withSign && rounded >= 0.0 ? "+" + text : text;
}

namespace
{
juce::String peak(const std::optional<double>& decibels)
{
    return decibels ? reportNumber(*decibels) : "silence";
}

juce::String integrated(const Loudness& loudness)
{
    if (loudness.integrated)
        return reportNumber(*loudness.integrated);
    return loudness.shorterThanABlock ? "too short" : "silence";
}

juce::String difference(const LoudnessRow& row)
{
    // Output minus input: -17 LUFS in and -14 out read "+3.00". With either side unmeasured there
    // is nothing to subtract.
    return row.in.integrated && row.out.integrated
               ? reportNumber(*row.out.integrated - *row.in.integrated, true)
               : "n/a";
}

juce::String gainOf(const LoudnessRow& row)
{
    return row.gain ? reportNumber(*row.gain, true) : "n/a";
}

juce::String heldBy(const LoudnessRow& row)
{
    return row.gain ? (row.ceilingHeld ? "ceiling" : "target") : "n/a";
}

// Each row's measured cells after the name, in the header's order.
juce::StringArray cells(const LoudnessRow& row)
{
    // Both printers put their headers over these nine cells by position, so a change of order here
    // needs both headers changed too.
    return {integrated(row.in),       reportNumber(row.in.range), peak(row.in.samplePeak),
            peak(row.in.truePeak),    integrated(row.out),        reportNumber(row.out.range),
            peak(row.out.samplePeak), peak(row.out.truePeak),     difference(row)};
}

juce::String csvField(const juce::String& text)
{
    // A field with a comma, quote or line break is wrapped in quotes and its own quotes are
    // doubled: a"b becomes "a""b".
    if (!text.containsAnyOf(",\"\r\n"))
        return text;
    return "\"" + text.replace("\"", "\"\"") + "\"";
}

// The columns of the first releases first, so that a script reading them by position still works.
void printCsv(std::ostream& out, const std::vector<LoudnessRow>& rows, GainColumn gain)
{
    out << "input,output,in_lufs,in_lra_lu,in_sample_peak_dbfs,in_true_peak_dbtp,out_lufs,out_lra_lu,"
           "out_sample_peak_dbfs,out_true_peak_dbtp,difference_lu,match_gain_db,target_gain_db,"
           "target_held_by\n";
    for (const auto& row : rows)
    {
        out << csvField(row.input) << ',' << csvField(row.output);
        for (const auto& cell : cells(row))
            out << ',' << cell;
        // The row's one gain goes under its own heading and the other gain column reads "n/a".
        // With no gain taken, gainOf() makes both read so.
        const bool target = gain == GainColumn::target;
        out << ',' << (target ? "n/a" : gainOf(row)) << ',' << (target ? gainOf(row) : "n/a") << ','
            << (target ? heldBy(row) : "n/a") << '\n';
    }
}

void printLines(std::ostream& out, const std::vector<LoudnessRow>& rows, GainColumn gain)
{
    juce::StringArray header{"input",    "in LUFS", "in LRA",   "in dBFS",  "in dBTP",
                             "out LUFS", "out LRA", "out dBFS", "out dBTP", "out-in LU"};
    if (gain != GainColumn::none)
        header.add("gain dB");
    if (gain == GainColumn::target)
        header.add("held by");

    // The header is the first line of the table, so that the widths allow for the titles too.
    std::vector<juce::StringArray> table{header};
    for (const auto& row : rows)
    {
        table.push_back(cells(row));
        table.back().insert(0, row.input);
        if (gain != GainColumn::none)
            table.back().add(gainOf(row));
        if (gain == GainColumn::target)
            table.back().add(heldBy(row));
    }
    // Sized by the header but indexed by each row's cells: the tests on gain that extend the
    // header must also extend the rows, or this would be indexed past its end.
    std::vector<int> widths(static_cast<size_t>(header.size()), 0);
    for (const auto& line : table)
        for (int c = 0; c < line.size(); ++c)
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], line[c].length());

    // The name on the left, the figures right-aligned under their units.
    for (const auto& line : table)
    {
        auto text = line[0].paddedRight(' ', widths[0]);
        for (int c = 1; c < line.size(); ++c)
            text << "  " << line[c].paddedLeft(' ', widths[static_cast<size_t>(c)]);
        out << text.trimEnd() << '\n';
    }
}
} // namespace

void printLoudnessReport(std::ostream& out, ReportFormat format, const std::vector<LoudnessRow>& rows,
                         GainColumn gain)
{
    if (format == ReportFormat::csv)
        printCsv(out, rows, gain);
    else if (format == ReportFormat::lines)
        printLines(out, rows, gain);
    out.flush();
}
