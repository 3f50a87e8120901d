// telleran-artwork-pack INPUT.png OUTPUT.pixels
// Decodes the PNG as the framework's PNG reader does (the same libpng, the same transforms: 8 bits
// per channel, palette and grey expanded to RGB, a filler alpha) and lays out its pixels as the
// framework's image does (RGB pictures as blue, green, red; pictures with transparency as blue,
// green, red, alpha, premultiplied with the framework's rounding), then packs them (see
// editor/PackedPicture.h). The editor's tests hold the result against the framework's own decoding.
#include "editor/PackedPicture.h"

#include <png.h>
#include <zstd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int compressionLevel = 19; // once per build of the pictures; decompression is as fast

struct Decoded
{
    packed_picture::Header header;
    std::vector<unsigned char> pixels;
};

struct Reading
{
    const std::vector<unsigned char>& bytes;
    std::size_t position = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto& reading = *static_cast<Reading*>(png_get_io_ptr(png));
    if (reading.position + count > reading.bytes.size())
        png_error(png, "truncated");
    std::copy_n(reading.bytes.begin() + static_cast<std::ptrdiff_t>(reading.position), count, out);
    reading.position += count;
}

// The framework's premultiplication, channel by channel.
unsigned char premultiplied(unsigned char channel, unsigned char alpha)
{
    if (alpha == 0xff)
        return channel;
    if (alpha == 0)
        return 0;
    return static_cast<unsigned char>((channel * alpha + 0x7f) >> 8);
}

bool decode(const std::vector<unsigned char>& bytes, Decoded& decoded, std::string& error)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        error = "libpng could not start";
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Reading reading{bytes};
    std::vector<unsigned char> rgba;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        error = "not a PNG libpng can read";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reading, readFromMemory);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_expand(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);

    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (png_uint_32 y = 0; y < height; ++y)
        rows.push_back(rgba.data() + static_cast<std::size_t>(y) * width * 4);
    png_read_image(png, rows.data());
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);

    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    decoded.header.layout = alpha ? packed_picture::Layout::premultipliedBgra : packed_picture::Layout::bgr;
    decoded.header.width = width;
    decoded.header.height = height;
    decoded.pixels.clear();
    decoded.pixels.reserve(decoded.header.pixelBytes());
    for (std::size_t i = 0; i < rgba.size(); i += 4)
    {
        const unsigned char a = alpha ? rgba[i + 3] : 0xff;
        for (const int channel : {2, 1, 0})
            decoded.pixels.push_back(premultiplied(rgba[i + static_cast<std::size_t>(channel)], a));
        if (alpha)
            decoded.pixels.push_back(a);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: telleran-artwork-pack INPUT.png OUTPUT.pixels\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty())
    {
        std::fprintf(stderr, "telleran-artwork-pack: cannot read %s\n", argv[1]);
        return 1;
    }

    Decoded decoded;
    std::string error;
    if (!decode(bytes, decoded, error))
    {
        std::fprintf(stderr, "telleran-artwork-pack: %s: %s\n", argv[1], error.c_str());
        return 1;
    }

    std::vector<char> packed(packed_picture::headerSize + ZSTD_compressBound(decoded.pixels.size()));
    unsigned char header[packed_picture::headerSize];
    packed_picture::write(decoded.header, header);
    std::copy(std::begin(header), std::end(header), packed.begin());
    // With the frame's checksum, damaged bytes fail to unpack instead of giving wrong pixels.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, compressionLevel);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    const auto compressed = ZSTD_compress2(context, packed.data() + packed_picture::headerSize,
                                           packed.size() - packed_picture::headerSize, decoded.pixels.data(),
                                           decoded.pixels.size());
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(compressed))
    {
        std::fprintf(stderr, "telleran-artwork-pack: %s: %s\n", argv[1], ZSTD_getErrorName(compressed));
        return 1;
    }
    packed.resize(packed_picture::headerSize + compressed);

    // Written under another name first, so that an interrupted build leaves no half file behind.
    const std::string target = argv[2], partial = target + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
        if (!out)
        {
            std::fprintf(stderr, "telleran-artwork-pack: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), target.c_str()) != 0)
    {
        std::fprintf(stderr, "telleran-artwork-pack: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
