// The renderer as a user runs it: exit codes, messages and the files it writes.
#include "HostedProducts.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
const juce::File renderer{TELLERAN_RENDER_TOOL};
const juce::File bundle = hosted::bundleOf(0);

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

struct Run
{
    int exitCode;
    juce::String output;
};

Run render(juce::StringArray arguments, const juce::File& home = {})
{
    arguments.insert(0, renderer.getFullPathName());
    if (home != juce::File())
    {
        arguments.insert(0, "HOME=" + home.getFullPathName());
        arguments.insert(0, "/usr/bin/env");
    }
    juce::ChildProcess process;
    if (!process.start(arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {-1, "could not start"};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    return {static_cast<int>(process.getExitCode()), output};
}

struct RendererTest : testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F(RendererTest, DemoWritesABeforeAndAfterPair)
{
    const auto after = folder.getChildFile("demo-after.wav");
    const auto run = render({"--plugin", bundle.getFullPathName(), "--seconds", "1", "--set", "weight=0.7",
                             "--output", after.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto before = folder.getChildFile("demo-before.wav");
    EXPECT_TRUE(run.output.contains(before.getFullPathName())) << run.output;
    EXPECT_TRUE(run.output.contains(after.getFullPathName())) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& file : {before, after})
    {
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        ASSERT_NE(reader, nullptr) << file.getFullPathName();
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->lengthInSamples, 48000);
    }
    EXPECT_NE(bytesOf(before).getSize(), 0u);
    EXPECT_NE(bytesOf(before), bytesOf(after)) << "Body at 0.7 changes the sound";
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
    const auto original = bytesOf(input);

    const auto run = render({"--plugin", bundle.getFullPathName(), "--input", input.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(bytesOf(input), original);
    EXPECT_TRUE(folder.getChildFile("voice - Orvask Telleran Body.wav").existsAsFile()) << run.output;
}

TEST_F(RendererTest, ListsTheProductsParameters)
{
    const auto run = render({"--plugin", bundle.getFullPathName(), "--list-parameters"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Body = 0.000")) << run.output;
    EXPECT_TRUE(run.output.contains("Body Enabled = On")) << run.output;
}

#if !JUCE_WINDOWS // a user's folder is reached through HOME here
TEST_F(RendererTest, FindsAnInstalledProductByItsName)
{
    // A user's plug-in folder holding the full chain and the Tape product.
    const auto plugins = folder.getChildFile(".vst3");
    plugins.createDirectory();
    for (size_t index : {1u, 5u})
        hosted::bundleOf(index).createSymbolicLink(
            plugins.getChildFile(hosted::bundleOf(index).getFileName()), true);

    auto run = render({"--plugin", "Tape", "--list-parameters"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Orvask Telleran Tape parameters:")) << run.output;
    EXPECT_TRUE(run.output.contains("Tape Enabled = On")) << run.output;

    run = render({"--plugin", "Orvask Telleran Zephane Master", "--list-parameters"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const auto& p : hosted::products()[5].parameters)
        EXPECT_TRUE(run.output.contains(juce::String(p.name) + " = " + p.defaultText)) << p.name;

    const auto after = folder.getChildFile("master.wav");
    run = render({"--plugin", "Zephane Master", "--seconds", "1", "--set", "limiter_enabled=On", "--set",
                  "in=6", "--output", after.getFullPathName()},
                 folder);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(after.existsAsFile());
}
#endif

TEST_F(RendererTest, BadRequestsFailClearlyWithoutWritingAnything)
{
    const auto garbage = folder.getChildFile("garbage.wav");
    garbage.replaceWithText("not audio at all");
    const auto wav = folder.getChildFile("in.wav");
    {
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
    };
    const auto b = bundle.getFullPathName();
    const Case cases[] = {
        {"missing bundle",
         {"--plugin", folder.getChildFile("none.vst3").getFullPathName()},
         "no plug-in bundle"},
        {"unknown parameter", {"--plugin", b, "--set", "loudness=1"}, "unknown parameter 'loudness'"},
        {"value that is not a number", {"--plugin", b, "--set", "weight=lots"}, "not a value"},
        {"missing input file",
         {"--plugin", b, "--input", folder.getChildFile("none.wav").getFullPathName()},
         "no audio file"},
        {"unreadable input file",
         {"--plugin", b, "--input", garbage.getFullPathName()},
         "unreadable or unsupported"},
        {"output over the input",
         {"--plugin", b, "--input", wav.getFullPathName(), "--output", wav.getFullPathName()},
         "overwrite the input"},
        {"unknown option", {"--loud"}, "unknown option"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const auto run = render(c.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.output.contains(c.message)) << run.output;
    }
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "nothing new was written";
}
