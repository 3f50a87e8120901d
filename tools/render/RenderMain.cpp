// Renders audio through one of our plug-in bundles, loaded the way a DAW loads it.
#include "DemoSignal.h"
#include "RenderBatch.h"
#include "WavOutput.h"
#include "host/PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <vector>

namespace
{
constexpr const char* usage = R"(usage: telleran-render [options]

  --plugin P         the product: a .vst3 bundle path, or a product name such as "Body" or
                     "Orvask Telleran Body" found in the VST3 folders hosts scan (Linux:
                     ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3; Windows: the user's
                     Programs\Common\VST3 in Local AppData, then
                     C:\Program Files\Common Files\VST3) (default: Orvask Telleran Body)
  --input FILE...    the WAV or AIFF files to process (mono or stereo); several may follow one
                     --input, as a shell pattern gives them, and --input may be repeated. Each
                     is written next to itself as "<name> - <product>.wav", several at once on
                     a machine with several cores; without --input a built-in demo is rendered
  --output FILE      the processed file, for a single input (default: next to the input, named
                     after the product; for the demo: render/demo-after.wav, with
                     render/demo-before.wav beside it)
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
  --rate HZ          sample rate of the demo (default 48000)
  --seconds S        length of the demo (default 8)
  --block N          block size handed to the plug-in (default 512)

Each output is a 32-bit float WAV file at its input's rate, as long as the input and lined up
with it (the product's latency is taken out). Files stream through a block at a time, so any
length takes little memory. On a terminal, a progress line is kept on stderr. A mono file is
measured as one channel of weight 1: a 0 dBFS sine reads -3.01 LUFS. A loudness that cannot be
measured reads "silence", or "too short" for a file under 0.4 s.
)";

struct Options
{
    juce::String plugin = "Orvask Telleran Body";
    juce::Array<juce::File> inputs;
    juce::File output;
    juce::String preset;
    juce::StringArray settings;
    bool listParameters = false;
    bool listPresets = false;
    LoudnessOptions loudness;
    double rate = 48000.0;
    double seconds = 8.0;
    int block = 512;
};

// Where hosts look for VST3 bundles: the user's folder first, then the system's.
std::vector<juce::File> vst3Folders()
{
#if JUCE_WINDOWS
    return {juce::File::getSpecialLocation(juce::File::windowsLocalAppData).getChildFile("Programs\\Common\\VST3"),
            juce::File::getSpecialLocation(juce::File::globalApplicationsDirectory).getChildFile("Common Files\\VST3")};
#else
    return {juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3"),
            juce::File("/usr/local/lib/vst3"), juce::File("/usr/lib/vst3")};
#endif
}

juce::File resolveBundle(const juce::String& plugin)
{
    const auto asPath = juce::File::getCurrentWorkingDirectory().getChildFile(plugin);
    if (asPath.exists() || plugin.endsWithIgnoreCase(".vst3"))
        return asPath;

    const auto folders = vst3Folders();
    for (const auto& folder : folders)
        for (const auto& name : {plugin, "Orvask Telleran " + plugin})
            if (const auto bundle = folder.getChildFile(name + ".vst3"); bundle.exists())
                return bundle;
    return folders.front().getChildFile(plugin + ".vst3");
}

// The options that take no value; false for any other argument.
bool parseFlag(const juce::String& arg, Options& options)
{
    if (arg == "--list-parameters")
        options.listParameters = true;
    else if (arg == "--list-presets")
        options.listPresets = true;
    else if (arg == "--report")
        options.loudness.report = ReportFormat::lines;
    else if (arg == "--report=csv")
        options.loudness.report = ReportFormat::csv;
    else if (arg == "--match-loudness")
        options.loudness.match = true;
    else
        return false;
    return true;
}

bool parse(int argc, char** argv, Options& options, juce::String& error)
{
    const juce::StringArray valueOptions{"--plugin", "--input",   "--output", "--preset", "--set",
                                         "--rate",   "--seconds", "--block"};
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (parseFlag(arg, options))
            continue;
        if (!valueOptions.contains(arg))
            return (error = "unknown option " + arg), false;
        if (i + 1 >= argc)
            return (error = "missing value after " + arg), false;

        const juce::String value(argv[++i]);
        const auto here = juce::File::getCurrentWorkingDirectory();
        if (arg == "--plugin")
            options.plugin = value;
        else if (arg == "--input")
        {
            options.inputs.add(here.getChildFile(value));
            while (i + 1 < argc && !juce::String(argv[i + 1]).startsWith("-"))
                options.inputs.add(here.getChildFile(argv[++i]));
        }
        else if (arg == "--output")
            options.output = here.getChildFile(value);
        else if (arg == "--preset")
            options.preset = value;
        else if (arg == "--set")
            options.settings.add(value);
        else if (arg == "--rate")
            options.rate = value.getDoubleValue();
        else if (arg == "--seconds")
            options.seconds = value.getDoubleValue();
        else if (arg == "--block")
            options.block = value.getIntValue();
    }

