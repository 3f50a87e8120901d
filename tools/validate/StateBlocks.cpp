/*
 * Splits a plug-in state saved by a host into the product's own bytes and the wrapping around
 * them, and builds families of damaged product blocks to put back in that wrapping.
 * WrappedState::read() has to succeed before with() is used, because with() rebuilds the host
 * state from the XML and trailer that read() kept. badBlocks() makes blocks with wrong headers,
 * foreign roots or random content, while mutatedBlocks() starts from a real block and changes
 * bytes, length, values or ids. Random choices use fixed seeds, so the same input gives the same
 * named blocks on every run.
 */
#include "StateBlocks.h"

#include <climits>

namespace validate
{
namespace
{
constexpr const char* wrapperMarker = "JUCEPrivateData";
constexpr const char* productTags[] = {"KqBody",   "KqTape",    "KqSheen",
                                       "KqAttack", "KqDensity", "PyrelleFinish"};
// Mixes non-finite words, numbers out of range and text that is not a plain decimal. 1e38 still
// fits a float, 3.5e38 is just past the largest one (about 3.4e38), and 1e300 fits only a double.
constexpr const char* badValues[] = {"nan", "-nan", "inf", "-inf", "1e38", "3.5e38", "1e300",  "-1e30",
                                     "-5",  "2",    "abc", "",     "0x10", "1,5",    "  0.5  "};

// The framework's XML-in-binary layout: magic, declared length of the text, the text, a zero.
juce::MemoryBlock binaryBlock(const juce::String& text, juce::int64 declaredLength,
                              const char* magic = "VC2!")
{
    // The declared length is written as given and never compared with the text, which lets a
    // caller make the header lie. The header is 8 bytes, so an empty text gives a block of 9.
    juce::MemoryOutputStream out;
    out.write(magic, 4);
    out.writeInt(static_cast<int>(declaredLength));
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    return out.getMemoryBlock();
}

juce::MemoryBlock binaryBlock(const juce::String& text)
{
    // The honest form: the declared length counts the closing zero too, so "abc" declares 4 and
    // the block is 12 bytes long.
    return binaryBlock(text, static_cast<juce::int64>(text.getNumBytesAsUTF8()) + 1);
}

juce::MemoryBlock binaryBlock(const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

juce::MemoryBlock randomBytes(size_t length, juce::int64 seed)
{
    juce::MemoryBlock block(length);
    juce::Random random(seed);
    for (size_t i = 0; i < length; ++i)
        block[i] = static_cast<char>(random.nextInt(256));
    return block;
}

juce::String textOf(const juce::XmlElement& xml)
{
    return xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void addValueMutations(const juce::XmlElement& real, std::vector<NamedBlock>& blocks)
{
    for (int i = 0; i < real.getNumChildElements(); ++i)
    {
        const auto id = real.getChildElement(i)->getStringAttribute("id");
        for (const auto* value : badValues)
        {
            // A fresh copy for each value keeps every other parameter intact, so a failure points
            // at one id and one value. A child gives 15 blocks here and 3 more below.
            juce::XmlElement xml(real);
            xml.getChildElement(i)->setAttribute("value", value);
            blocks.push_back({"value of " + id + " = '" + value + "'", binaryBlock(xml)});
        }
        // The same values under an element that is not called PARAM: the tree finds parameters
        // by their id attribute, whatever the element's name.
        for (const auto* value : {"nan", "inf", "-1e30"})
        {
            juce::XmlElement xml(real);
            xml.getChildElement(i)->setTagName("PARAMETER");
            xml.getChildElement(i)->setAttribute("value", value);
            blocks.push_back(
                {"value of " + id + " = '" + value + "' under another element name", binaryBlock(xml)});
        }
    }
}

void addIdentifierMutations(const juce::XmlElement& real, std::vector<NamedBlock>& blocks)
{
    // Applies one edit to its own copy of the real XML, so edits never add up from one block to
    // the next.
    auto edited = [&](const juce::String& name, auto&& edit)
    {
        juce::XmlElement xml(real);
        edit(xml);
        blocks.push_back({name, binaryBlock(xml)});
    };
    edited("an unknown id added",
           [](auto& x)
           {
               auto* p = x.createNewChildElement("PARAM");
               p->setAttribute("id", "unknown_parameter");
               p->setAttribute("value", 0.5);
           });
    edited("every id unknown",
           [](auto& x)
           {
               for (auto* p : x.getChildIterator())
                   p->setAttribute("id", p->getStringAttribute("id") + "_x");
           });
    edited("every id missing",
           [](auto& x)
           {
               for (auto* p : x.getChildIterator())
                   p->removeAttribute("id");
           });
    edited("every value missing",
           [](auto& x)
           {
               for (auto* p : x.getChildIterator())
                   p->removeAttribute("value");
           });
    edited("every parameter twice, the second one NaN",
           [](auto& x)
           {
               // The count is taken before the loop because each copy is appended to the same
               // element. With three parameters, indexes 0 to 2 stay the originals and 3 to 5
               // become the NaN copies; testing the live count would never end.
               const int n = x.getNumChildElements();
               for (int i = 0; i < n; ++i)
               {
                   auto* copy = new juce::XmlElement(*x.getChildElement(i));
                   copy->setAttribute("value", "nan");
                   x.addChildElement(copy);
               }
           });
    edited("no parameters", [](auto& x) { x.deleteAllChildElements(); });
    edited("parameters nested one level down",
           [](auto& x)
           {
               auto* group = new juce::XmlElement("GROUP");
               // Passing false detaches the child without deleting it, and the group then owns it.
               // The group joins the root only after the loop; added earlier, it would in time be
               // the first child itself and be moved into itself.
               while (auto* p = x.getFirstChildElement())
               {
                   x.removeChildElement(p, false);
                   group->addChildElement(p);
               }
               x.addChildElement(group);
           });
    edited("a 1 MB attribute",
           [](auto& x) { x.setAttribute("junk", juce::String::repeatedString("x", 1 << 20)); });
}
} // namespace

juce::Result WrappedState::read(const juce::MemoryBlock& hostState)
{
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
        return juce::Result::fail("the host's state holds no component state");
    host = *xml;

    juce::MemoryBlock component;
    component.fromBase64Encoding(host.getChildByName("IComponent")->getAllSubText());
    const auto markerLength = std::strlen(wrapperMarker);
    const auto size = component.getSize();
    const auto* bytes = static_cast<const char*>(component.getData());
    // Besides the marker, the trailer has 16 bytes of its own, so with the 15-character marker
    // anything under 31 bytes is refused. This also keeps the pointer arithmetic here and below
    // inside the block.
    if (size < markerLength + 16 ||
        std::memcmp(bytes + size - markerLength, wrapperMarker, markerLength) != 0)
        return juce::Result::fail("the component state does not end in the wrapper's trailer");

    juce::int64 privateSize = 0;
    // The size of the private data sits in the 8 bytes just before the marker; memcpy is used
    // since that position need not be aligned.
    std::memcpy(&privateSize, bytes + size - markerLength - 8, 8);
    const auto trailerSize = static_cast<size_t>(privateSize) + 16 + markerLength;
    // A negative size has to be refused by itself: -1 wraps to a trailer of 30 bytes, which could
    // pass the comparison. With a private size of 20 the trailer is 51 bytes, so a component of
    // 1051 bytes leaves 1000 for the product.
    if (privateSize < 0 || trailerSize > size)
        return juce::Result::fail("the wrapper's trailer is damaged");

    product.replaceAll(bytes, size - trailerSize);
    trailer.replaceAll(bytes + size - trailerSize, trailerSize);
    return juce::Result::ok();
}

juce::MemoryBlock WrappedState::with(const juce::MemoryBlock& block) const
{
    // The trailer goes back unchanged behind the new block, so the wrapper still finds its marker
    // at the end whatever the block holds.
    juce::MemoryBlock component(block);
    component.append(trailer.getData(), trailer.getSize());
    juce::XmlElement xml(host);
    auto* child = xml.getChildByName("IComponent");
    // The old text must go first, or the new encoding would be added after it and both would be
    // read as one string.
    child->deleteAllTextElements();
    child->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(xml, state);
    return state;
}

std::vector<NamedBlock> badBlocks(const juce::MemoryBlock& real)
{
    std::vector<NamedBlock> blocks;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(real.getData(), static_cast<int>(real.getSize()));
    // If the real block does not parse, a placeholder text still feeds the header cases, and the
    // cases that edit the XML are left out.
    const auto text = xml != nullptr ? textOf(*xml) : juce::String("<Unreadable/>");
    const auto textLength = static_cast<juce::int64>(text.getNumBytesAsUTF8()) + 1;

    blocks.push_back({"empty", {}});
    blocks.push_back({"4 bytes", juce::MemoryBlock("VC2!", 4)});
    // Cutting the 9 bytes to 8 leaves a complete header that promises 100 bytes with none behind
    // it.
    blocks.push_back({"8 bytes", juce::MemoryBlock(binaryBlock({}, 100).getData(), 8)});
    blocks.push_back({"wrong magic", binaryBlock(text, textLength, "VC3!")});
    blocks.push_back({"zero length", binaryBlock(text, 0)});
    blocks.push_back({"negative length", binaryBlock(text, -1)});
    blocks.push_back({"most negative length", binaryBlock(text, INT_MIN)});
    blocks.push_back({"length past the end", binaryBlock(text, textLength + 1000)});
    blocks.push_back({"largest length", binaryBlock(text, INT_MAX)});
    blocks.push_back(
        {"plain XML without the header", juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8())});
    // The declared length fits the halved text, so the header is consistent and the XML alone is
    // broken.
    blocks.push_back({"XML that does not parse", binaryBlock(text.substring(0, text.length() / 2))});
    blocks.push_back({"not XML", binaryBlock("this is not a saved state")});
    if (xml != nullptr)
    {
        // The block's own root tag is skipped, since setting it again would change nothing.
        for (const auto* tag : productTags)
            if (!xml->hasTagName(tag))
            {
                juce::XmlElement foreign(*xml);
                foreign.setTagName(tag);
                blocks.push_back({juce::String("the root tag of ") + tag, binaryBlock(foreign)});
            }
        blocks.push_back({"the root alone", binaryBlock(juce::XmlElement(xml->getTagName()))});
    }
    int seed = 0;
    for (size_t length : {1, 8, 9, 64, 1000, 65536})
        blocks.push_back({"random bytes, " + juce::String(length), randomBytes(length, ++seed)});
    auto header = binaryBlock({}, 200);
    // Drops the closing zero so that the random bytes start right after the header, which declares
    // exactly the 200 that follow.
    header.setSize(8);
    header.append(randomBytes(200, ++seed).getData(), 200);
    blocks.push_back({"a valid header, then random bytes", header});
    return blocks;
}

std::vector<NamedBlock> mutatedBlocks(const juce::MemoryBlock& real, int flips)
{
    std::vector<NamedBlock> blocks;
    const auto size = real.getSize();
    juce::Random random(17);
    for (int i = 0; i < flips && size > 0; ++i)
    {
        auto block = real;
        const auto at = static_cast<size_t>(random.nextInt(static_cast<int>(size)));
        // The XOR operand runs from 1 to 255 and is never 0, so the chosen byte always changes.
        block[at] = static_cast<char>(block[at] ^ (1 + random.nextInt(255)));
        blocks.push_back({"byte " + juce::String(static_cast<int>(at)) + " changed", block});
    }

    constexpr int cuts = 24;
    for (int i = 0; i <= cuts; ++i)
    {
        // The cap at size - 1 makes the last cut a real one: 1000 bytes give 0, 41, 83 and so on,
        // then 999 instead of 1000. For an empty block the other operand is 0, so every cut is
        // empty.
        const auto length = std::min(size - 1, size * static_cast<size_t>(i) / cuts);
        blocks.push_back({"cut to " + juce::String(static_cast<int>(length)) + " bytes",
                          juce::MemoryBlock(real.getData(), length)});
    }

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(real.getData(), static_cast<int>(size)))
    {
        addValueMutations(*xml, blocks);
        addIdentifierMutations(*xml, blocks);
    }
    return blocks;
}
} // namespace validate
