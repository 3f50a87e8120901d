// Renders audio through one of our plug-in bundles, loaded the way a DAW loads it.
#include "DemoSignal.h"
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
  --input FILE       the WAV or AIFF file to process; without it a built-in demo is rendered
  --output FILE      the processed file (default: next to the input, named after the product;
                     for the demo: render/demo-after.wav, with render/demo-before.wav beside it)
  --set ID=VALUE     set a parameter by its identifier before rendering, e.g. --set weight=0.7
                     (repeatable; switches take On/Off)
  --list-parameters  print the product's parameters and exit
  --rate HZ          sample rate of the demo (default 48000)
  --seconds S        length of the demo (default 8)
  --block N          block size handed to the plug-in (default 512)
)";

constexpr int exitUsage = 1;
constexpr int exitFailure = 2;

struct Options
{
    juce::String plugin = "Orvask Telleran Body";
    juce::File input, output;
    juce::StringArray settings;
    bool listParameters = false;
    double rate = 48000.0;
    double seconds = 8.0;
    int block = 512;
};

int fail(const juce::String& message, int code = exitFailure)
{
    std::cerr << "telleran-render: " << message << std::endl;
    return code;
}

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

bool parse(int argc, char** argv, Options& options, juce::String& error)
{
    const juce::StringArray valueOptions{"--plugin", "--input",   "--output", "--set",
                                         "--rate",   "--seconds", "--block"};
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--list-parameters")
        {
            options.listParameters = true;
            continue;
        }
        if (!valueOptions.contains(arg))
            return (error = "unknown option " + arg), false;
        if (i + 1 >= argc)
            return (error = "missing value after " + arg), false;

        const juce::String value(argv[++i]);
        if (arg == "--plugin")
            options.plugin = value;
        else if (arg == "--input")
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile(value);
        else if (arg == "--output")
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile(value);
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
    return true;
}

void listParameters(juce::AudioProcessor& processor)
{
    std::cout << processor.getName() << " parameters:" << std::endl;
    for (auto* parameter : processor.getParameters())
        std::cout << "  " << parameter->getName(64) << " = " << parameter->getCurrentValueAsText()
                  << " (default " << parameter->getText(parameter->getDefaultValue(), 64) << ")" << std::endl;
}

bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return (error = "cannot write " + file.getFullPathName()), false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, static_cast<unsigned>(audio.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
        return (error = "cannot write " + file.getFullPathName()), false;
    stream.release(); // the writer owns it now
    if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        return (error = "cannot write " + file.getFullPathName()), false;
    return true;
}

bool readAudio(const juce::File& file, juce::AudioBuffer<float>& audio, double& rate, juce::String& error)
{
    if (!file.existsAsFile())
        return (error = "no audio file at " + file.getFullPathName()), false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return (error = "unreadable or unsupported audio file: " + file.getFullPathName()), false;
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return (error = "only mono and stereo files are supported: " + file.getFullPathName()), false;
    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return (error = "unsupported audio length: " + file.getFullPathName()), false;

    rate = reader->sampleRate;
    audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    if (!reader->read(&audio, 0, audio.getNumSamples(), 0, true, true))
        return (error = "unreadable audio file: " + file.getFullPathName()), false;
    return true;
}

int run(const Options& options)
{
    juce::String error;
    const auto bundle = resolveBundle(options.plugin);
    auto instance = plugin_host::load(bundle, options.rate, options.block, error);
    if (instance == nullptr)
        return fail(error);

    for (const auto& setting : options.settings)
        if (const auto problem = plugin_host::applySetting(*instance, setting); problem.isNotEmpty())
            return fail(problem + (problem.startsWith("unknown parameter") ? " (--list-parameters shows them)" : ""));

    if (options.listParameters)
    {
        listParameters(*instance);
        return 0;
    }

    juce::AudioBuffer<float> audio;
    double rate = options.rate;
    juce::File before, after = options.output;
    const bool demo = options.input == juce::File();
    if (demo)
    {
        audio = makeDemoSignal(rate, options.seconds);
        if (after == juce::File())
            after = juce::File::getCurrentWorkingDirectory().getChildFile("render/demo-after.wav");
        before = after.getSiblingFile("demo-before.wav");
    }
    else
    {
        if (!readAudio(options.input, audio, rate, error))
            return fail(error);
        if (after == juce::File())
            after = options.input.getSiblingFile(options.input.getFileNameWithoutExtension() + " - " +
                                                 instance->getName() + ".wav");
    }

    if (after == options.input || (before != juce::File() && before == after))
        return fail("the output would overwrite the input: " + after.getFullPathName(), exitUsage);

    const auto layout =
        audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add(layout);
    buses.outputBuses.add(layout);
    if (!instance->setBusesLayout(buses))
        return fail(instance->getName() + " does not accept " + juce::String(audio.getNumChannels()) +
                    "-channel audio");

    if (demo && !writeWav(before, audio, rate, error))
        return fail(error);

    plugin_host::render(*instance, audio, rate, options.block);
    if (!writeWav(after, audio, rate, error))
        return fail(error);

    std::cout << "Rendered " << audio.getNumSamples() / rate << " s through " << instance->getName()
              << std::endl;
    if (demo)
        std::cout << "  before: " << before.getFullPathName() << std::endl;
    std::cout << "  after:  " << after.getFullPathName() << std::endl;
    return 0;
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
