// The renderer as a user runs it: exit codes, messages and the files it writes.
#include "HostedProducts.h"
#include "LoadOrFail.h"
#include "cli/CommandLine.h"
#include "support/ScratchFolder.h"
#include "support/TestSignals.h"
#include "LoudnessMeter.h"
#include "files/AudioCodecs.h"
#include "files/OutputFormat.h"
#include "host/PluginHost.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace
{
const juce::File renderer{TELLERAN_RENDER_TOOL};
// Index 0 is Body, whose weight parameter most of these tests set. Index 1 is Tape and index 5
// Zephane Master, the full chain; the expected file names and messages below depend on this order.
const juce::File bundle = hosted::bundleOf(0);

using hosted::bytesOf;

// An exitCode of -1 means that the process couldn't be started, so a test that expects a failure
// must compare with the exact code rather than with "not 0".
struct Run
{
    int exitCode;
    juce::String output;
};

// Runs the tool as a child process and returns what it printed and its exit code. With `streams`
// left alone, stdout and stderr arrive mixed in `output`; tests that read a CSV report as the
// whole of stdout pass wantStdOut. A `home` replaces the user's folder for that one run.
Run render(juce::StringArray arguments, const juce::File& home = {},
           int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    arguments.insert(0, renderer.getFullPathName());
    if (home != juce::File())
    {
        // Both go in at the front, so the later one ends up first: "/usr/bin/env HOME=<home>
        // <tool> <arguments>". The test's own environment stays as it was.
        arguments.insert(0, "HOME=" + home.getFullPathName());
        arguments.insert(0, "/usr/bin/env");
    }
    juce::ChildProcess process;
    if (!hosted::startTool(process, arguments, streams))
        return {-1, "could not start"};
    // Windows writes its line ends as CR LF; a lone CR would be a progress line.
    const auto output = hosted::outputOf(process).replace("\r\n", "\n");
    // Asked for after the output has been read, since a process that is still running has no exit
    // code to give.
    return {static_cast<int>(process.getExitCode()), output};
}

// Tones and noise, the same for a given seed: material on which a misplaced sample shows.
juce::AudioBuffer<float> material(int channels, int length, int seed)
{
    // The generator is seeded here and drawn from channel by channel, so a given seed, channel
    // count and length give the same samples each time. Callers pass different seeds or lengths to
    // tell files apart.
    juce::Random random(seed);
    juce::AudioBuffer<float> audio(channels, length);
    // Each channel has its own pitch, 0.01 radians a sample for the first and 0.02 for the second,
    // so swapped channels show. The peak stays under 0.65: 0.5 from the sine and at most 0.15 from
    // the noise.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample(c, i,
                            0.5f * std::sin(0.01f * static_cast<float>((c + 1) * i)) +
                                0.3f * (random.nextFloat() - 0.5f));
    return audio;
}

// A 1 kHz sine at `dbfs` in every channel.
juce::AudioBuffer<float> tone(int channels, int length, double rate, double dbfs)
{
    juce::AudioBuffer<float> audio(channels, length);
    // Decibels to a linear peak: -23 dBFS gives about 0.071, 0 dBFS gives 1.
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample(c, i,
                            static_cast<float>(
                                amplitude * std::sin(2000.0 * juce::MathConstants<double>::pi * i / rate)));
    return audio;
}

// Writes a WAV file; 32 bits means float samples, 16 and 24 mean integers. It returns void because
// the ASSERT macros need that, so a failure here is recorded but doesn't stop the calling test.
// The writer takes over the released stream, and the file is complete once the writer is destroyed
// at the end of this function.
void writeAudio(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 32)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate,
                            static_cast<unsigned>(audio.getNumChannels()), bits, {}, 0));
    ASSERT_NE(writer, nullptr) << file.getFullPathName();
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()));
}

// Decodes a whole file to float. An unreadable file gives an empty buffer and leaves `rate` as it
// was, so callers set it to 0 beforehand and see the failure in the comparison that follows.
juce::AudioBuffer<float> readAudio(const juce::File& file, double* rate = nullptr)
{
    juce::AudioFormatManager formats;
    audio_codecs::registerReaders(formats);
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels),
                                   static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    if (rate != nullptr)
        *rate = reader->sampleRate;
    return audio;
}

// Measures a file from its bytes on disk, apart from the renderer's own figures, so that a report
// can be checked against what was really written. The result's `integrated` is empty for silence
// and must be tested before it is read.
Loudness measureFile(const juce::File& file)
{
    double rate = 0.0;
    const auto audio = readAudio(file, &rate);
    LoudnessMeter meter(audio.getNumChannels(), rate, 4096);
    meter.add(audio, 0, audio.getNumSamples());
    return meter.result();
}

// The report's header and its rows, of files in `folder`, as fields: CSV, or the table's columns
// (the tests' paths hold no spaces).
std::vector<juce::StringArray> reportRows(const juce::String& output, bool csv, const juce::File& folder)
{
    std::vector<juce::StringArray> rows;
    for (const auto& line : juce::StringArray::fromLines(output))
    {
        // The first line taken must start with "input", the header; after it, only lines starting
        // with the folder's path count as rows. Messages and blank lines between them are skipped.
        if (!line.startsWith(rows.empty() ? "input" : folder.getFullPathName()))
            continue;
        auto fields =
            csv ? juce::StringArray::fromTokens(line, ",", "\"") : juce::StringArray::fromTokens(line, false);
        // Columns of the table are padded with runs of spaces, which split into empty tokens. In
        // CSV an empty field would vanish as well and shift those after it, so this relies on
        // figures that don't exist being written as "n/a".
        fields.removeEmptyStrings();
        rows.push_back(fields);
    }
    return rows;
}

// What the renderer must write for `input`: the whole file through a fresh instance in one pass.
juce::AudioBuffer<float> renderInOnePass(const juce::File& product, const juce::StringArray& settings,
                                         const juce::File& input, int block)
{
    // The rate given here is only the one to load with; the file's own rate goes to
    // plugin_host::render below, once it is known.
    auto instance = loadOrFail(product, 48000.0, block);
    if (instance == nullptr)
        return {};
    for (const auto& setting : settings)
        EXPECT_TRUE(plugin_host::applySetting(*instance, setting).wasOk()) << setting;

    double rate = 0.0;
    auto audio = readAudio(input, &rate);
    // Only mono and stereo are told apart: a file with more than one channel is taken as stereo.
    // Input and output get the same layout, as the tests expect as many channels out as in.
    const auto layout =
        audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add(layout);
    buses.outputBuses.add(layout);
    EXPECT_TRUE(instance->setBusesLayout(buses));
    // Works in place: the buffer that held the input holds the processed audio afterwards.
    plugin_host::render(*instance, audio, rate, block);
    return audio;
}

// Compares sample for sample with no tolerance, and names the first difference so that a failure
// shows where the two part. A negative channel stands for buffers of different shape, where no
// single sample can be named, so both sizes are printed instead.
testing::AssertionResult sameBits(const juce::AudioBuffer<float>& actual,
                                  const juce::AudioBuffer<float>& expected)
{
    const auto difference = test_signals::firstDifference(actual, expected);
    if (difference.none())
        return testing::AssertionSuccess();
    if (difference.channel < 0)
        return testing::AssertionFailure()
               << actual.getNumChannels() << " x " << actual.getNumSamples() << " samples, expected "
               << expected.getNumChannels() << " x " << expected.getNumSamples();
    return testing::AssertionFailure() << "channel " << difference.channel << " sample " << difference.sample << ": "
                                       << actual.getSample(difference.channel, difference.sample) << ", expected "
                                       << expected.getSample(difference.channel, difference.sample);
}

