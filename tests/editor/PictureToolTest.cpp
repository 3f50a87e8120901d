// The picture tool as a user runs it: products named as the renderer names them (the old spellings
// still work), values outside a parameter's range refused, and a missing output folder made.
#include "../support/ScratchFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
TEST(PictureTool, NamesProductsAsTheRendererDoesAndMakesTheOutputFolder)
{
    const ScratchFolder scratch;
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--plugin", "Body", "--size", "240x320"}, 0, ""},
        {{"--plugin", "Orvask Telleran Tape", "--size", "240x320"}, 0, ""},
        {{"--product", "Zephane Master", "--size", "820x273"}, 0, ""},
        {{"--product", "Master", "--size", "820x273"}, 0, ""},
        {{"--product", "Full", "--size", "820x273"}, 0, ""},
        {{"--plugin", "Nope"}, 2, "no product named 'Nope': the products are Body, Tape, Sheen, Attack, Density, Zephane Master"},
        {{"--plugin", "Body", "--set", "weight=7"}, 2, "weight takes 0 to 1"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        // Each case writes a file named by its own number, so an earlier picture cannot stand in
        // for a missing one. The first case is the one that has to create the folders; later cases
        // find them there.
        const auto out = scratch.folder.getChildFile("made").getChildFile("here").getChildFile(juce::String(++n) + ".png");
        juce::StringArray command{TELLERAN_PICTURE_TOOL, "--audio", "0", "--card", "0", "--out", out.getFullPathName()};
        command.addArray(c.arguments);
        juce::ChildProcess tool;
        ASSERT_TRUE(tool.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // Reading comes before waiting: it lasts until the tool closes its output, whereas a tool
        // blocked on a full pipe would not finish if it were waited for first.
        const auto output = tool.readAllProcessOutput();
        tool.waitForProcessToFinish(60000);
        EXPECT_EQ((int)tool.getExitCode(), c.exitCode) << output;
        EXPECT_TRUE(output.contains(c.message)) << output;
        // A picture exists exactly when the tool reports success, so a refused run must leave no
        // file behind.
        EXPECT_EQ(out.existsAsFile(), c.exitCode == 0) << output;
    }
}
} // namespace
