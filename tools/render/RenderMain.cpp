// Renders audio through one of our plug-in bundles, loaded the way a DAW loads it.
#include "DemoSignal.h"
#include "Interruption.h"
#include "RenderBatch.h"
#include "cli/CommandLine.h"
#include "host/PluginHost.h"
#include "processor/Products.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <vector>

namespace
{
// The demo's unprocessed file, written beside its output.
constexpr const char* demoBefore = "demo-before.wav";
// The amount a bare demo render sets each section to.
constexpr double demoAmount = 0.7;

// A raw string: it is printed as it stands, and ends at the first closing parenthesis followed by
// a double quote, so the text can't contain that pair. The defaults quoted in it (0.7, 48000, 8,
// 512, -1) are typed by hand, and a change to demoAmount or to the initialisers of Options or
// LoudnessOptions has to be repeated here.
constexpr const char* usage = R"(usage: telleran-render [options]

  --plugin P         the product: a name such as "Body", "Zephane Master" or "Orvask Telleran
                     Body", found in the VST3 folders hosts scan (Linux:
                     ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3; Windows: the user's
                     Programs\Common\VST3 in Local AppData, then
                     C:\Program Files\Common Files\VST3), or a .vst3 bundle's path
                     (default: Body); --product is the same option
  --input FILE...    the files to process: WAV, AIFF, FLAC, Ogg Vorbis or MP3, mono or stereo, at
                     any rate; several may follow one --input, as a shell pattern gives them, and
                     --input may be repeated. Each is written next to itself as
                     "<name> - <product>.wav" (or .flac), several at once on a machine with
                     several cores; without --input a built-in demo is rendered, with
                     every amount at 0.7 unless --set or --preset says otherwise
  --output FILE      the processed file, for a single input (default: next to the input, named
                     after the product; for the demo: render/demo-after.wav, with
                     render/demo-before.wav beside it)
  --format F         the output files: wav32f (32-bit float WAV, the default), wav24, wav16,
                     flac24 or flac16; an --output named .flac is flac24 unless --format says
  --no-dither        round to 24 or 16 bits without dither (by default triangular dither of
                     2 LSB peak to peak, the same for the same output file name every time)
  --preset P         start from a preset: one of the product's factory presets by name, e.g.
                     --preset "Warm Tape", or a .vstpreset file of the product; --set then
                     changes parameters on top of it
  --set ID=VALUE     set a parameter by its identifier before rendering, e.g. --set weight=0.7
                     (repeatable; switches take On/Off)
  --list-parameters  print the product's parameters and exit
  --list-presets     print the product's factory presets, with what each does, and exit
  --report[=csv]     measure each input and its output (EBU R128): integrated loudness (LUFS),
                     loudness range (LU), sample peak (dBFS), true peak (dBTP), and the output
                     minus the input (LU); printed as a table once every file is rendered, or
                     with =csv as CSV on stdout (the other messages then go to stderr)
  --match-loudness   scale each output by one gain so that its integrated loudness equals its
                     input's, to compare the two fairly; warns if that puts its true peak above
                     0 dBTP, and leaves the output as rendered when it or its input is silence
  --target-loudness LUFS
                     scale each output by one gain so that its integrated loudness reaches LUFS
                     (e.g. -14), or as near as the true-peak ceiling allows; silence is left as
                     rendered
  --true-peak-ceiling DBTP
                     the highest true peak --target-loudness may reach (default -1, at most 0)
  --rate HZ          sample rate of the demo (default 48000)
  --seconds S        length of the demo (default 8)
  --block N          block size handed to the plug-in (default 512)

Each output is at its input's rate, as long as the input and lined up with it (the product's
latency is taken out). A file shorter than its header declares is rendered as far as it goes,
with a warning. Interrupted (Ctrl-C), the renderer removes the outputs it had not finished. Files stream through a block at a time, so any
length takes little memory. On a terminal, a progress line is kept on stderr. A mono file is
measured as one channel of weight 1: a 0 dBFS sine reads -3.01 LUFS. A loudness that cannot be
measured reads "silence", or "too short" for a file under 0.4 s.
)";

