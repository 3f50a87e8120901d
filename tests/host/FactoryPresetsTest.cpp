// The factory presets as hosts read them: the built .vstpreset files through the framework's
// VST3 hosting, and the LV2 bundles' presets through its LV2 hosting.
#include "HostedProducts.h"
#include "LoadOrFail.h"
#include "host/PluginHost.h"
#include "presets/PresetSettings.h"
#include "presets/VstPresetFile.h"
#include "support/ScratchFolder.h"
#if TELLERAN_HOST_TESTS_LV2
#include "host/Lv2Loading.h"
#endif

#include <gtest/gtest.h>

namespace
{
// The test parameter is an index into hosted::products(); the product's name finds its preset
// folder and its variant finds its table. presets() dereferences the lookup, so a product without
// a table cannot be tested here.
struct ProductPresetFiles : testing::TestWithParam<size_t>
{
    const hosted::Product& product() const { return hosted::products()[GetParam()]; }
    const ProductPresets& presets() const { return *presetsOfVariant(product().variant); }
    juce::File folder() const { return juce::File(factoryPresetsFolder).getChildFile(product().name); }
    juce::File fileOf(const FactoryPreset& preset) const
    {
        return folder().getChildFile(juce::String(preset.name) + ".vstpreset");
    }

    std::unique_ptr<juce::AudioPluginInstance> load() const
    {
        return loadOrFail(hosted::bundleOf(GetParam()));
    }
};

void resetToDefaults(juce::AudioProcessor& processor)
{
    // getDefaultValue() and setValueNotifyingHost() both use the normalised 0 to 1 scale, so no
    // conversion is needed.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost(parameter->getDefaultValue());
}

// The preset as a user would set it by hand: defaults, then each of the table's values as text.
void applyByHand(juce::AudioProcessor& processor, const FactoryPreset& preset)
{
    // Settings the table leaves out must read as defaults, not as what the preceding preset left
    // behind.
    resetToDefaults(processor);
    // A failed ASSERT_TRUE returns from this helper alone; the calling test carries on and
    // compares what was set so far.
    for (const auto& setting : presetSettings(preset))
        ASSERT_TRUE(plugin_host::applySetting(processor, setting).wasOk()) << preset.name;
}

// Parameters matched by name, the wrapper's own (bypass) left out where one side lacks it. Within a
// format the values must be the same bits; across formats the values a user reads, since the LV2
// hosting scales a skewed range's values linearly and prints them in its own way.
enum class Compare
{
    values,
    texts
};

// Pairs the parameters by name, not by index, because the two sides may list them in a different
// order or number. A name without a partner is passed over.
void expectSameValues(juce::AudioProcessor& restored, juce::AudioProcessor& byHand, const juce::String& what,
                      Compare compare = Compare::values)
{
    int compared = 0;
    for (auto* expected : byHand.getParameters())
        for (auto* actual : restored.getParameters())
            if (actual->getName(256) == expected->getName(256))
            {
                const auto actualText = actual->getCurrentValueAsText(), expectedText = expected->getCurrentValueAsText();
                // Texts made only of digits, signs and points are compared as numbers, so "0.5"
                // and "0.500" agree. Anything else, such as a choice's name or a value with a
                // unit, must match character by character.
                if (compare == Compare::values)
                    EXPECT_EQ(actual->getValue(), expected->getValue())
                        << what << ": " << expected->getName(256) << " reads " << actualText << ", not " << expectedText;
                else if (expectedText.containsOnly("+-0123456789."))
                    EXPECT_NEAR(actualText.getDoubleValue(), expectedText.getDoubleValue(), 1e-4)
                        << what << ": " << expected->getName(256) << " reads " << actualText;
                else
                    EXPECT_EQ(actualText, expectedText) << what << ": " << expected->getName(256);
                ++compared;
            }
    // Without a minimum, two instances with no name in common would pass without a single
    // comparison.
    EXPECT_GE(compared, 2) << what;
}


TEST_P(ProductPresetFiles, FolderHoldsExactlyTheTablesPresets)
{
    juce::StringArray expected, found;
    for (int i = 0; i < presets().count; ++i)
        expected.add(juce::String(presets().presets[i].name) + ".vstpreset");
    for (const auto& file : folder().findChildFiles(juce::File::findFiles, false))
        found.add(file.getFileName());
    // The folder is listed in no particular order, so both lists are sorted first. A missing
    // preset and a stray file then both fail the comparison.
    expected.sort(true);
    found.sort(true);
    EXPECT_EQ(found, expected);
}

TEST_P(ProductPresetFiles, EachVst3PresetRestoresTheTablesValues)
{
    auto restored = load();
    auto byHand = load();
    ASSERT_TRUE(restored && byHand);

    for (int i = 0; i < presets().count; ++i)
    {
        const auto& preset = presets().presets[i];
        // Clears the preceding preset's values, which could otherwise hide a parameter that this
        // file fails to restore.
        resetToDefaults(*restored);
        ASSERT_TRUE(plugin_host::loadPresetFile(*restored, hosted::bytesOf(fileOf(preset))))
            << fileOf(preset).getFullPathName();
        applyByHand(*byHand, preset);
        expectSameValues(*restored, *byHand, preset.name);
    }
}

// A preset that is cut short or damaged, or another product's, leaves the instance as it was.
TEST_P(ProductPresetFiles, DamagedOrForeignPresetIsIgnored)
{
    auto instance = load();
    auto reference = load();
    ASSERT_TRUE(instance && reference);
    const auto& preset = presets().presets[0];
    const auto good = hosted::bytesOf(fileOf(preset));
    // Makes sure that the cuts and flipped bytes below fall inside the file.
    ASSERT_GT(good.getSize(), 100u);

    const auto read = vst_preset::read(good);
    ASSERT_TRUE(read.ok()) << read.error();
    const auto& contents = *read;
    constexpr size_t stateAt = 48; // our files hold the state right after the header

    // The XML text begins 8 bytes into the state, after the magic and the length.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(good.getData()) + stateAt + 8, 200);
    // Skips the XML declaration by searching for "<" from its closing "?>" on. The index counts
    // characters, which equal bytes as long as the text up to there is ASCII.
    const auto rootAt = stateAt + 8 + static_cast<size_t>(text.indexOf(text.indexOf("?>"), "<"));

    auto cut = [&](size_t size) { return juce::MemoryBlock(good.getData(), size); };
    // XOR with a value other than zero is certain to change the byte: the root element's "<"
    // (0x3c) becomes "f" (0x66), and the text no longer parses as the same element.
    auto flipped = [&](size_t at) {
        auto copy = good;
        static_cast<char*>(copy.getData())[at] ^= 0x5a;
        return copy;
    };
    // The next product in the list; the last one wraps round to the first.
    const auto other = (GetParam() + 1) % hosted::products().size();
    const auto* otherPresets = presetsOfVariant(hosted::products()[other].variant);
    const auto foreign = hosted::bytesOf(juce::File(factoryPresetsFolder)
                                     .getChildFile(hosted::products()[other].name)
                                     .getChildFile(juce::String(otherPresets->presets[0].name) + ".vstpreset"));
    const auto foreignContents = vst_preset::read(foreign);
    ASSERT_TRUE(foreignContents.ok()) << foreignContents.error();
    const auto& foreignState = foreignContents->componentState;

    // The two foreign cases differ in what can give them away. The first carries the other
    // product's class id as well; the second has this product's id around the other's state, so
    // only the content of the state can tell.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"header only", cut(48)},
        {"cut inside the state", cut(stateAt + contents.componentState.getSize() / 2)},
        {"chunk list cut short", cut(good.getSize() - 30)},
        {"state's header damaged", flipped(stateAt + 1)},
        {"state's root element damaged", flipped(rootAt)},
        {"another product's preset", foreign},
        {"another product's state under this product's id", vst_preset::write(contents.classId, foreignState, {})},
    };

