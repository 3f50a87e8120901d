#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

// A picture packed at build time so that a window's opening only decompresses it: its pixel rows
// exactly as the framework's image holds them in memory (blue, green, red, and for a picture with
// transparency premultiplied alpha), rows without padding, in one zstd frame (with its checksum) after a 16-byte
// little-endian header: "TPIX", the layout, three zero bytes, the width and the height.
// Written by tools/artwork/pack, read by artwork::loadImage; nothing here needs the framework.
namespace packed_picture
{
constexpr char magic[4] = {'T', 'P', 'I', 'X'};
constexpr std::size_t headerSize = 16;

// The value is the number of bytes a pixel takes.
enum class Layout : std::uint8_t
{
    bgr = 3,
    premultipliedBgra = 4,
};

struct Header
{
    Layout layout = Layout::bgr;
    std::uint32_t width = 0, height = 0;

    std::size_t pixelBytes() const
    {
        return static_cast<std::size_t>(width) * height * static_cast<std::size_t>(layout);
    }
};

inline void write(const Header& header, unsigned char (&out)[headerSize])
{
    std::memset(out, 0, headerSize);
    std::memcpy(out, magic, sizeof(magic));
    out[4] = static_cast<unsigned char>(header.layout);
    for (int i = 0; i < 4; ++i)
    {
        out[8 + i] = static_cast<unsigned char>(header.width >> (8 * i));
        out[12 + i] = static_cast<unsigned char>(header.height >> (8 * i));
    }
}

// The header of a packed picture, or nothing when the bytes are not one (an encoded picture).
inline std::optional<Header> read(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr || size < headerSize || std::memcmp(bytes, magic, sizeof(magic)) != 0)
        return std::nullopt;
    const auto layout = static_cast<Layout>(bytes[4]);
    if (layout != Layout::bgr && layout != Layout::premultipliedBgra)
        return std::nullopt;
    Header header;
    header.layout = layout;
    for (int i = 0; i < 4; ++i)
    {
        header.width |= static_cast<std::uint32_t>(bytes[8 + i]) << (8 * i);
        header.height |= static_cast<std::uint32_t>(bytes[12 + i]) << (8 * i);
    }
    if (header.width == 0 || header.height == 0 || header.width > 16384 || header.height > 16384)
        return std::nullopt;
    return header;
}
} // namespace packed_picture