// Every field starts at the value that holds when its option is absent. parse() overwrites what
// was given and checks the combinations, after which run() only reads it.
struct Options
{
    // A full product name, which resolveBundle() looks up like one the user typed.
    juce::String plugin = "Orvask Telleran Body";
    // Empty means the demo is rendered instead.
    juce::Array<juce::File> inputs;
    // A default File stands for "not given"; both parse() and run() test for it by comparing with
    // juce::File().
    juce::File output;
    juce::String preset;
    // Kept as ID=VALUE text in the order given, since only a loaded instance can tell whether an
    // identifier exists.
    juce::StringArray settings;
    bool listParameters = false;
    bool listPresets = false;
    LoudnessOptions loudness;
    OutputOptions files;
    // Tells an explicit --format wav32f from the default of the same value: only the default gives
    // way to the extension of --output.
    bool formatGiven = false;
    // Also the rate the plug-in is first loaded at, even when files with rates of their own
    // follow.
    double rate = 48000.0;
    double seconds = 8.0;
    bool demoShapeGiven = false; // --rate or --seconds, which only the demo takes
    int block = 512;
};

// Where hosts look for VST3 bundles: the user's folder first, then the system's.
std::vector<juce::File> vst3Folders()
{
#if JUCE_WINDOWS
    return {juce::File::getSpecialLocation(juce::File::windowsLocalAppData).getChildFile("Programs\\Common\\VST3"),
            juce::File::getSpecialLocation(juce::File::globalApplicationsDirectory).getChildFile("Common Files\\VST3")};
#else
    // The order matters: resolveBundle() takes the first folder that holds the bundle, so a user's
    // copy hides one installed for the whole system.
    return {juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3"),
            juce::File("/usr/local/lib/vst3"), juce::File("/usr/lib/vst3")};
#endif
}

juce::String folderList(const std::vector<juce::File>& folders)
{
    juce::StringArray paths;
    for (const auto& folder : folders)
        paths.add(folder.getFullPathName());
    return paths.joinIntoString(", ");
}

// A bundle's path, or a product's name (whole, or its last words) looked up where hosts look.
Expected<juce::File> resolveBundle(const juce::String& plugin)
{
    // getChildFile() returns an absolute path unchanged, so relative and absolute paths both work.
    // Anything that exists under this name in the working directory wins over a product of that
    // name. A name ending in .vst3 is taken as a path even if nothing is there, so the folders
    // aren't searched for it.
    const auto asPath = juce::File::getCurrentWorkingDirectory().getChildFile(plugin);
    if (asPath.exists() || plugin.endsWithIgnoreCase(".vst3"))
        return asPath;

    // Null for a name that isn't in our table. The text itself then serves as the bundle's name,
    // so "Foo" finds Foo.vst3 and another maker's plug-in can be rendered too.
    const auto* named = productNamed(plugin.toStdString());
    const auto folders = vst3Folders();
    for (const auto& folder : folders)
        if (const auto bundle = folder.getChildFile((named != nullptr ? juce::String(named->name) : plugin) + ".vst3");
            bundle.exists())
            return bundle;

    // Nothing was found, so the failure message lists which of our products are installed in these
    // folders.
    juce::StringArray installed;
    for (const auto& row : productTable)
        for (const auto& folder : folders)
            if (folder.getChildFile(juce::String(row.name) + ".vst3").exists())
            {
                // The short name is passed with its size, so it needn't end in a null character.
                // The break after it stops at the first folder holding the product, as one hit is
                // enough to list it.
                installed.addIfNotAlreadyThere(juce::String(shortNameOf(row).data(), shortNameOf(row).size()));
                break;
            }
    return juce::Result::fail(
        (named != nullptr ? juce::String(named->name) + " is not installed"
                          : "no product named '" + plugin + "'") +
        ": looked in " + folderList(folders) + "; " +
        (installed.isEmpty() ? "no product is installed there (./build.sh installs them)"
                             : "installed there: " + installed.joinIntoString(", ")) +
        ". A bundle's path works too.");
}