    // The damaged files come from the first preset, while both instances hold the last one. A file
    // that is wrongly accepted therefore shows up as changed values, provided the two presets
    // differ.
    applyByHand(*reference, presets().presets[presets().count - 1]);
    for (const auto& [what, data] : cases)
    {
        // Set anew for each case, so that one wrongly accepted file does not make the following
        // cases fail too.
        applyByHand(*instance, presets().presets[presets().count - 1]);
        // The result is left unread, since the test is about the parameters afterwards and not
        // about what the host reports.
        plugin_host::loadPresetFile(*instance, data);
        expectSameValues(*instance, *reference, what);
    }
}

#if TELLERAN_HOST_TESTS_LV2
TEST_P(ProductPresetFiles, EachLv2PresetRestoresTheSameValues)
{
    // productLv2Bundles is indexed like hosted::products(), so both must keep the same order.
    auto lv2 = plugin_host::loadLv2(juce::File(productLv2Bundles[GetParam()]), product().name, 48000.0, 512);
    ASSERT_TRUE(lv2.ok()) << lv2.error();
    auto& instance = *lv2->instance;
    auto byHand = load();
    ASSERT_TRUE(byHand);

    // The hosting offers the bundle's presets as programs. They are looked up by name below, so
    // their order need not be the table's.
    juce::StringArray programs;
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        programs.add(instance.getProgramName(i));

    instance.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < presets().count; ++i)
    {
        const auto& preset = presets().presets[i];
        const auto index = programs.indexOf(preset.name);
        ASSERT_GE(index, 0) << preset.name << " is not among the LV2 presets: " << programs.joinIntoString(", ");
        // The host hands its parameter changes to the plug-in in the next block, and the plug-in tells
        // the host its values after a restore in its next block, taken on the host's message thread.
        auto runBlock = [&] {
            block.clear();
            instance.processBlock(block, midi);
            plugin_host::settle();
        };
        resetToDefaults(instance);
        // Delivers the reset before the preset is chosen. Still pending, it would reach the
        // plug-in in the block after the restore and overwrite the restored values with defaults.
        runBlock();
        instance.setCurrentProgram(index);
        // Until this block has run and its messages are handled, the host's parameters still show
        // the values from before the restore.
        runBlock();
        applyByHand(*byHand, preset);
        // byHand is the VST3 instance, so this comparison crosses formats and uses the texts.
        expectSameValues(instance, *byHand, preset.name, Compare::texts);
    }
    instance.releaseResources();
}
#endif

