/*
 * Packs a processor's saved state into a preset container and gets it back out, working on memory
 * blocks alone. Writing puts the state straight after the header, then the XML, then the list that
 * locates both. Reading goes the other way: the header gives the list's offset, and the list gives
 * the state's. Each offset or count read is checked against the block before it is used to reach
 * further bytes.
 */
#include "VstPresetFile.h"

namespace vst_preset
{
namespace
{
constexpr int headerSize = 4 + 4 + 32 + 8;
constexpr int listEntrySize = 4 + 8 + 8;
constexpr std::int32_t formatVersion = 1;

// The first character lands in the highest byte: "ABCD" gives 0x41424344. The cast to unsigned
// char keeps a character above 127 from being sign-extended over the bytes already shifted in.
std::uint32_t fourCharCode(const char* code)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(code[i]);
    return value;
}

void writeId(juce::MemoryOutputStream& out, const char* id)
{
    out.write(id, 4);
}

// The ampersand has to be replaced first; done later, it would turn the "&lt;" made from a '<'
// into "&amp;lt;".
juce::String xmlEscaped(const juce::String& text)
{
    return text.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;").replace(">", "&gt;");
}

juce::String metaInfoXml(const MetaInfo& info)
{
    auto attribute = [](const char* id, const juce::String& value) {
        return "\t<Attr id=\"" + juce::String(id) + "\" value=\"" + xmlEscaped(value)
               + "\" type=\"string\" flags=\"writeProtected\"/>\n";
    };
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n" + attribute("MediaType", "VstPreset")
           + attribute("PlugInName", info.pluginName) + attribute("PlugInCategory", info.category)
           + attribute("Name", info.presetName) + "</MetaInfo>\n";
}

std::int64_t readInt64(const char* at)
{
    return static_cast<std::int64_t>(juce::ByteOrder::littleEndianInt64(at));
}
} // namespace

juce::String componentClassId(const char* manufacturerCode, const char* pluginCode)
{
    // The wrapper declares its component as {0xABCDEF01, 0x9182FAEB, manufacturer, plug-in}; the
    // container spells those four words in hexadecimal, on every platform.
    juce::String id;
    // Hexadecimal conversion drops leading zeros, so each word is padded to eight digits: 0x1234
    // becomes "00001234". Four words then always give 32 characters.
    for (const auto word : {0xABCDEF01u, 0x9182FAEBu, fourCharCode(manufacturerCode), fourCharCode(pluginCode)})
        id << juce::String::toHexString(static_cast<juce::int64>(word)).paddedLeft('0', 8).toUpperCase();
    return id;
}

juce::MemoryBlock write(const juce::String& classId, const juce::MemoryBlock& componentState, const MetaInfo& info)
{
    jassert(classId.length() == 32);
    const auto xml = metaInfoXml(info);
    const auto xmlSize = static_cast<std::int64_t>(xml.getNumBytesAsUTF8());
    const auto stateSize = static_cast<std::int64_t>(componentState.getSize());

    juce::MemoryOutputStream out;
    writeId(out, "VST3");
    out.writeInt(formatVersion);
    out.write(classId.toRawUTF8(), 32);
    // The list follows both chunks: with 1000 bytes of state and 300 of XML it starts at 48 + 1000
    // + 300 = 1348, the state at 48 and the XML at 1048.
    out.writeInt64(headerSize + stateSize + xmlSize);

    out.write(componentState.getData(), componentState.getSize());
    out.write(xml.toRawUTF8(), static_cast<size_t>(xmlSize));

    writeId(out, "List");
    out.writeInt(2);
    writeId(out, "Comp");
    out.writeInt64(headerSize);
    out.writeInt64(stateSize);
    writeId(out, "Info");
    out.writeInt64(headerSize + stateSize);
    out.writeInt64(xmlSize);
    return out.getMemoryBlock();
}

Expected<Contents> read(const juce::MemoryBlock& file)
{
    const auto* bytes = static_cast<const char*>(file.getData());
    const auto size = static_cast<std::int64_t>(file.getSize());
    if (size < 4 || std::memcmp(bytes, "VST3", 4) != 0)
        return juce::Result::fail("not a VST3 preset file");
    if (size < headerSize)
        return juce::Result::fail("the file is cut short (no complete header)");
    if (juce::ByteOrder::littleEndianInt(bytes + 4) < formatVersion)
        return juce::Result::fail("the file's format version is not one a VST3 preset has");

    const juce::String classId(juce::CharPointer_ASCII(bytes + 8), 32);
    if (!classId.containsOnly("0123456789ABCDEFabcdef"))
        return juce::Result::fail("the file's class id is damaged");

    const auto listOffset = readInt64(bytes + 40);
    // The 8 bytes kept free at the end hold "List" and the count, which are read next. A file of
    // just 48 bytes fails here, as no offset is both at least 48 and at most 40.
    if (listOffset < headerSize || listOffset > size - 8)
        return juce::Result::fail("the file is cut short or damaged (its chunk list is not in it)");
    if (std::memcmp(bytes + listOffset, "List", 4) != 0)
        return juce::Result::fail("the file is damaged (no chunk list where its header says)");

    const auto count = static_cast<std::int64_t>(juce::ByteOrder::littleEndianInt(bytes + listOffset + 4));
    // The division rounds down, so an incomplete entry does not count: 59 bytes after the count
    // hold two entries of 20.
    if (count < 0 || count > (size - listOffset - 8) / listEntrySize)
        return juce::Result::fail("the file is cut short or damaged (its chunk list is incomplete)");

    for (std::int64_t i = 0; i < count; ++i)
    {
        const auto* entry = bytes + listOffset + 8 + i * listEntrySize;
        if (std::memcmp(entry, "Comp", 4) != 0)
            continue;
        const auto offset = readInt64(entry + 4);
        const auto chunkSize = readInt64(entry + 12);
        // The state has to end at or before the list. An offset past the list makes the difference
        // negative, which any positive size exceeds. An empty state is refused too.
        if (offset < headerSize || chunkSize <= 0 || chunkSize > listOffset - offset)
            return juce::Result::fail("the file is cut short or damaged (its state lies outside it)");
        // Upper case matches what componentClassId gives, so the two can be compared directly.
        return Contents{classId.toUpperCase(), juce::MemoryBlock(bytes + offset, static_cast<size_t>(chunkSize))};
    }
    return juce::Result::fail("the file holds no plug-in state");
}
} // namespace vst_preset