// The options as given, or what is wrong with them.
Expected<Options> parse(const juce::StringArray& arguments)
{
    Options options;
    const auto here = juce::File::getCurrentWorkingDirectory();
    // Kept for the error message: an unknown format leaves only a null pointer in
    // options.files.format.
    juce::String formatName;
    // A number, or NaN, which every range check below refuses.
    const auto number = [](const juce::String& text)
    {
        // getDoubleValue() reads a leading number and ignores what follows, so "-14 LUFS" would
        // pass as -14. Checking the characters first turns it into NaN, which is refused.
        return text.trim().containsOnly("0123456789.+-eE") && text.trim().isNotEmpty()
                   ? text.getDoubleValue()
                   : std::numeric_limits<double>::quiet_NaN();
    };
    // The callbacks only store values. Whatever depends on a range or on another option is checked
    // after all of them have run, so --format may come before or after --output.
    const auto parsed = cli::parse(
        arguments,
        {cli::flag("--list-parameters", [&] { options.listParameters = true; }),
         cli::flag("--list-presets", [&] { options.listPresets = true; }),
         cli::flag("--report", [&] { options.loudness.report = ReportFormat::lines; }),
         cli::flag("--report=csv", [&] { options.loudness.report = ReportFormat::csv; }),
         cli::flag("--match-loudness", [&] { options.loudness.match = true; }),
         cli::flag("--no-dither", [&] { options.files.dither = false; }),
         cli::value("--format",
                    [&](const juce::String& v)
                    {
                        // Null for an unknown name. It must be refused below before the extension
                        // checks read through the pointer.
                        options.files.format = findOutputFormat(v);
                        options.formatGiven = true;
                        formatName = v;
                    }),
         cli::value("--target-loudness", [&](const juce::String& v) { options.loudness.target = number(v); }),
         cli::value("--true-peak-ceiling", [&](const juce::String& v) { options.loudness.ceiling = number(v); }),
         cli::value("--plugin", [&](const juce::String& v) { options.plugin = v; }),
         cli::value("--product", [&](const juce::String& v) { options.plugin = v; }),
         cli::list("--input", [&](const juce::String& v) { options.inputs.add(here.getChildFile(v)); }),
         cli::value("--output", [&](const juce::String& v) { options.output = here.getChildFile(v); }),
         cli::value("--preset", [&](const juce::String& v) { options.preset = v; }),
         cli::value("--set", [&](const juce::String& v) { options.settings.add(v); }),
         cli::value("--rate",
                    [&](const juce::String& v) { options.rate = v.getDoubleValue(), options.demoShapeGiven = true; }),
         cli::value("--seconds",
                    [&](const juce::String& v) { options.seconds = v.getDoubleValue(), options.demoShapeGiven = true; }),
         cli::value("--block", [&](const juce::String& v) { options.block = v.getIntValue(); })});
    if (parsed.failed())
        return parsed;

    // Written as "not inside the range" because NaN fails every comparison and would slip past a
    // test for "outside". Text without a number reads as 0, which is refused as well.
    if (!(options.rate >= 8000.0 && options.rate <= 768000.0))
        return juce::Result::fail("--rate must be from 8000 to 768000");
    // The demo is held in memory whole, so its length has to be bounded: 600 s at 48000 Hz is
    // already 28.8 million samples per channel.
    if (!(options.seconds > 0.0 && options.seconds <= 600.0))
        return juce::Result::fail("--seconds must be above 0 and at most 600");
    // Text that isn't a number reads as 0 and is refused here.
    if (options.block < 1 || options.block > 65536)
        return juce::Result::fail("--block must be from 1 to 65536");
    if (options.files.format == nullptr)
        return juce::Result::fail("--format " + formatName + ": the formats are " + outputFormatNames());
    // Without a target there is nothing to check. With one, both ends are allowed: -70 and 0 pass,
    // while 0.5 and NaN are refused.
    if (options.loudness.target && !(*options.loudness.target >= -70.0 && *options.loudness.target <= 0.0))
        return juce::Result::fail("--target-loudness must be from -70 to 0 LUFS");
    // Checked even without --target-loudness; the default of -1 passes.
    if (!(options.loudness.ceiling >= -30.0 && options.loudness.ceiling <= 0.0))
        return juce::Result::fail("--true-peak-ceiling must be from -30 to 0 dBTP");
    if (options.loudness.target && options.loudness.match)
        return juce::Result::fail("--match-loudness and --target-loudness each set the gain: choose one");
    // A folder is never replaced by a file: writing the output over it would delete it.
    if (options.output.isDirectory())
        return juce::Result::fail("--output " + options.output.getFullPathName() +
                                  " is a folder: name the file to write, such as " +
                                  options.output.getChildFile("out.wav").getFullPathName());
    // run() puts the same output into every request, so several inputs would all be written to one
    // file.
    if (options.inputs.size() > 1 && options.output != juce::File())
        return juce::Result::fail("--output names one file: with several inputs, each output is written next to "
                                  "its input");
    // An output's own extension says its format; one it contradicts, or one we do not write, is refused.
    if (const auto extension = options.output.getFileExtension().toLowerCase(); extension.isNotEmpty())
    {
        // The format an extension implies when --format is absent, or null for an extension that
        // implies none.
        const auto* named = extension == ".flac" ? findOutputFormat("flac24")
                                                 : (extension == ".wav" ? findOutputFormat("wav32f") : nullptr);
        // Only these known audio extensions are refused. Any other is taken as part of the name,
        // so "take.v2" is accepted and written in the chosen format.
        const juce::StringArray unwritten{".mp3", ".ogg", ".oga", ".aif", ".aiff", ".m4a", ".opus"};
        if (named == nullptr && unwritten.contains(extension))
            return juce::Result::fail("--output " + options.output.getFileName() +
                                      ": the renderer writes WAV or FLAC files, not " +
                                      extension.substring(1).toUpperCase());
        // An explicit --format wins over the implied one: "out.flac" alone gives flac24, while
        // "out.flac" with --format flac16 stays flac16.
        if (named != nullptr && !options.formatGiven)
            options.files.format = named;
        // Can fail only with an explicit --format, because otherwise the line above has just made
        // the two agree. "out.flac" with --format wav24 ends here.
        if (named != nullptr && extension != options.files.format->extension)
            return juce::Result::fail("--output " + options.output.getFileName() + ": --format " +
                                      options.files.format->name + " writes " + options.files.format->extension +
                                      " files");
    }
    // The demo has no input yet, but run() will write one under the name demoBefore in the
    // output's own folder. Comparing the file name alone is therefore enough.
    const bool overwritesInput = options.inputs.isEmpty() ? options.output.getFileName() == demoBefore
                                                          : options.inputs.contains(options.output);
    // Without --output there is no path to compare, so the check is skipped.
    if (options.output != juce::File() && overwritesInput)
        return juce::Result::fail("the output would overwrite the input: " + options.output.getFullPathName());
    return options;
}