INSTANTIATE_TEST_SUITE_P(EveryProduct, ProductPresetFiles, testing::Range<size_t>(0, hosted::products().size()),
                         hosted::testNameOf);

// The container's reader, as the renderer uses it to refuse a bad file with a reason.
TEST(VstPresetFile, ReaderNamesWhatIsWrong)
{
    const auto classId = vst_preset::componentClassId("Vqtn", "Kqzw");
    // The last 16 digits are the two codes in ASCII: "Vqtn" is 56 71 74 6E and "Kqzw" is 4B 71 7A
    // 77.
    EXPECT_EQ(classId, "ABCDEF019182FAEB5671746E4B717A77");
    juce::MemoryBlock state("state", 5);
    const auto good = vst_preset::write(classId, state, {"Name", "Product", "Fx"});

    auto cut = [&](size_t size) { return juce::MemoryBlock(good.getData(), size); };
    // Overwrites bytes in place and keeps the file's size, so what is wrong is the content and not
    // the length.
    auto with = [&](size_t at, const char* bytes, size_t size) {
        auto copy = good;
        copy.copyFrom(bytes, static_cast<int>(at), size);
        return copy;
    };
    // Offsets follow the 48-byte header: version at 4, class id at 8, list offset at 40. The
    // state's 5 bytes end at 53, so a cut at 60 keeps the state and loses the list. The list
    // closes the file with 8 bytes of its own and 20 per entry; with two entries it is 48 bytes
    // long, and 40 from the end is the first entry's name, the state's. "error" is a part of the
    // expected message, not the whole.
    const struct
    {
        const char* what;
        juce::MemoryBlock file;
        const char* error;
    } cases[] = {
        {"empty", {}, "not a VST3 preset file"},
        {"a WAV file", juce::MemoryBlock("RIFF....WAVEfmt ", 16), "not a VST3 preset file"},
        {"cut in the header", cut(30), "cut short (no complete header)"},
        {"cut before the chunk list", cut(60), "its chunk list is not in it"},
        {"cut inside the chunk list", cut(good.getSize() - 4), "its chunk list is incomplete"},
        {"class id damaged", with(8, "Z", 1), "class id is damaged"},
        {"version 0", with(4, "\0\0\0\0", 4), "format version"},
        {"list offset points elsewhere", with(40, "\x30", 1), "no chunk list where its header says"},
        {"state chunk renamed", with(good.getSize() - 40, "Xomp", 4), "holds no plug-in state"},
    };
    for (const auto& c : cases)
    {
        const auto read = vst_preset::read(c.file);
        EXPECT_TRUE(!read.ok() && read.error().contains(c.error)) << c.what << ": " << read.error();
    }

    // The undamaged file must still be read, or a reader that refuses everything would pass the
    // cases above.
    const auto contents = vst_preset::read(good);
    ASSERT_TRUE(contents.ok()) << contents.error();
    EXPECT_EQ(contents->classId, classId);
    EXPECT_EQ(contents->componentState, state);
}
#if !JUCE_WINDOWS
TEST(PresetsTool, AWriteThatFailsIsReportedAndLeavesNothingHalfWritten)
{
    // Under a limit on a file's size, as a full disk would stop the writes: the first preset file
    // cannot be written, or every preset file can but the LV2 descriptions cannot.
    const ScratchFolder scratch;
    const auto& product = hosted::products().back();
    const auto vst3 = scratch.folder.getChildFile("vst3").getChildFile(product.name);
    const auto lv2 = scratch.folder.getChildFile("lv2").getChildFile(product.name);
    // The order matters, since both runs write into the same folder: the larger limit lets the
    // preset files through, and the first case expects one of them not to exist.
    const struct
    {
        int blocks;
        juce::File failedFile;
    } cases[] = {
        {1, vst3.getChildFile(juce::String(presetsOfVariant(product.variant)->presets[0].name) + ".vstpreset")},
        {4, lv2.getChildFile("factory-presets.ttl")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.blocks);
        // The limit applies to the tool's run, and the text returned ends with its exit code,
        // which is checked below.
        const auto output = hosted::runWithFileSizeLimit(
            juce::File(TELLERAN_PRESETS_TOOL),
            {"--variant", juce::String(product.variant), "--product", product.name, "--codes", "Vqtn", "Kqzm",
             "--lv2-uri", "https://example.invalid/preset-test", "--out", scratch.folder.getFullPathName()},
            c.blocks);
        EXPECT_TRUE(output.contains("cannot write " + c.failedFile.getFullPathName() + ": ")) << output;
        EXPECT_TRUE(output.endsWith("exit 1")) << output;
        // Searches the whole output tree, not just the failed file's folder. An empty file, or one
        // whose name starts with a point, counts as a leftover of an unfinished write.
        for (const auto& file : scratch.folder.findChildFiles(juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            EXPECT_TRUE(file.getSize() > 0 && !file.getFileName().startsWith(".")) << "left behind: " << file.getFullPathName();
        EXPECT_FALSE(c.failedFile.exists());
    }
}
#endif
} // namespace