    if (!(options.rate >= 8000.0 && options.rate <= 768000.0))
        return (error = "--rate must be from 8000 to 768000"), false;
    if (!(options.seconds > 0.0 && options.seconds <= 600.0))
        return (error = "--seconds must be above 0 and at most 600"), false;
    if (options.block < 1 || options.block > 65536)
        return (error = "--block must be from 1 to 65536"), false;
    if (options.inputs.size() > 1 && options.output != juce::File())
        return (error = "--output names one file: with several inputs, each output is written next to "
                        "its input"),
               false;
    return true;
}

void listParameters(juce::AudioProcessor& processor)
{
    std::cout << processor.getName() << " parameters:" << std::endl;
    for (auto* parameter : processor.getParameters())
        std::cout << "  " << parameter->getName(64) << " = " << parameter->getCurrentValueAsText()
                  << " (default " << parameter->getText(parameter->getDefaultValue(), 64) << ")" << std::endl;
}

int run(const Options& options)
{
    juce::String error;
    ProductSetup product{resolveBundle(options.plugin), {}, options.settings, options.rate, options.block};
    auto instance = plugin_host::load(product.bundle, product.loadRate, product.block, error);
    if (instance == nullptr)
        return fail(error);

    if (options.listPresets)
    {
        listPresets(*instance);
        return 0;
    }
    if (options.preset.isNotEmpty())
    {
        if (const auto problem = resolvePreset(*instance, options.preset, product.preset); problem.isNotEmpty())
            return fail(problem);
        if (const auto problem = applyPreset(*instance, product.preset); problem.isNotEmpty())
            return fail(problem);
    }

    for (const auto& setting : options.settings)
        if (const auto problem = plugin_host::applySetting(*instance, setting); problem.isNotEmpty())
            return fail(problem + (problem.startsWith("unknown parameter") ? " (--list-parameters shows them)" : ""));

    if (options.listParameters)
    {
        listParameters(*instance);
        return 0;
    }

    std::vector<RenderRequest> requests;
    for (const auto& input : options.inputs)
        requests.push_back({input, options.output, {}});

    if (requests.empty())
    {
        // The demo is seconds long: it is made in memory, kept as the "before" file and rendered
        // from there like any input.
        auto after = options.output;
        if (after == juce::File())
            after = juce::File::getCurrentWorkingDirectory().getChildFile("render/demo-after.wav");
        const auto before = after.getSiblingFile("demo-before.wav");
        if (before == after)
            return fail("the output would overwrite the input: " + after.getFullPathName(), exitUsage);
        if (!wav_output::write(before, makeDemoSignal(options.rate, options.seconds), options.rate, error))
            return fail(error);
        requests.push_back({before, after, before});
    }
    return renderAll(requests, product, options.loudness, std::move(instance));
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    juce::String error;
    for (int i = 1; i < argc; ++i)
        if (juce::String(argv[i]) == "--help" || juce::String(argv[i]) == "-h")
        {
            std::cout << usage;
            return 0;
        }
    if (!parse(argc, argv, options, error))
    {
        std::cerr << usage;
        return fail(error, exitUsage);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    return run(options);
}