// Every identifier our products create a parameter with.
juce::StringArray ourParameterIds()
{
    // The slot identifiers are a plain array, so their count goes with them. The section switches
    // and the limiter's parameters are added from their own tables; listParameters() hands the
    // whole list to identifierOf() to match against.
    juce::StringArray ids(slotParameterIds, numChainSlots);
    for (const auto& row : sectionTable)
        ids.add(row.enableId);
    ids.addArray(juce::StringArray{limiterEnabledId, limiterThresholdId, limiterReleaseId});
    return ids;
}

// Empty for an identifier without an entry, which leaves the unit column blank. That includes a
// parameter listed by its name.
juce::String unitOf(const juce::String& id)
{
    for (const auto& entry : parameterUnits)
        if (id == entry.id)
            return entry.unit;
    return {};
}

// A table of what --set takes: identifier, name, range, unit, default and the value now (after
// --preset and --set).
void listParameters(juce::AudioProcessor& processor)
{
    // The header is the first row, so it is measured and padded like the rest. Every row needs the
    // same number of columns, since the widths are sized from this one.
    std::vector<juce::StringArray> rows{{"identifier", "name", "range", "unit", "default", "value"}};
    const auto ours = ourParameterIds();
    for (auto* parameter : processor.getParameters())
    {
        if (parameter == processor.getBypassParameter())
            continue; // the wrapper's own, which hosts own
        // Another maker's product is set by its parameters' names.
        auto id = plugin_host::identifierOf(*parameter, ours);
        if (id.isEmpty())
            id = parameter->getName(64);
        // Parameter values are normalised, so 0 and 1 are the two ends of the range, and the
        // parameter itself words them. The 64 limits the length of the text.
        const auto lowest = parameter->getText(0.0f, 64), highest = parameter->getText(1.0f, 64);
        // Two steps make a switch, whose ends are joined by "or"; anything else reads as a range,
        // joined by "to".
        rows.push_back({id, parameter->getName(64),
                        lowest + (parameter->getNumSteps() == 2 ? " or " : " to ") + highest, unitOf(id),
                        parameter->getText(parameter->getDefaultValue(), 64), parameter->getCurrentValueAsText()});
    }

    // A first pass finds each column's widest cell, so that the second can line the columns up.
    std::vector<int> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (int column = 0; column < row.size(); ++column)
            widths[(size_t)column] = std::max(widths[(size_t)column], row[column].length());
    std::cout << processor.getName() << " parameters, for --set IDENTIFIER=VALUE:" << std::endl;
    for (const auto& row : rows)
    {
        // One space here and one before each cell indent the table by two. The padding adds one
        // more, so columns stand two spaces apart: with a widest identifier of 10 characters,
        // names start after 14.
        juce::String line = " ";
        for (int column = 0; column < row.size(); ++column)
            line << " " << row[column].paddedRight(' ', widths[(size_t)column] + 1);
        // Trimming drops the padding of the last column.
        std::cout << line.trimEnd() << std::endl;
    }
}

