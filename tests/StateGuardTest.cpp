// Which saved-state texts may reach the framework's XML reader.
#include "presets/StateGuard.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool safe(const std::string& text)
{
    // The size is passed on its own, since a text may hold a zero byte.
    return state_guard::isSafeText(text.data(), text.size());
}

TEST(StateGuard, EveryStateTheProductsWriteIsReadable)
{
    for (int variant : {-1, 0, 1, 2, 3, 4})
    {
        PyrelleFinish processor(variant);
        // Move the parameters off their defaults so that the states hold ordinary fractional
        // values too.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost(0.37f);
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        EXPECT_TRUE(state_guard::isSafeToParse(block.getData(), block.getSize())) << variant;
    }
}

// The refused texts are ones on which a reader could run past the end or lose its place. The bytes
// c0 bc, for example, decode to 0x3c, which is '<', in two bytes where UTF-8 allows only one, so a
// search for the plain byte would miss it.
TEST(StateGuard, TextsTheReaderTakesSafelyPassAndTheOnesThatTripItAreRefused)
{
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";
    struct Case
    {
        const char* why;
        // A std::string because one text contains a zero byte: the 9 characters of the element,
        // the zero and 0xff make the length of 11 given there. What follows the zero is not
        // judged.
        std::string text;
        bool safe;
    } const cases[] = {
        {"a plain state", declaration + R"(<KqBody><PARAM id="weight" value="0.5"/></KqBody>)", true},
        {"no declaration", R"(<KqBody/>)", true},
        {"escaped characters and UTF-8 kept from an earlier restore",
         declaration + "<KqBody><X id=\"a&amp;b &#x1F600; &lt;\" name=\"Gr\xc3\xbc\xc3\x9f\x65\"/></KqBody>", true},
        {"cut off where the block ends, inside plain text", "<KqBody><PARAM id=\"wei", true},
        {"a zero byte ends the text", std::string("<KqBody/>\0\xff", 11), true},
        {"an instruction inside the document", declaration + "<KqBody><?x?>b</KqBody>", false},
        {"a comment", "<KqBody><!-- x --></KqBody>", false},
        {"a '<' as an overlong sequence", "<KqBody>\xc0\xbc?x?>b</KqBody>", false},
        {"a lead byte at the end", "<KqBody>\xff", false},
        {"a sequence cut by the end", "<KqBody>\xe2\x82", false},
        {"an encoded surrogate", "<KqBody>\xed\xa0\x80</KqBody>", false},
        {"a reference cut by the end", "<KqBody>&#x", false},
        {"a reference without its ';'", "<KqBody>&amp</KqBody>", false},
        {"a bare '&'", "<KqBody>a & b</KqBody>", false},
        {"a declaration never closed", "<?xml version=", false},
        {"a broken sequence inside the declaration", "<?xml version\xcd\xcd=\"1.0\"?> <KqBody/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safe(c.text), c.safe) << c.why;
}

TEST(StateGuard, BlockHeaderDecidesHowMuchTextIsLookedAt)
{
    const std::string text = "<KqBody>&#x";
    // Four bytes and no length field, so there is no text to judge.
    std::string block = "VC2!";
    // Builds a block with a length field of our choosing, lowest byte first, whatever the real
    // length of the text.
    const auto withLength = [&](std::uint32_t n) {
        std::string b = "VC2!";
        for (int k = 0; k < 4; ++k)
            b += static_cast<char>((n >> (8 * k)) & 0xff);
        return b + text;
    };
    // The text is 11 bytes: 8 for the tag and 3 for the unfinished reference. A length of 11
    // includes the reference and is refused, while 8 stops just before it.
    EXPECT_FALSE(state_guard::isSafeToParse(withLength(11).data(), withLength(11).size()));
    EXPECT_TRUE(state_guard::isSafeToParse(withLength(8).data(), withLength(8).size())) << "the cut-off part is not read";
    // The length claims more than the block holds, so the check must stop at the block's own end,
    // where it still meets the cut reference.
    EXPECT_FALSE(state_guard::isSafeToParse(withLength(1000).data(), withLength(1000).size())) << "only what the block holds";
    EXPECT_TRUE(state_guard::isSafeToParse(withLength(0).data(), withLength(0).size())) << "the framework refuses it";
    EXPECT_TRUE(state_guard::isSafeToParse(block.data(), block.size()));
    // A null pointer must not be read, even when the size beside it says 100.
    EXPECT_TRUE(state_guard::isSafeToParse(nullptr, 100));
}
} // namespace