// A WAV file's fmt chunk as "tag/size", with the extensible format's sub-format and speaker mask
// ("fffe/40 float mask 3"); empty when there is none.
juce::String wavFormatOf(const juce::File& file)
{
    const auto bytes = bytesOf(file);
    const auto* data = static_cast<const juce::uint8*>(bytes.getData());
    // Chunks start after the 12 bytes of the RIFF header, each with a 4-byte name and a 4-byte
    // little-endian size. The loop needs those 8 bytes to be there, and the fmt chunk must fit in
    // the file whole before it is read.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = juce::ByteOrder::littleEndianInt(data + at + 4);
        if (std::memcmp(data + at, "fmt ", 4) == 0 && at + 8 + size <= bytes.getSize())
        {
            const auto* fmt = data + at + 8;
            const auto tag = juce::ByteOrder::littleEndianShort(fmt);
            auto text = juce::String::toHexString((int)tag) + "/" + juce::String(size);
            // The extensible format keeps its speaker mask at byte 20 and its sub-format at byte
            // 24, which exist only in a chunk of 40 bytes or more. Sub-format 3 is float. A plain
            // 16-byte PCM chunk gives "1/16".
            if (tag == 0xfffe && size >= 40)
                text << (juce::ByteOrder::littleEndianShort(fmt + 24) == 3 ? " float" : " pcm") << " mask "
                     << (int)juce::ByteOrder::littleEndianInt(fmt + 20);
            return text;
        }
        // RIFF pads chunks to an even length without counting the pad in the size: a chunk of 17
        // bytes is followed by the next one 8 + 17 + 1 = 26 bytes on.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Each setting gets a --set of its own, after the other arguments.
juce::StringArray withSettings(juce::StringArray arguments, const juce::StringArray& settings)
{
    for (const auto& setting : settings)
        arguments.addArray({"--set", setting});
    return arguments;
}

// Each test gets a fresh fixture and so a folder of its own, which is what lets tests count its
// files to find leftovers. `scratch` must stay declared before `folder`, which is initialised from
// it.
struct RendererTest : testing::Test
{
    ScratchFolder scratch;
    const juce::File folder = scratch.folder;
};
} // namespace