// Everything that can be wrong with the product, the preset or a setting is found on one instance
// before any audio is written. That same instance then renders the first file. Returns the
// process's exit code.
int run(const Options& options)
{
    const auto bundle = resolveBundle(options.plugin);
    if (!bundle)
        return renderTool.fail(bundle.error());
    // The recipe for further instances. Whatever is applied to the first instance below must also
    // be recorded here, or later files would be rendered with other settings than the first.
    ProductSetup product{*bundle, {}, options.settings, options.rate, options.block};
    auto loaded = plugin_host::load(product.bundle, product.loadRate, product.block);
    if (!loaded)
        return renderTool.fail(loaded.error());
    auto instance = std::move(*loaded);

    // Comes before the preset and the settings are applied, so --preset and --set have no effect
    // on this listing.
    if (options.listPresets)
    {
        listPresets(*instance);
        return 0;
    }
    if (options.preset.isNotEmpty())
    {
        // Needs the loaded instance, as the factory presets are the product's own.
        auto chosen = resolvePreset(*instance, options.preset);
        if (!chosen)
            return renderTool.fail(chosen.error());
        // Moved into the recipe first and applied from there; chosen must not be used afterwards.
        product.preset = std::move(*chosen);
        if (const auto applied = applyPreset(*instance, product.preset); applied.failed())
            return renderTool.fail(applied.getErrorMessage());
    }

    // After the preset, which would otherwise overwrite these values. The first setting that fails
    // ends the run.
    for (const auto& setting : options.settings)
        if (const auto set = plugin_host::applySetting(*instance, setting); set.failed())
        {
            // The hint depends on how applySetting() begins its message: if that wording changes,
            // the hint disappears without an error.
            const auto& problem = set.getErrorMessage();
            return renderTool.fail(problem +
                                   (problem.startsWith("unknown parameter") ? " (--list-parameters shows them)" : ""));
        }

    if (options.listParameters)
    {
        listParameters(*instance);
        return 0;
    }

    // An output that wasn't given stays a default File, which asks for a name next to the input.
    std::vector<RenderRequest> requests;
    for (const auto& input : options.inputs)
        requests.push_back({input, options.output, {}});
    // Only a warning, because the files can be rendered all the same.
    if (!requests.empty() && options.demoShapeGiven)
        renderTool.warn("--rate and --seconds shape the demo only: each input keeps its own rate and length");

    // Only a truly bare command gets these amounts; a single --set or --preset leaves the demo to
    // the user's choice.
    if (requests.empty() && options.settings.isEmpty() && options.preset.isEmpty())
    {
        // Every amount starts at 0, where the demo would come out as it went in: a bare command shows
        // what the product does instead.
        for (const auto& row : sectionTable)
            if (plugin_host::findParameter(*instance, row.amountId) != nullptr)
                product.settings.add(juce::String(row.amountId) + "=" + juce::String(demoAmount));
        // The settings are already in the recipe, and here the loaded instance receives them too.
        // The message after it goes to stderr when the report is CSV, so that stdout holds nothing
        // but the table.
        for (const auto& setting : product.settings)
            plugin_host::applySetting(*instance, setting);
        (options.loudness.report == ReportFormat::csv ? std::cerr : std::cout)
            << "The demo with " << product.settings.joinIntoString(", ")
            << ", since no --set or --preset was given" << std::endl;
    }
    if (requests.empty())
    {
        // The demo is seconds long: it is made in memory, kept as the "before" file and rendered
        // from there like any input.
        auto after = options.output;
        // The name follows the format: --format flac16 without --output gives
        // render/demo-after.flac.
        if (after == juce::File())
            after = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String("render/demo-after") +
                                                                           options.files.format->extension);
        // In the same folder as the output, and always a WAV file whatever the output's format is.
        const auto before = after.getSiblingFile(demoBefore);
        // With the defaults, 8 s at 48000 Hz, this is 384000 samples per channel.
        const auto demo = makeDemoSignal(options.rate, options.seconds);
        if (const auto written = writeWholeFile(before, demo, options.rate); written.failed())
            return renderTool.fail(written.getErrorMessage());
        // The "before" file appears twice: as the input to read and as the file the report names.
        requests.push_back({before, after, before});
    }
    // Ownership of the prepared instance passes on here, so it can't be used in this function any
    // more.
    return renderAll(requests, product, options.loudness, options.files, std::move(instance));
}
} // namespace

// Outside the unnamed namespace because RenderBatch.h declares it extern. That declaration also
// gives it external linkage, which a const object at this level would not have by itself.
const cli::Tool renderTool{"telleran-render", usage};

// Help and faulty options are answered before JUCE is started, so neither needs a plug-in or a
// display.
int main(int argc, char** argv)
{
    const auto arguments = cli::argumentsOf(argc, argv);
    // Asked before parsing, so that help is shown even next to an option that would be refused.
    if (cli::Tool::asksForHelp(arguments))
        return renderTool.help();
    const auto options = parse(arguments);
    if (!options)
        return renderTool.usageError(options.error());

    // Signals are caught before the first output exists, so an interruption can't come between
    // writing a file and being ready to remove it.
    interruption::catchSignals();
    // Starts JUCE's message manager and makes this the message thread, which loading plug-ins and
    // renderAll() need. It is destroyed after run() has returned, when the instances run() held
    // are already gone.
    juce::ScopedJuceInitialiser_GUI juce;
    return run(*options);
}
