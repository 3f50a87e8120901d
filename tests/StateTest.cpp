/*
 * Checks how a processor writes its parameters into a state block and reads them back, and how its
 * programs reset them. The helpers take a block apart or build one from XML text, so a test can
 * feed in states that the processor itself would not write. A typical test sets known values,
 * loads a block and compares parameters before and after, then may save again to see what was
 * kept. Blocks that are not accepted must leave the parameters exactly as they were.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock saveState(PyrelleFinish& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

void load(PyrelleFinish& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// Values are in the normalised 0 to 1 form and in parameter order, so two processors of the same
// variant can be compared entry by entry.
std::vector<float> values(PyrelleFinish& processor)
{
    std::vector<float> result;
    for (auto* p : processor.getParameters())
        result.push_back(p->getValue());
    return result;
}

// Skips the 4 marker bytes and 4 length bytes. The 9 taken off the size are those 8 and the
// closing zero, so the block must hold at least 9 bytes.
juce::String xmlText(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8,
                                  static_cast<int>(block.getSize()) - 9);
}

juce::MemoryBlock binaryOf(const juce::String& xml)
{
    juce::MemoryBlock block;
    // Text that does not parse leaves the block empty.
    if (auto element = juce::parseXML(xml))
        juce::AudioProcessor::copyXmlToBinary(*element, block);
    return block;
}

// A fuzzer's finding: its first byte chose the product, the rest is the block.
juce::MemoryBlock fromBase64(const char* text)
{
    juce::MemoryOutputStream decoded;
    juce::Base64::convertFromBase64(decoded, text);
    // The first decoded byte is dropped, so the text must decode to at least one byte; with none,
    // the size would wrap around.
    return juce::MemoryBlock(static_cast<const char*>(decoded.getData()) + 1, decoded.getDataSize() - 1);
}

// The tag can be changed to imitate the state of another product around the same parameters.
juce::MemoryBlock bodyState(const juce::String& params, const juce::String& tag = "KqBody")
{
    return binaryOf("<" + tag + ">" + params + "</" + tag + ">");
}
} // namespace

TEST(State, BlockIsHeaderLengthXmlAndTerminator)
{
    PyrelleFinish processor(bodySection);
    harness::set(processor, "weight", 0.25f);
    const auto block = saveState(processor);

    ASSERT_GT(block.getSize(), 9u);
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    // The bytes 'V', 'C', '2', '!' read as a little-endian number, the same marker that the
    // guard's tests put in front of their texts.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    // The length field counts the XML alone, without the 8 bytes before it or the zero after it.
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4) + 9u, block.getSize());
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto text = xmlText(block);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KqBody>")) << text;
    auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumAttributes(), 0);
    EXPECT_EQ(xml->getNumChildElements(), 2);
    // 0.25 has an exact binary form, so the stored text can be compared without a tolerance.
    EXPECT_EQ(xml->getChildByAttribute("id", "weight")->getDoubleAttribute("value"), 0.25);
    EXPECT_EQ(xml->getChildByAttribute("id", "body_enabled")->getDoubleAttribute("value"), 1.0);
}

TEST(State, RoundTripRestoresEveryParameterExactly)
{
    for (int variant : {-1, 0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(variant);
        PyrelleFinish source(variant);
        // Fixed seeds, 41 to 46 for the six variants, so that a failure can be repeated.
        juce::Random random(42 + variant);
        for (auto* p : source.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
            // Going to the plain value and back snaps the random number to the parameter's step.
            // Without that, the source could hold a value between steps that the restored
            // processor would not reproduce.
            ranged->setValueNotifyingHost(ranged->convertTo0to1(ranged->convertFrom0to1(random.nextFloat())));
        }

        PyrelleFinish restored(variant);
        load(restored, saveState(source));
        const auto expected = values(source);
        const auto actual = values(restored);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
    }
}

TEST(State, BadOrForeignBlocksChangeNothing)
{
    juce::MemoryBlock randomBytes(300);
    juce::Random random(7);
    random.fillBitsRandomly(randomBytes.getData(), randomBytes.getSize());

    const auto good = bodyState(R"(<PARAM id="weight" value="0.9"/>)");
    // The header is whole, but its length field now promises more text than the block has left.
    juce::MemoryBlock truncated(good.getData(), good.getSize() / 2);
    juce::MemoryBlock headerOnly(good.getData(), 8);
    juce::MemoryBlock zeroLength(good);
    // Bytes 4 to 7 are the length field; the text behind it stays intact.
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;
    juce::MemoryBlock negativeLength(good);
    // Byte 7 is the highest byte of the little-endian length, so 0x80 sets the sign bit and the
    // number reads as negative.
    negativeLength[7] = static_cast<char>(0x80);
    const juce::String plain = R"(<KqBody><PARAM id="weight" value="0.9"/></KqBody>)";

    struct Case
    {
        const char* why;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        {"empty", {}},
        {"random bytes", randomBytes},
        {"header only", headerOnly},
        {"truncated inside the XML", truncated},
        {"zero length field", zeroLength},
        {"negative length field", negativeLength},
        {"plain XML without the header", juce::MemoryBlock(plain.toRawUTF8(), plain.getNumBytesAsUTF8())},
        {"full-chain state", bodyState(R"(<PARAM id="weight" value="0.9"/>)", "PyrelleFinish")},
        {"another single-section product", bodyState(R"(<PARAM id="weight" value="0.9"/>)", "KqTape")},
        {"not XML", binaryOf("<<<")},
        {"non-finite values",
         bodyState(R"(<PARAM id="weight" value="nan"/><PARAM id="body_enabled" value="inf"/>)")},
        {"value beyond float", bodyState(R"(<PARAM id="weight" value="1e300"/>)")},
        // The framework hands a value to the parameter an entry names, whatever the entry's tag.
        // Blocks that made the framework's XML reader hang or read past its buffer.
        {"an instruction followed by text", fromBase64("AVZDMiEXAAAAPEtxQm9keT48P3g/PmI8L0txQm9keT4A")},
        {"an overlong '<' before an instruction", fromBase64("AVZDMiEYAAAAPEtxQm9keT7AvD94Pz5iPC9LcUJvZHk+AA==")},
        {"a lead byte at the end of the text", fromBase64("AVZDMiEJAAAAPEtxQm9keT7/AA==")},
        {"a reference cut off by the end", fromBase64("AVZDMiELAAAAPEtxQm9keT4mI3gA")},
        {"non-finite value under another tag",
         bodyState(R"(<X id="weight" value="nan"/><Y id="body_enabled" value="-inf"/>)")},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        PyrelleFinish processor(bodySection);
        // Both values differ from the defaults of 0 and 1 and from the 0.9 in most of the blocks,
        // so neither a reset nor a partial load can pass for no change.
        harness::set(processor, "weight", 0.25f);
        harness::set(processor, "body_enabled", 0.0f);
        const auto before = values(processor);
        EXPECT_NO_THROW(load(processor, c.block));
        // Exact comparison is right here, because a refused block should not write a parameter at
        // all, not even with a nearly equal value.
        EXPECT_EQ(values(processor), before);
        EXPECT_TRUE(std::isfinite(harness::plain(processor, "weight")));
    }

    PyrelleFinish processor(bodySection);
    // A null pointer with a size that claims data must be turned away before anything is read.
    EXPECT_NO_THROW(processor.setStateInformation(nullptr, 100));
}

TEST(State, OutOfRangeValuesClampToTheRange)
{
    struct Case
    {
        const char* value;
        float weight;
    };
    // Finite values are accepted and fitted to the range: 7 becomes 1, -3 becomes 0, and 0.12345
    // snaps to 0.123 on a step of 0.001. Text without a number reads as 0. This differs from NaN
    // and infinity, which leave the parameter alone.
    for (const auto& c : {Case{"7", 1.0f}, Case{"-3", 0.0f}, Case{"0.12345", 0.123f}, Case{"junk", 0.0f}})
    {
        SCOPED_TRACE(c.value);
        PyrelleFinish processor(bodySection);
        // 0.5 is none of the expected results, so an entry that was ignored would fail the check.
        harness::set(processor, "weight", 0.5f);
        load(processor, bodyState(juce::String(R"(<PARAM id="weight" value=")") + c.value + "\"/>"));
        EXPECT_NEAR(harness::plain(processor, "weight"), c.weight, 1e-6f);
    }
}

TEST(State, RootTagIsComparedWithoutLetterCase)
{
    PyrelleFinish processor(bodySection);
    load(processor, bodyState(R"(<PARAM id="weight" value="0.6"/>)", "kqbody"));
    EXPECT_FLOAT_EQ(harness::plain(processor, "weight"), 0.6f);
}

TEST(State, MissingParameterKeepsItsValueAndIsWrittenNextTime)
{
    PyrelleFinish processor(bodySection);
    // The default is 1, so a load that reset missing parameters instead of leaving them would
    // show.
    harness::set(processor, "body_enabled", 0.0f);
    load(processor, bodyState(R"(<PARAM id="weight" value="0.4"/>)"));
    EXPECT_FLOAT_EQ(harness::plain(processor, "weight"), 0.4f);
    EXPECT_FLOAT_EQ(harness::plain(processor, "body_enabled"), 0.0f);

    // The state loaded had no entry for this switch; saving must add one with the current value.
    auto xml = juce::parseXML(xmlText(saveState(processor)));
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(xml->getChildByAttribute("id", "body_enabled"), nullptr);
    EXPECT_EQ(xml->getChildByAttribute("id", "body_enabled")->getDoubleAttribute("value"), 0.0);
}

TEST(State, UnknownParameterEntriesSurviveAndChangeNothing)
{
    PyrelleFinish processor(bodySection);
    // The body product has no parameter called "in" or "other". A NaN in an entry that names none
    // of its parameters must not cost the valid weight beside it.
    load(processor,
         bodyState(R"(<PARAM id="weight" value="0.3"/><PARAM id="in" value="6"/><X id="other" value="nan"/>)"));
    EXPECT_FLOAT_EQ(harness::plain(processor, "weight"), 0.3f);
    EXPECT_EQ(processor.getParameters().size(), 2);

    auto xml = juce::parseXML(xmlText(saveState(processor)));
    ASSERT_NE(xml, nullptr);
    // The entries have to outlast a load and a save, so that data this product does not understand
    // is not lost.
    ASSERT_NE(xml->getChildByAttribute("id", "in"), nullptr);
    EXPECT_EQ(xml->getChildByAttribute("id", "in")->getDoubleAttribute("value"), 6.0);
    ASSERT_NE(xml->getChildByAttribute("id", "other"), nullptr) << "kept as it came, even with its odd value";
    EXPECT_EQ(xml->getChildByAttribute("id", "other")->getStringAttribute("value"), "nan");
}

namespace
{
struct ChangeCounter final : juce::AudioProcessorListener
{
    int changes = 0;
    // Counts parameter callbacks only; the general change callback below is left empty so that it
    // does not add to the number.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST(Programs, DefaultProgramNotifiesOncePerParameterThatMoves)
{
    PyrelleFinish processor(bodySection);
    ChangeCounter counter;
    processor.addListener(&counter);

    processor.setCurrentProgram(0);
    EXPECT_EQ(counter.changes, 0) << "everything already at its default";

    harness::set(processor, "weight", 0.7f);
    harness::set(processor, "body_enabled", 0.0f);
    // Setting the two values may notify the listener as well, so the count starts again just
    // before the call under test.
    counter.changes = 0;
    processor.setCurrentProgram(0);
    EXPECT_EQ(counter.changes, 2);
    EXPECT_FLOAT_EQ(harness::plain(processor, "weight"), 0.0f);
    EXPECT_FLOAT_EQ(harness::plain(processor, "body_enabled"), 1.0f);

    harness::set(processor, "weight", 0.7f);
    counter.changes = 0;
    // Program 1 has no settings of its own, so selecting it must neither notify nor move a value.
    processor.setCurrentProgram(1);
    EXPECT_EQ(counter.changes, 0);
    EXPECT_FLOAT_EQ(harness::plain(processor, "weight"), 0.7f);
    // The counter is destroyed before the processor, being declared after it, so it has to be
    // taken off the listener list first.
    processor.removeListener(&counter);
}

TEST(Programs, DefaultProgramResetsTheWholeFullChain)
{
    PyrelleFinish processor(fullChainVariant);
    // 0.33 pushes all the parameters to the same normalised position, whatever their ranges, and
    // the reset must then bring them back to their own defaults.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost(0.33f);
    processor.setCurrentProgram(0);
    for (auto* p : processor.getParameters())
        EXPECT_FLOAT_EQ(p->getValue(), p->getDefaultValue()) << p->getName(50);
}