TEST_F(RendererTest, DemoWritesABeforeAndAfterPair)
{
    const auto after = folder.getChildFile("demo-after.wav");
    const auto run = render({"--plugin", bundle.getFullPathName(), "--seconds", "1", "--set", "weight=0.7",
                             "--output", after.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto before = folder.getChildFile("demo-before.wav");
    // Compared whole, not searched, so that one extra line, such as a progress line or a warning,
    // fails the test. The demo's input goes to demo-before.wav next to the output.
    EXPECT_EQ(run.output, "Rendered 1 s through Orvask Telleran Body\n  before: " + before.getFullPathName() +
                              "\n  after:  " + after.getFullPathName() + "\n")
        << "captured output is the report alone";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& file : {before, after})
    {
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        ASSERT_NE(reader, nullptr) << file.getFullPathName();
        EXPECT_EQ(reader->numChannels, 2u);
        // One second at the demo's default rate of 48 kHz.
        EXPECT_EQ(reader->lengthInSamples, 48000);
    }
    EXPECT_NE(bytesOf(before).getSize(), 0u);
    EXPECT_NE(bytesOf(before), bytesOf(after)) << "Body at 0.7 changes the sound";

    // With nothing set, the demo shows the product at 0.7 rather than passing through at 0.
    const auto bare = folder.getChildFile("bare").getChildFile("demo-after.wav");
    // The folder "bare" doesn't exist yet: the renderer has to create it. The bytes must then
    // equal those of the first run, which set the same 0.7 by hand.
    const auto shown = render({"--plugin", bundle.getFullPathName(), "--seconds", "1", "--output", bare.getFullPathName()});
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_TRUE(shown.output.startsWith("The demo with weight=0.7, since no --set or --preset was given\n"))
        << shown.output;
    EXPECT_EQ(bytesOf(bare), bytesOf(after));
}

TEST_F(RendererTest, ProcessesAMonoFileNextToItWithoutTouchingIt)
{
    const auto input = folder.getChildFile("voice.wav");
    {
        juce::AudioBuffer<float> audio(1, 4800);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(0, i, 0.3f * std::sin(0.05f * static_cast<float>(i)));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(input.createOutputStream().release(), 44100.0, 1, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }
    // Taken before the first run, so that the comparison below covers the whole file, header
    // included, and not just its samples.
    const auto original = bytesOf(input);

    const auto run = render({"--plugin", bundle.getFullPathName(), "--input", input.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(bytesOf(input), original);
    // The input is 24-bit, the output 32-bit float: with no --format the renderer writes float.
    // Speaker mask 4 is the front centre alone.
    EXPECT_EQ(wavFormatOf(folder.getChildFile("voice - Orvask Telleran Body.wav")), "fffe/40 float mask 4")
        << "mono float, its one speaker in the centre";
    EXPECT_FALSE(run.output.contains("warning")) << run.output;

    // The demo's own options say that they do not apply to an input.
    const auto shaped = render({"--plugin", bundle.getFullPathName(), "--input", input.getFullPathName(), "--rate",
                                "96000", "--seconds", "2"});
    ASSERT_EQ(shaped.exitCode, 0) << shaped.output;
    EXPECT_TRUE(shaped.output.contains("--rate and --seconds shape the demo only")) << shaped.output;
    double rate = 0.0;
    // The second run wrote over the first one's output. At 96 kHz for 2 s it would hold 192000
    // samples; 4800 at 44.1 kHz shows that the input's own length and rate were kept.
    EXPECT_EQ(readAudio(folder.getChildFile("voice - Orvask Telleran Body.wav"), &rate).getNumSamples(), 4800);
    EXPECT_EQ(rate, 44100.0);
}

TEST_F(RendererTest, ListsTheProductsParametersAsSetTakesThem)
{
    const auto run = render({"--plugin", hosted::bundleOf(5).getFullPathName(), "--set", "limiter_release=250",
                             "--list-parameters"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto lines = hosted::tableLines(run.output);
    // The last two columns are the default and the current value. --set limiter_release=250 moves
    // only the second, hence "100 250", and shows that settings are applied before the list is
    // printed.
    for (const auto* expected : {
             "identifier name range unit default value",
             "in Input (dB) -24.000 to 24.000 dB 0.000 0.000",
             "weight Body 0.000 to 1.000 0.000 0.000",
             "body_enabled Body Enabled Off or On On On",
             "limiter_threshold Limiter Threshold -30.00 to 0.00 dB -2.00 -2.00",
             "limiter_release Limiter Release 1 to 1000 100 250",
         })
        EXPECT_TRUE(lines.contains(expected)) << expected << "\n" << run.output;
    EXPECT_EQ(lines.size(), 2 + 15 + 1) << "a title, a heading, a row per parameter: " << run.output;
}

#if !JUCE_WINDOWS // a user's folder is reached through HOME here
TEST_F(RendererTest, FindsAnInstalledProductByItsName)
{
    // A user's plug-in folder holding the full chain and the Tape product.
    const auto plugins = folder.getChildFile(".vst3");
    plugins.createDirectory();
    // Links rather than copies, so the search must follow them. Only these two products are in the
    // folder, which the "installed there" message at the end depends on.
    for (size_t index : {1u, 5u})
        hosted::bundleOf(index).createSymbolicLink(
            plugins.getChildFile(hosted::bundleOf(index).getFileName()), true);

    // The product's short name finds it; the next run gives the full name and the one after a
    // short name of two words.
    auto run = render({"--plugin", "Tape", "--list-parameters"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.startsWith("Orvask Telleran Tape parameters")) << run.output;
    EXPECT_TRUE(hosted::tableLines(run.output).contains("tape_enabled Tape Enabled Off or On On On")) << run.output;

    run = render({"--plugin", "Orvask Telleran Zephane Master", "--list-parameters"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The newline in front ties the identifier to the start of a row, so it can't match the end of
    // a longer one. The title comes first in the output, so the first parameter's row has a
    // newline before it too.
    for (const auto& p : hosted::products()[5].parameters)
        EXPECT_TRUE(hosted::tableLines(run.output).joinIntoString("\n").contains(juce::String("\n") + p.id + " " + p.name + " "))
            << p.id;

    const auto after = folder.getChildFile("master.wav");
    run = render({"--plugin", "Zephane Master", "--seconds", "1", "--set", "limiter_enabled=On", "--set",
                  "in=6", "--output", after.getFullPathName()},
                 folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(after.existsAsFile());

    // A name no product has, and a product that is not installed: every folder looked in, and what is
    // installed there.
    const auto looked = "looked in " + plugins.getFullPathName() + ", /usr/local/lib/vst3, /usr/lib/vst3; ";
    // The two differ in their message: "Nope" is no product's name, while "Sheen" is known and
    // merely not installed.
    const struct
    {
        const char* name;
        juce::String message;
    } missing[] = {
        {"Nope", "no product named 'Nope': " + looked},
        {"Sheen", "Orvask Telleran Sheen is not installed: " + looked},
    };
    for (const auto& m : missing)
    {
        run = render({"--plugin", m.name, "--list-parameters"}, folder);
        EXPECT_EQ(run.exitCode, cli::exitFailure);
        EXPECT_TRUE(run.output.contains(m.message + "installed there: Tape, Zephane Master.")) << run.output;
    }
}
#endif

TEST_F(RendererTest, BadRequestsFailClearlyWithoutWritingAnything)
{
    // This file and in.wav are the two that the count at the end allows for. A further file added
    // here must raise that count.
    const auto garbage = folder.getChildFile("garbage.wav");
    garbage.replaceWithText("not audio at all");
    const auto wav = folder.getChildFile("in.wav");
    {
        // The inner scope destroys the writer, which completes the file before the renderer is
        // given it.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(wav.createOutputStream().release(), 48000.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> silence(2, 100);
        silence.clear();
        writer->writeFromAudioSampleBuffer(silence, 0, 100);
    }

    struct Case
    {
        const char* why;
        juce::StringArray arguments;
        const char* message;
        int exitCode; // a command line the renderer refuses, or a request that fails
    };
    const auto b = bundle.getFullPathName();
    // exitUsage is for a command line that is wrong in itself, exitFailure for one that is well
    // formed but fails on what it finds, such as a missing bundle or a value out of range. Several
    // usage cases name no plug-in at all: the message about the option must come out all the same.
    const Case cases[] = {
        {"missing bundle",
         {"--plugin", folder.getChildFile("none.vst3").getFullPathName()},
         "no plug-in bundle",
         cli::exitFailure},
        {"unknown parameter", {"--plugin", b, "--set", "loudness=1"}, "unknown parameter 'loudness'", cli::exitFailure},
        {"value that is not a number", {"--plugin", b, "--set", "weight=lots"}, "not a value", cli::exitFailure},
        {"value above the range",
         {"--plugin", b, "--set", "weight=5"},
         "'5' is outside the range of parameter 'weight', 0",
         cli::exitFailure},
        {"value below the range", {"--plugin", b, "--set", "weight=-1"}, "'-1' is outside the range", cli::exitFailure},
        {"missing input file",
         {"--plugin", b, "--input", folder.getChildFile("none.wav").getFullPathName()},
         "no audio file",
         cli::exitFailure},
        {"unreadable input file",
         {"--plugin", b, "--input", garbage.getFullPathName()},
         "unreadable or unsupported",
         cli::exitFailure},
        {"output over the input",
         {"--plugin", b, "--input", wav.getFullPathName(), "--output", wav.getFullPathName()},
         "overwrite the input",
         cli::exitUsage},
        {"one output for several inputs",
         {"--plugin", b, "--input", wav.getFullPathName(), garbage.getFullPathName(), "--output",
          folder.getChildFile("out.wav").getFullPathName()},
         "with several inputs, each output is written next to its input",
         cli::exitUsage},
        {"unknown option", {"--loud"}, "unknown option", cli::exitUsage},
        {"a folder as the output", {"--output", folder.getFullPathName()}, "is a folder: name the file to write",
         cli::exitUsage},
        {"unknown format", {"--format", "mp3"}, "the formats are wav32f, wav24, wav16, flac24, flac16", cli::exitUsage},
        {"an output named for another format",
         {"--format", "wav16", "--output", folder.getChildFile("out.flac").getFullPathName()},
         "--output out.flac: --format wav16 writes .wav files",
         cli::exitUsage},
        {"an output in a format the renderer does not write",
         {"--output", folder.getChildFile("out.mp3").getFullPathName()},
         "--output out.mp3: the renderer writes WAV or FLAC files, not MP3",
         cli::exitUsage},
        {"a target above full scale", {"--target-loudness", "3"}, "from -70 to 0 LUFS", cli::exitUsage},
        {"a ceiling that is not a number", {"--true-peak-ceiling", "high"}, "from -30 to 0 dBTP", cli::exitUsage},
        {"two gains", {"--match-loudness", "--target-loudness", "-14"}, "choose one", cli::exitUsage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const auto run = render(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
    }
    // Counted once after all cases, so a file left behind by one of them shows here, though not
    // which case left it.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "nothing new was written";
}

TEST_F(RendererTest, StreamedFilesMatchTheOnePassRenderBitForBit)
{
    // Blocks that do not divide the file, a file of whole blocks, blocks longer than the file and
    // files shorter than the products' latency, at the input's own rate and sample format.
    struct Case
    {
        size_t product;
        const char* settings;
        int channels, length;
        double rate;
        int bits, block;
    };
    // 20000 samples are 39 blocks of 512 and 32 over; 16384 are exactly 32 blocks; 5000 in blocks
    // of 37 leave 5. A length of 3 in a block of 512 ends inside the first block, and a block of 1
    // takes the streaming to its smallest step. The settings are split at spaces into one --set
    // each.
    const Case cases[] = {
        {0, "weight=0.7", 2, 20000, 48000.0, 32, 512},
        {0, "weight=0.7", 2, 20000, 48000.0, 32, 64},
        {0, "weight=0.7", 2, 16384, 48000.0, 32, 512},
        {5, "limiter_enabled=On in=6 air=0.4", 2, 30001, 44100.0, 24, 1000},
        {1, "heat=0.8", 1, 5000, 96000.0, 16, 37},
        {0, "weight=0.7", 2, 3, 48000.0, 32, 512},
        {5, "in=6", 1, 3, 48000.0, 32, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(hosted::products()[c.product].name) + ", " + juce::String(c.length) +
                     " samples in blocks of " + juce::String(c.block));
        const auto input = folder.getChildFile("in.wav");
        const auto output = folder.getChildFile("out.wav");
        // JUCE's file output stream appends to a file that exists, so the previous case's input
        // must go before a new one is written under the same name.
        input.deleteFile();
        writeAudio(input, material(c.channels, c.length, c.length), c.rate, c.bits);
        const auto settings = juce::StringArray::fromTokens(c.settings, false);
        const auto product = hosted::bundleOf(c.product);

        const auto run =
            render(withSettings({"--plugin", product.getFullPathName(), "--block", juce::String(c.block),
                                 "--input", input.getFullPathName(), "--output", output.getFullPathName()},
                                settings));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        double rate = 0.0;
        // The expected audio is made from the input as written to disk, not from the buffer in
        // memory, so rounding to 16 or 24 bits affects both sides alike.
        EXPECT_TRUE(sameBits(readAudio(output, &rate), renderInOnePass(product, settings, input, c.block)));
        EXPECT_EQ(rate, c.rate);
    }
}

TEST_F(RendererTest, SeveralInputsRenderNextToEachAsTheyWouldAlone)
{
    // More files than most machines have cores, mono and stereo, at two rates, in two folders.
    const auto sub = folder.getChildFile("sub");
    sub.createDirectory();
    // The lengths differ, and each also seeds its file's material, so an output made from
    // another's input can't match.
    const struct
    {
        juce::File input;
        int channels, length;
        double rate;
    } files[] = {{folder.getChildFile("a.wav"), 2, 20000, 48000.0},
                 {folder.getChildFile("b.wav"), 1, 7001, 44100.0},
                 {sub.getChildFile("c.wav"), 2, 3, 48000.0},
                 {sub.getChildFile("d.wav"), 2, 12000, 44100.0},
                 {folder.getChildFile("e.wav"), 1, 9000, 48000.0}};
    for (const auto& f : files)
        writeAudio(f.input, material(f.channels, f.length, f.length), f.rate);

    // --input takes several files and may be repeated: the first one here has three, the others
    // one each.
    const auto run = render({"--plugin", bundle.getFullPathName(), "--set", "weight=0.7", "--block", "300",
                             "--input", files[0].input.getFullPathName(), files[1].input.getFullPathName(),
                             files[2].input.getFullPathName(), "--input", files[3].input.getFullPathName(),
                             "--input", files[4].input.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.output.containsChar('\r')) << "no progress line when the output is captured";
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.input.getFileName());
        const auto output =
            f.input.getSiblingFile(f.input.getFileNameWithoutExtension() + " - Orvask Telleran Body.wav");
        EXPECT_TRUE(run.output.contains("after:  " + output.getFullPathName())) << run.output;
        // Each output must be what a fresh instance gives for that file alone, so state carried
        // from one input to the next, or shared between renders running at once, shows as a
        // difference.
        EXPECT_TRUE(sameBits(readAudio(output), renderInOnePass(bundle, {"weight=0.7"}, f.input, 300)));
    }
}

TEST_F(RendererTest, AFailedInputAmongSeveralLeavesTheOthersRendered)
{
    const auto good = folder.getChildFile("good.wav");
    const auto x = folder.getChildFile("x.wav");
    // This is the name that the output of x.wav would get. So x.wav must be refused, since writing
    // it would destroy another input, while this file itself can still be rendered to a name with
    // the product added twice.
    const auto xOutput = folder.getChildFile("x - Orvask Telleran Body.wav"); // also an input here
    const auto garbage = folder.getChildFile("garbage.wav");
    writeAudio(good, material(2, 5000, 1), 48000.0);
    writeAudio(x, material(1, 4000, 2), 48000.0);
    writeAudio(xOutput, material(1, 3000, 3), 48000.0);
    garbage.replaceWithText("not audio at all");
    // Both are kept as bytes: x.wav must survive its refusal, and the second file must not have
    // been written over.
    const auto xBytes = bytesOf(x), xOutputBytes = bytesOf(xOutput);

    const auto missing = folder.getChildFile("missing.wav");
    // good.wav is listed twice on purpose. Both would go to the same output, so the repeat must be
    // refused while the first is still rendered. The exit code reports a failure although two
    // files succeed.
    const auto run = render({"--plugin", bundle.getFullPathName(), "--input", good.getFullPathName(),
                             missing.getFullPathName(), garbage.getFullPathName(), x.getFullPathName(),
                             xOutput.getFullPathName(), good.getFullPathName()});
    EXPECT_EQ(run.exitCode, cli::exitFailure) << run.output;
    for (const auto& message : {"no audio file at " + missing.getFullPathName(),
                                "unreadable or unsupported audio file: " + garbage.getFullPathName(),
                                "the output would overwrite the input: " + xOutput.getFullPathName(),
                                "two inputs would be written to " +
                                    folder.getChildFile("good - Orvask Telleran Body.wav").getFullPathName()})
        EXPECT_TRUE(run.output.contains(message)) << message << "\n" << run.output;

    EXPECT_EQ(bytesOf(x), xBytes);
    EXPECT_EQ(bytesOf(xOutput), xOutputBytes);
    EXPECT_TRUE(sameBits(readAudio(folder.getChildFile("good - Orvask Telleran Body.wav")),
                         renderInOnePass(bundle, {}, good, 512)));
    EXPECT_TRUE(folder.getChildFile("x - Orvask Telleran Body - Orvask Telleran Body.wav").existsAsFile());
    // Four files written by the test, of which garbage.wav is one, and the outputs of good.wav and
    // of the file named like an output make six. missing.wav was never created.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 6)
        << "two outputs and nothing half-written";
}

TEST_F(RendererTest, ReportsLoudnessAsCsvARowPerFileInTheInputsOrder)
{
    // Rendering at once: the calibration tone, a mono tone and silence.
    const auto calibration = folder.getChildFile("calibration.wav");
    const auto mono = folder.getChildFile("mono.wav");
    const auto silent = folder.getChildFile("silent.wav");
    // A stereo 1 kHz sine with peaks at -23 dBFS measures -23 LUFS, the usual calibration signal
    // for such meters, so its loudness and its sample peak are both expected at -23.
    writeAudio(calibration, tone(2, 20 * 48000, 48000.0, -23.0), 48000.0);
    writeAudio(mono, tone(1, 5 * 48000, 48000.0, 0.0), 48000.0, 24);
    juce::AudioBuffer<float> silence(2, 3 * 44100);
    silence.clear();
    writeAudio(silent, silence, 44100.0);

    const auto run =
        render({"--plugin", bundle.getFullPathName(), "--set", "weight=0.7", "--report=csv", "--input",
                calibration.getFullPathName(), mono.getFullPathName(), silent.getFullPathName()},
               {}, juce::ChildProcess::wantStdOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto rows = reportRows(run.output, true, folder);
    ASSERT_EQ(rows.size(), 4u) << "stdout holds the CSV alone:\n" << run.output;
    ASSERT_TRUE(run.output.startsWith("input,output,in_lufs,")) << run.output;
    const auto& header = rows[0];
    // Looks a figure up by the header's name for it, so columns may move without breaking the
    // test. A name that isn't in the header gives an empty string, which would read as 0 in a
    // numeric check.
    const auto field = [&](size_t row, const char* column) { return rows[row][header.indexOf(column)]; };

    EXPECT_NEAR(field(1, "in_lufs").getDoubleValue(), -23.0, 0.1);
    EXPECT_NEAR(field(1, "in_sample_peak_dbfs").getDoubleValue(), -23.0, 0.01);
    // A full-scale sine in two channels would read about 0 LUFS. One channel carries half that
    // power, and 10 * log10(0.5) is -3.01.
    EXPECT_NEAR(field(2, "in_lufs").getDoubleValue(), -3.01, 0.05) << "one channel, weighted 1";
    // Silence has no finite level in decibels, so the report has a word in place of a number, and
    // a difference between two such levels is "n/a".
    for (const char* column : {"in_lufs", "in_sample_peak_dbfs", "in_true_peak_dbtp", "out_lufs"})
        EXPECT_EQ(field(3, column), "silence") << column;
    EXPECT_EQ(field(3, "difference_lu"), "n/a");

    const juce::File inputs[] = {calibration, mono, silent};
    for (size_t row = 1; row <= 3; ++row)
    {
        const auto& input = inputs[row - 1];
        SCOPED_TRACE(input.getFileName());
        const auto output =
            input.getSiblingFile(input.getFileNameWithoutExtension() + " - Orvask Telleran Body.wav");
        EXPECT_EQ(field(row, "input"), input.getFullPathName());
        EXPECT_EQ(field(row, "output"), output.getFullPathName());
        // No --match-loudness was given, so there is no gain to report.
        EXPECT_EQ(field(row, "match_gain_db"), "n/a");
        // The output's figures are those of the file written.
        const auto written = measureFile(output);
        // The silent file has no loudness to compare; its fields were checked above.
        if (!written.integrated)
            continue;
        EXPECT_NEAR(field(row, "out_lufs").getDoubleValue(), *written.integrated, 0.01);
        EXPECT_NEAR(field(row, "out_true_peak_dbtp").getDoubleValue(), *written.truePeak, 0.01);
        // The tolerance is wider than for the single figures because each of the reported values
        // is rounded on its own before the subtraction.
        EXPECT_NEAR(field(row, "difference_lu").getDoubleValue(),
                    *written.integrated - field(row, "in_lufs").getDoubleValue(), 0.02);
        EXPECT_GT(std::abs(field(row, "difference_lu").getDoubleValue()), 0.1)
            << "Body at 0.7 changes the tone's loudness, so crossed columns would show";
    }
}

TEST_F(RendererTest, MatchedOutputsHaveTheirInputsLoudness)
{
    // Three files at once through the full chain driven 6 dB harder, at three levels.
    const struct
    {
        juce::File input;
        int channels;
        double rate;
        float gain;
    } files[] = {{folder.getChildFile("a.wav"), 2, 48000.0, 1.0f},
                 {folder.getChildFile("b.wav"), 1, 48000.0, 0.1f},
                 {folder.getChildFile("c.wav"), 2, 44100.0, 0.3f}};
    for (const auto& f : files)
    {
        // The seed is the channel count, so a.wav and c.wav share their material and differ in
        // level and rate, while b.wav is mono and 20 dB below full gain.
        auto audio = material(f.channels, 3 * 48000, f.channels);
        audio.applyGain(f.gain);
        writeAudio(f.input, audio, f.rate);
    }

    const auto run = render({"--plugin", hosted::bundleOf(5).getFullPathName(), "--set", "in=6", "--report",
                             "--match-loudness", "--input", files[0].input.getFullPathName(),
                             files[1].input.getFullPathName(), files[2].input.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto rows = reportRows(run.output, false, folder);
    ASSERT_EQ(rows.size(), 4u) << run.output;
    // Split at spaces, the heading's last word is the unit of the gain column. This confirms that
    // the last field of each row is the gain, which the loop below reads by position.
    ASSERT_EQ(rows[0][rows[0].size() - 1], "dB") << "the gain column: " << run.output;

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& input = files[i].input;
        SCOPED_TRACE(input.getFileName());
        const auto& row = rows[i + 1];
        EXPECT_EQ(row[0], input.getFullPathName()) << "in the inputs' order";
        // The input driven 6 dB harder comes out louder, so matching must turn it down. The bound
        // is looser than -6 because the chain doesn't have to pass the whole 6 dB on.
        EXPECT_LT(row[row.size() - 1].getDoubleValue(), -3.0) << "the render was louder";

        // Both files are measured again from disk, so a gain that was reported but not applied to
        // the written samples fails here.
        const auto before = measureFile(input);
        const auto after = measureFile(input.getSiblingFile(input.getFileNameWithoutExtension() +
                                                            " - Orvask Telleran Zephane Master.wav"));
        ASSERT_TRUE(before.integrated && after.integrated);
        EXPECT_NEAR(*after.integrated, *before.integrated, 0.1);
    }
    // Three inputs and three outputs. Matching takes a second pass, so an intermediate file would
    // be counted here if it stayed behind.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 6) << "no temporary file is left";
}

// Matching silence has no finite gain as its answer. The run must still succeed, warn, leave the
// gain as "n/a" and write a file of the full length.
TEST_F(RendererTest, SilenceIsReportedAsSuchAndLeftUnmatched)
{
    const auto input = folder.getChildFile("silent.wav");
    juce::AudioBuffer<float> silence(2, 2 * 48000);
    silence.clear();
    writeAudio(input, silence, 48000.0);
    const auto output = folder.getChildFile("out.wav");

    const auto run = render({"--plugin", hosted::bundleOf(5).getFullPathName(), "--set", "in=6", "--report",
                             "--match-loudness", "--input", input.getFullPathName(), "--output",
                             output.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("warning: " + output.getFullPathName() +
                                    ": loudness not matched: the input is silence"))
        << run.output;
    const auto rows = reportRows(run.output, false, folder);
    ASSERT_EQ(rows.size(), 2u) << run.output;
    // Compared as a whole row, so that each figure is pinned at once, including those that stay
    // numbers ("0.00") next to the words. The fields hold no spaces, which makes joining them with
    // one space exact.
    EXPECT_EQ(rows[1].joinIntoString(" "),
              input.getFullPathName() + " silence 0.00 silence silence silence 0.00 silence silence n/a n/a");

    const auto written = readAudio(output);
    ASSERT_EQ(written.getNumSamples(), silence.getNumSamples());
    for (int c = 0; c < written.getNumChannels(); ++c)
        for (int i = 0; i < written.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(written.getSample(c, i))) << "channel " << c << " sample " << i;
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file is left";
}

TEST_F(RendererTest, TheDemoIsReportedAndMatchedToo)
{
    const auto after = folder.getChildFile("demo-after.wav");
    const auto before = folder.getChildFile("demo-before.wav");
    const auto run = render({"--plugin", hosted::bundleOf(5).getFullPathName(), "--set", "in=6", "--seconds",
                             "2", "--report=csv", "--match-loudness", "--output", after.getFullPathName()},
                            {}, juce::ChildProcess::wantStdOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto rows = reportRows(run.output, true, folder);
    ASSERT_EQ(rows.size(), 2u) << run.output;
    EXPECT_EQ(rows[1][0], before.getFullPathName());
    EXPECT_EQ(rows[1][1], after.getFullPathName());
    // The demo is driven 6 dB harder, so the gain that brings it back is close to -6; half a
    // decibel is left for what the chain itself changes.
    EXPECT_NEAR(rows[1][rows[0].indexOf("match_gain_db")].getDoubleValue(), -6.0, 0.5);
    // The match is against demo-before.wav, the demo's unprocessed file, which takes the input's
    // place in the report as well.
    EXPECT_NEAR(*measureFile(after).integrated, *measureFile(before).integrated, 0.1);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file is left";
}

TEST_F(RendererTest, PresetsByNameOrFileWithSettingsOnTop)
{
    const auto b = bundle.getFullPathName();
    const auto presets = juce::File(factoryPresetsFolder).getChildFile("Orvask Telleran Body");

    const auto listed = render({"--plugin", b, "--list-presets"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    for (const auto* name : {"Subtle Weight", "Full Low End", "Heavy Bottom"})
        EXPECT_TRUE(listed.output.contains(name)) << listed.output;

    // The last number in each row is the current value. A preset's name is found whatever its
    // case, and a --set wins over the preset: Heavy Bottom alone gives 0.850, with weight=0.2 it
    // gives 0.200. The last case changes a parameter other than weight in the same way.
    const struct
    {
        const char* preset;
        const char* setting;
        const char* expected; // the row of --list-parameters
    } cases[] = {
        {"Heavy Bottom", nullptr, "weight Body 0.000 to 1.000 0.000 0.850"},
        {"heavy bottom", nullptr, "weight Body 0.000 to 1.000 0.000 0.850"},
        {"Heavy Bottom", "weight=0.2", "weight Body 0.000 to 1.000 0.000 0.200"},
        {"Full Low End.vstpreset", nullptr, "weight Body 0.000 to 1.000 0.000 0.500"},
        {"Full Low End.vstpreset", "body_enabled=Off", "body_enabled Body Enabled Off or On On Off"},
    };
    for (const auto& c : cases)
    {
        // Names ending in .vstpreset stand for files in the factory folder and are passed as full
        // paths; the rest are passed as preset names.
        const juce::String preset = juce::String(c.preset).endsWith(".vstpreset")
                                        ? presets.getChildFile(c.preset).getFullPathName()
                                        : juce::String(c.preset);
        // --set comes after --preset and --list-parameters on the command line, and its value must
        // still be in the list that is printed.
        juce::StringArray arguments{"--plugin", b, "--preset", preset, "--list-parameters"};
        if (c.setting != nullptr)
            arguments.addArray({"--set", c.setting});
        const auto run = render(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(hosted::tableLines(run.output).contains(c.expected)) << c.preset << ": " << run.output;
    }

    // Every instance of a parallel render starts from the preset: the same bits as its values set by hand.
    const auto a = folder.getChildFile("a.wav"), c = folder.getChildFile("c.wav");
    writeAudio(a, material(2, 24000, 1), 48000.0);
    writeAudio(c, material(2, 24000, 2), 48000.0);
    ASSERT_EQ(render({"--plugin", b, "--preset", presets.getChildFile("Full Low End.vstpreset").getFullPathName(),
                      "--input", a.getFullPathName(), c.getFullPathName()})
                  .exitCode,
              0);
    for (const auto& input : {a, c})
    {
        const auto withPreset = folder.getChildFile(input.getFileNameWithoutExtension() + " - Orvask Telleran Body.wav");
        const auto byHand = folder.getChildFile(input.getFileNameWithoutExtension() + " by hand.wav");
        // The same value as the preset holds, 0.500 in the table above. The inputs are rendered
        // one at a time here and together above, so an instance that missed the preset would
        // differ.
        ASSERT_EQ(render({"--plugin", b, "--set", "weight=0.5", "--input", input.getFullPathName(), "--output",
                          byHand.getFullPathName()})
                      .exitCode,
                  0);
        EXPECT_TRUE(sameBits(readAudio(withPreset), readAudio(byHand))) << input.getFileName();
    }
}

TEST_F(RendererTest, RefusesABadPresetWithTheReason)
{
    const auto b = bundle.getFullPathName();
    const juce::File presets(factoryPresetsFolder);
    // A genuine preset, from which the damaged ones below are made, so that each differs from a
    // good file in one way.
    const auto good = bytesOf(presets.getChildFile("Orvask Telleran Body").getChildFile("Full Low End.vstpreset"));
    auto fileWith = [&](const char* name, const juce::MemoryBlock& bytes) {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file.getFullPathName();
    };
    // Flips some bits of one byte in a copy, leaving the length and all else alone. `at` must lie
    // within the file.
    auto damagedAt = [&](size_t at) {
        auto copy = good;
        static_cast<char*>(copy.getData())[at] ^= 0x5a;
        return copy;
    };

    const struct
    {
        const char* why;
        juce::String preset;
        const char* message;
    } cases[] = {
        {"unknown name", "Loudest", "no preset \"Loudest\" for Orvask Telleran Body"},
        {"missing file", folder.getChildFile("none.vstpreset").getFullPathName(), "cannot be read"},
        {"not a preset", fileWith("tone.vstpreset", juce::MemoryBlock("RIFF....WAVEfmt ", 16)), "not a VST3 preset file"},
        {"cut short", fileWith("cut.vstpreset", juce::MemoryBlock(good.getData(), good.getSize() / 2)), "cut short"},
        {"state damaged", fileWith("damaged.vstpreset", damagedAt(49)), "its state is damaged"},
        {"another product's",
         presets.getChildFile("Orvask Telleran Tape").getChildFile("Warm Tape.vstpreset").getFullPathName(),
         "belongs to another plug-in, not to Orvask Telleran Body"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const auto run = render({"--plugin", b, "--preset", c.preset, "--output",
                                 folder.getChildFile("out.wav").getFullPathName()});
        EXPECT_EQ(run.exitCode, cli::exitFailure);
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
        // A refused preset must stop the render before the output is created, rather than let it
        // go on with the default values.
        EXPECT_FALSE(folder.getChildFile("out.wav").exists());
    }
}

namespace
{
// A file in one of the renderer's own output formats, without dither: a FLAC input for the tests.
void writeAs(const juce::File& file, const char* format, const juce::AudioBuffer<float>& audio, double rate)
{
    // `format` must be a name that findOutputFormat knows, as its result is used unchecked.
    auto output = OutputFile::open(file, *findOutputFormat(format), rate, audio.getNumChannels(), std::nullopt);
    ASSERT_NE(output, nullptr);
    // `audio` is const and the tests go on comparing with it, so write() gets a copy to work on.
    auto copy = audio;
    ASSERT_TRUE(output->write(copy, 0, copy.getNumSamples()));
    ASSERT_TRUE(output->close());
}

// Opens a file without decoding it, for tests that ask about its container, depth or length. It is
// null when no registered format can read the file. The reader owns its stream, so it may outlive
// the format manager made here.
std::unique_ptr<juce::AudioFormatReader> readerOf(const juce::File& file)
{
    juce::AudioFormatManager formats;
    audio_codecs::registerReaders(formats);
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

// Walks the channels and samples of `a`, so `b` must be at least as large; callers check the size
// first.
float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return largest;
}

// Copies `length` bytes starting at `from`; the range must lie within `bytes`. Starting from 0 it
// gives a file cut short.
juce::MemoryBlock withBytes(const juce::MemoryBlock& bytes, size_t from, size_t length)
{
    return juce::MemoryBlock(static_cast<const char*>(bytes.getData()) + from, length);
}

// Returns where the samples start: the first "data" in the file, plus 8 for the chunk's name and
// size. The size field is thus the 4 bytes before the result. A result of 0 means there is no such
// chunk.
size_t wavDataStart(const juce::MemoryBlock& wav)
{
    for (size_t i = 0; i + 8 < wav.getSize(); ++i)
        if (std::memcmp(static_cast<const char*>(wav.getData()) + i, "data", 4) == 0)
            return i + 8;
    return 0;
}
} // namespace

TEST_F(RendererTest, EveryOutputFormatIsWrittenAsAskedAndReadsBack)
{
    const auto input = folder.getChildFile("in.wav");
    auto audio = material(2, 22050, 4);
    audio.applyGain(0.5f); // Body at 0.7 stays under full scale, where an integer format can follow it
    writeAudio(input, audio, 44100.0);
    // Each format is rendered from the same input and settings, so the container, the depth and
    // the dither are all that may differ between outputs. A warning fails the test too.
    const auto renderTo = [&](const juce::File& output, const juce::StringArray& options)
    {
        juce::StringArray arguments{"--plugin", bundle.getFullPathName(), "--input", input.getFullPathName(),
                                    "--output", output.getFullPathName(), "--set", "weight=0.7"};
        arguments.addArray(options);
        const auto run = render(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_FALSE(run.output.contains("warning")) << run.output;
    };
    // The float render, with no rounding to a format's depth, is what the integer outputs are
    // measured against.
    renderTo(folder.getChildFile("exact.wav"), {});
    const auto exact = readAudio(folder.getChildFile("exact.wav"));

    // Rounding alone may move a sample by half a step; dither adds up to one step more, hence 1.5.
    // Float is allowed no difference at all. Dither is on unless --no-dither is given.
    const struct
    {
        const char* format;
        bool dither;
        const char* container;
        int bits;
        double withinSteps; // of the format's depth, from the float render
    } cases[] = {
        {"wav32f", false, "WAV file", 32, 0.0},  {"wav24", false, "WAV file", 24, 0.5},
        {"wav16", false, "WAV file", 16, 0.5},   {"flac24", false, "FLAC file", 24, 0.5},
        {"flac16", false, "FLAC file", 16, 0.5}, {"wav16", true, "WAV file", 16, 1.5},
        {"flac24", true, "FLAC file", 24, 1.5},
    };
    for (const auto& c : cases)
    {
        const auto format = findOutputFormat(c.format);
        const auto output = folder.getChildFile(juce::String(c.format) + (c.dither ? "-dithered" : "") +
                                                format->extension);
        SCOPED_TRACE(output.getFileName());
        renderTo(output, c.dither ? juce::StringArray{"--format", c.format}
                                  : juce::StringArray{"--format", c.format, "--no-dither"});
        const auto reader = readerOf(output);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->getFormatName(), c.container);
        EXPECT_EQ(reader->bitsPerSample, static_cast<unsigned>(c.bits));
        EXPECT_EQ(reader->sampleRate, 44100.0);
        EXPECT_EQ(reader->lengthInSamples, 22050);
        if (juce::String(c.container) == "WAV file")
            EXPECT_EQ(wavFormatOf(output), c.bits == 32 ? "fffe/40 float mask 3" : "1/16")
                << "float in the extensible format, which strict readers want; PCM in the plain one";
        const auto written = readAudio(output);
        ASSERT_EQ(written.getNumChannels(), 2);
        // One step at full scale 1.0 is 2^(1 - bits): at 16 bits 1/32768, so half a step is about
        // 0.000015. The factor just above 1 leaves room for rounding in the comparison itself.
        EXPECT_LE(largestDifference(written, exact), c.withinSteps * std::ldexp(1.0, 1 - c.bits) * 1.0001);
        if (c.dither)
        {
            // A folder of its own, so the first output stays for the comparison. Dither drawn from
            // a seed that changes between runs would make the bytes differ.
            const auto again = folder.getChildFile("again").getChildFile(output.getFileName());
            renderTo(again, {"--format", c.format});
            EXPECT_EQ(bytesOf(again), bytesOf(output)) << "the same render repeats bit for bit";
        }
    }

    // No --format here: .flac alone selects FLAC, at 24 bits.
    renderTo(folder.getChildFile("named.flac"), {});
    const auto named = readerOf(folder.getChildFile("named.flac"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getFormatName(), "FLAC file") << "an output's extension picks its format";
    EXPECT_EQ(named->bitsPerSample, 24u);
}

TEST_F(RendererTest, ReadsFlacOggAndMp3AsTheyStream)
{
    const auto flac = folder.getChildFile("song.flac");
    writeAs(flac, "flac24", material(2, 30000, 5), 96000.0);
    const auto ogg = folder.getChildFile("voice.ogg"), mp3 = folder.getChildFile("music.mp3");
    const juce::File fixtures{TELLERAN_RENDER_FIXTURES};
    // The Ogg and MP3 inputs are ready-made fixtures, copied so that the outputs, written next to
    // the inputs, land in the scratch folder.
    ASSERT_TRUE(fixtures.getChildFile("tone-48k-mono.ogg").copyFileTo(ogg));
    ASSERT_TRUE(fixtures.getChildFile("tone-44k-stereo.mp3").copyFileTo(mp3));

    const auto run = render({"--plugin", bundle.getFullPathName(), "--set", "weight=0.7", "--input",
                             flac.getFullPathName(), ogg.getFullPathName(), mp3.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.output.contains("warning")) << run.output;
    for (const auto& input : {flac, ogg, mp3})
    {
        SCOPED_TRACE(input.getFileName());
        const auto in = readerOf(input);
        ASSERT_NE(in, nullptr);
        double rate = 0.0;
        const auto output = readAudio(
            input.getSiblingFile(input.getFileNameWithoutExtension() + " - Orvask Telleran Body.wav"), &rate);
        EXPECT_EQ(rate, in->sampleRate);
        EXPECT_EQ(output.getNumChannels(), static_cast<int>(in->numChannels));
        // Compressed formats may carry padding at either end; the output must be as long as the
        // reader says the input is, neither longer nor shorter.
        EXPECT_EQ(output.getNumSamples(), in->lengthInSamples);
        EXPECT_TRUE(sameBits(output, renderInOnePass(bundle, {"weight=0.7"}, input, 512)))
            << "read a block at a time, as decoded whole";
    }
}

TEST_F(RendererTest, ADamagedInputIsRenderedAsFarAsItGoesOrRefused)
{
    // Each made from a clean file as files get damaged: a header that promises more than the file
    // holds, a copy cut short, junk inside.
    const auto clean = material(2, 2 * 48000, 6);
    const auto cleanWav = folder.getChildFile("clean.wav");
    writeAudio(cleanWav, clean, 48000.0); // 32-bit float: 8 bytes a frame
    const auto wav = bytesOf(cleanWav);
    // Found by searching rather than assumed, since the header's length depends on the WAV format
    // written. The cuts below are counted from here.
    const auto data = wavDataStart(wav);
    ASSERT_GT(data, 0u);
    const auto cleanFlac = folder.getChildFile("clean.flac");
    writeAs(cleanFlac, "flac16", clean, 48000.0);
    const auto flac = bytesOf(cleanFlac);
    const auto mp3 = bytesOf(juce::File(TELLERAN_RENDER_FIXTURES).getChildFile("tone-44k-stereo.mp3"));
    juce::MemoryBlock junk(3000);
    // A fixed seed, so the junk is the same on each run and a failure can be repeated.
    juce::Random(9).fillBitsRandomly(junk.getData(), junk.getSize());

    auto hugeHeader = withBytes(wav, 0, 384 * 1024);
    // 0x7ff00000 is 2146435072 bytes; at 8 bytes a frame and 48000 frames a second that is the
    // 5589.67 s in the expected message.
    const juce::uint32 twoGigabytes = 0x7ff00000;
    // Overwrites the data chunk's size, the 4 bytes just before its samples, and leaves the rest
    // of the header alone.
    hugeHeader.copyFrom(&twoGigabytes, static_cast<int>(data) - 4, 4);
    // The first half, then 3000 bytes of junk, then the second half: the MP3 data on both sides is
    // complete, so a decoder has to find its way back in after the junk.
    auto junkInside = withBytes(mp3, 0, mp3.getSize() / 2);
    junkInside.append(junk.getData(), junk.getSize());
    junkInside.append(static_cast<const char*>(mp3.getData()) + mp3.getSize() / 2, mp3.getSize() - mp3.getSize() / 2);
    juce::MemoryBlock onlyJunk;
    for (int i = 0; i < 4; ++i)
        onlyJunk.append(junk.getData(), junk.getSize());

    // Whole stereo float frames in the first `bytes` of the WAV file, after its header. For 384 KB
    // that is a little over 49000, or 1.02 s.
    const auto heldFrames = [&](size_t bytes) { return static_cast<int>((bytes - data) / 8); };
    // Where uncompressed audio is cut, the frame count is exact: 24960 frames are 0.52 s.
    // Compressed frames vary in size, so a third of the FLAC file gives a range around a third of
    // 96000 frames. A file holding less than one frame is refused, not rendered as empty.
    const struct
    {
        const char* why;
        const char* name;
        juce::MemoryBlock bytes;
        int exitCode;
        const char* message;
        int fewestFrames, mostFrames; // written; none for a refused file
    } cases[] = {
        {"a data chunk that declares 2 GB in 384 KB", "huge-header.wav", hugeHeader, 0,
         "the file holds 1.02 s of the 5589.67 s its header declares", heldFrames(384 * 1024),
         heldFrames(384 * 1024)},
        {"cut after 0.52 s of 2 s", "cut.wav", withBytes(wav, 0, data + 24960 * 8), 0,
         "the file holds 0.52 s of the 2.00 s its header declares", 24960, 24960},
        {"cut inside its first frame", "header-only.wav", withBytes(wav, 0, data + 4), cli::exitFailure,
         "the file holds no audio of what its header declares", 0, 0},
        {"FLAC cut at a third", "cut.flac", withBytes(flac, 0, flac.getSize() / 3), 0,
         "s of the 2.00 s its header declares", 20000, 40000},
        {"MP3 with junk inside", "junk.mp3", junkInside, 0, "Rendered", 40000, 47000},
        {"nothing but junk", "junk-only.mp3", onlyJunk, cli::exitFailure, "unreadable", 0,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const auto input = folder.getChildFile(c.name);
        input.replaceWithData(c.bytes.getData(), c.bytes.getSize());
        const auto output = folder.getChildFile("out.wav");
        // Without this an output left by the previous case would make a refused file look as if it
        // had been written.
        output.deleteFile();
        const auto run = render({"--plugin", bundle.getFullPathName(), "--input", input.getFullPathName(),
                                 "--output", output.getFullPathName(), "--report=csv"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
        if (c.exitCode != 0)
        {
            EXPECT_FALSE(output.exists()) << "nothing is written for a file that is refused";
            continue;
        }
        const auto written = readAudio(output);
        EXPECT_GE(written.getNumSamples(), c.fewestFrames);
        EXPECT_LE(written.getNumSamples(), c.mostFrames);
        // The clean material peaks below 0.65, so damaged bytes decoded as samples would stand out
        // far above this limit.
        for (int ch = 0; ch < written.getNumChannels(); ++ch)
            EXPECT_LE(written.getMagnitude(ch, 0, written.getNumSamples()), 2.0f) << "no blast from the damage";
    }

    // What a cut WAV holds renders as that much of the clean file does, and is measured so.
    juce::AudioBuffer<float> held(2, 24960);
    // The same 24960 frames that cut.wav still holds, but in a file whose header is right.
    for (int c = 0; c < 2; ++c)
        held.copyFrom(c, 0, clean, c, 0, 24960);
    const auto heldWav = folder.getChildFile("held.wav");
    writeAudio(heldWav, held, 48000.0);
    const auto cut = folder.getChildFile("cut.wav");
    // cut.wav is still in the folder from the loop above. Row 1 of the report is the cut file and
    // row 2 the whole one; their figures must be the same text, so the measurement doesn't count
    // the frames that are missing.
    const auto run = render({"--plugin", bundle.getFullPathName(), "--set", "weight=0.7", "--input",
                             cut.getFullPathName(), heldWav.getFullPathName(), "--report=csv"},
                            {}, juce::ChildProcess::wantStdOut);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(sameBits(readAudio(folder.getChildFile("cut - Orvask Telleran Body.wav")),
                         readAudio(folder.getChildFile("held - Orvask Telleran Body.wav"))));
    const auto rows = reportRows(run.output, true, folder);
    ASSERT_EQ(rows.size(), 3u) << run.output;
    for (const char* column : {"in_lufs", "in_true_peak_dbtp", "out_lufs"})
        EXPECT_EQ(rows[1][rows[0].indexOf(column)], rows[2][rows[0].indexOf(column)]) << column;
}

TEST_F(RendererTest, ATargetLoudnessIsReachedUnderItsTruePeakCeiling)
{
    const auto quiet = folder.getChildFile("quiet.wav"), loud = folder.getChildFile("loud.wav"),
               silent = folder.getChildFile("silent.wav");
    writeAudio(quiet, tone(2, 4 * 48000, 48000.0, -30.0), 48000.0);
    // Peaks near full scale over a quiet tone: far too little loudness for a target near 0 dB.
    auto peaky = tone(2, 4 * 48000, 48000.0, -30.0);
    // Eight single samples of 0.9 in each channel, about -0.9 dBFS. Raising the tone from -30 to
    // -8 would take some 22 dB, but a ceiling of -1 dBTP leaves these peaks hardly any room.
    for (int i = 1000; i < peaky.getNumSamples(); i += 24000)
        for (int c = 0; c < 2; ++c)
            peaky.setSample(c, i, 0.9f);
    writeAudio(loud, peaky, 48000.0);
    juce::AudioBuffer<float> silence(2, 48000);
    silence.clear();
    writeAudio(silent, silence, 48000.0);

    // The quiet tone needs +16 dB to get from -30 to -14, which puts its peaks near -14 dBFS, well
    // under the ceiling: the target decides. With the peaky file the ceiling decides, and the
    // warning says so. With silence neither applies.
    const struct
    {
        const char* why;
        juce::File input;
        const char* format;
        double target, ceiling;
        const char* heldBy;
        const char* warning;
    } cases[] = {
        {"a quiet tone brought up to -14", quiet, "wav32f", -14.0, -1.0, "target", nullptr},
        {"the same into 16 bits", quiet, "wav16", -14.0, -1.0, "target", nullptr},
        {"peaks that the ceiling holds back", loud, "wav24", -8.0, -1.0, "ceiling",
         "not -8.00: the true-peak ceiling of -1.00 dBTP held its gain"},
        {"a ceiling at full scale, into 16 bits", loud, "flac16", -3.0, 0.0, "ceiling", "held its gain"},
        {"silence, left as rendered", silent, "wav16", -14.0, -1.0, "n/a",
         "loudness target not applied: the output is silence; left as rendered"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The WAV cases share out.wav and the FLAC case has out.flac, each run replacing the last.
        // That is why the count at the end allows for two outputs.
        const auto output = folder.getChildFile(juce::String("out") + findOutputFormat(c.format)->extension);
        const auto run = render({"--plugin", bundle.getFullPathName(), "--input", c.input.getFullPathName(),
                                 "--output", output.getFullPathName(), "--format", c.format, "--target-loudness",
                                 juce::String(c.target), "--true-peak-ceiling", juce::String(c.ceiling),
                                 "--report=csv"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Must hold even with the ceiling at 0 dBTP and an integer format, where rounding and
        // dither come on top of peaks already at full scale.
        EXPECT_FALSE(run.output.contains("clipped")) << run.output;
        if (c.warning != nullptr)
            EXPECT_TRUE(run.output.contains(c.warning)) << run.output;
        else
            EXPECT_FALSE(run.output.contains("warning")) << run.output;
        const auto rows = reportRows(run.output, true, folder);
        ASSERT_EQ(rows.size(), 2u) << run.output;
        EXPECT_EQ(rows[1][rows[0].indexOf("target_held_by")], c.heldBy);

        const auto measured = measureFile(output);
        if (juce::String(c.heldBy) == "target")
        {
            ASSERT_TRUE(measured.integrated.has_value());
            EXPECT_NEAR(*measured.integrated, c.target, 0.05);
            EXPECT_LE(*measured.truePeak, c.ceiling);
        }
        else if (juce::String(c.heldBy) == "ceiling")
        {
            // The ceiling has to be reached, not just respected: a gain lower than needed would
            // also stay under it but would give away loudness.
            EXPECT_NEAR(*measured.truePeak, c.ceiling, 0.05);
            EXPECT_LT(*measured.integrated, c.target);
        }
        else
            EXPECT_FALSE(measured.integrated.has_value());
        const auto reported = rows[1][rows[0].indexOf("out_lufs")];
        if (measured.integrated)
            EXPECT_NEAR(reported.getDoubleValue(), *measured.integrated, 0.006) << "the file as written";
        else
            EXPECT_EQ(reported, "silence");
    }
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 5) << "three inputs, two outputs, no temporary file";
}

#if !JUCE_WINDOWS
TEST_F(RendererTest, AWriteThatFailsIsReportedAndLeavesNothingHalfWritten)
{
    // A limit on a file's size, as a full disk would stop it; the renderer hears of it as failed writes.
    const auto input = folder.getChildFile("in.wav");
    writeAudio(input, material(2, 48000, 9), 48000.0);
    const auto b = bundle.getFullPathName();
    // Each case fails at a different writer: the float WAV, the FLAC encoder, the pass before a
    // matching gain is known, and the demo's first file. The message must name the file that the
    // user would look for, even where the failed pass isn't the one that completes it.
    const struct
    {
        const char* why;
        juce::StringArray arguments;
        juce::String failedFile;
    } cases[] = {
        {"a render", {"--plugin", b, "--input", input.getFullPathName()}, "in - Orvask Telleran Body.wav"},
        {"a 16-bit FLAC render", {"--plugin", b, "--input", input.getFullPathName(), "--format", "flac16"},
         "in - Orvask Telleran Body.flac"},
        {"the first pass of matching", {"--plugin", b, "--input", input.getFullPathName(), "--match-loudness"},
         "in - Orvask Telleran Body.wav"},
        {"the demo's unprocessed file", {"--plugin", b, "--output", folder.getChildFile("after.wav").getFullPathName()},
         "demo-before.wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        // runWithFileSizeLimit gives back the output with the exit code as its last line, which
        // the check for "exit 1" reads.
        const auto output = hosted::runWithFileSizeLimit(renderer, c.arguments, 100);
        EXPECT_TRUE(output.contains("cannot write " + folder.getChildFile(c.failedFile).getFullPathName() + ": "))
            << output;
        EXPECT_TRUE(output.endsWith("exit 1")) << output;
        // Counted after each case: the input is the one file that may be there, so the next case
        // starts from a clean folder too.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << "no output and no temporary file";
    }
}

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

TEST_F(RendererTest, AnInterruptedRenderLeavesNothingHalfWritten)
{
    // Long enough, in small blocks and two passes, to be caught in the middle.
    const auto input = folder.getChildFile("long.wav");
    // Two minutes are 5760000 frames, or 360000 blocks of 16 in each pass.
    writeAudio(input, material(2, 120 * 48000, 8), 48000.0);
    for (const int signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(signal);
        // Started with posix_spawn rather than through render(), because the test needs the
        // process id to send it a signal while it runs.
        const std::string tool = renderer.getFullPathName().toStdString(), plugin = bundle.getFullPathName().toStdString(),
                          in = input.getFullPathName().toStdString();
        std::vector<std::string> arguments{tool, "--plugin", plugin, "--input", in, "--format", "flac24",
                                           "--target-loudness", "-14", "--block", "16"};
        // These pointers lead into the strings in `arguments`, which must not be changed or moved
        // until the process has been spawned. The list must end in a null pointer.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);

        // Once its output has been started, the user presses Ctrl-C (or the system stops it).
        const auto started = juce::Time::getMillisecondCounter();
        // Two FLAC files must be there before the signal is sent, so that there is something to
        // clean up. After 30 s the test goes on regardless, and the checks below decide.
        while (folder.getNumberOfChildFiles(juce::File::findFiles, "*.flac") < 2 &&
               juce::Time::getMillisecondCounter() - started < 30000)
            juce::Thread::sleep(5);
        ASSERT_EQ(kill(pid, signal), 0);
        int status = 0;
        // Waits for the process to end before the folder is looked at; otherwise the count could
        // be taken while it is still deleting files.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "it cleans up and exits rather than dying of the signal";
        // The shell's convention for a process ended by a signal: 130 for SIGINT, 143 for SIGTERM.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        // Counted without hidden files and then with them, so a failure tells a visible output
        // left behind from a hidden temporary one. The one file expected is the input.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1)
            << "neither the output nor its hidden temporary files are left";
    }
}
#endif
