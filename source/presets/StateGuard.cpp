#include "StateGuard.h"

#include <cstdint>
#include <cstring>

namespace state_guard
{
namespace
{
// Length of the well-formed UTF-8 sequence at text[i] (shortest form, no surrogates, at most
// U+10FFFF), or 0 if there is none within `length`.
std::size_t utf8Sequence(const unsigned char* text, std::size_t i, std::size_t length) noexcept
{
    const unsigned char lead = text[i];
    if (lead < 0x80)
        return 1;
    std::size_t count = 0;
    unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf)
        count = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        count = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        count = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;

    if (i + count > length)
        return 0;
    if (text[i + 1] < low || text[i + 1] > high)
        return 0;
    for (std::size_t k = 2; k < count; ++k)
        if (text[i + k] < 0x80 || text[i + k] > 0xbf)
            return 0;
    return count;
}

bool isEntityCharacter(unsigned char c) noexcept
{
    return c == '#' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An entity reference is complete: '&', a few name or number characters, ';'.
bool completeEntity(const unsigned char* text, std::size_t i, std::size_t length) noexcept
{
    constexpr std::size_t longest = 12;
    std::size_t k = i + 1;
    while (k < length && k - i <= longest && isEntityCharacter(text[k]))
        ++k;
    return k > i + 1 && k < length && text[k] == ';';
}
} // namespace

bool isSafeText(const char* raw, std::size_t length) noexcept
{
    const auto* text = reinterpret_cast<const unsigned char*>(raw);
    const void* zero = std::memchr(text, 0, length);
    if (zero != nullptr)
        length = static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text);

    // The declaration a saved state starts with is the only instruction it holds; it is checked
    // like the rest of the text all the same.
    const bool declared = length >= 5 && std::memcmp(text, "<?xml", 5) == 0;
    if (declared && std::memchr(text, '>', length) == nullptr)
        return false;

    for (std::size_t i = 0; i < length;)
    {
        const unsigned char c = text[i];
        if (c == '<' && i + 1 < length && (text[i + 1] == '?' || text[i + 1] == '!') && !(i == 0 && declared))
            return false;
        if (c == '&' && !completeEntity(text, i, length))
            return false;
        const std::size_t step = utf8Sequence(text, i, length);
        if (step == 0)
            return false;
        i += step;
    }
    return true;
}

bool isSafeToParse(const void* block, std::size_t sizeInBytes) noexcept
{
    if (block == nullptr || sizeInBytes <= 8)
        return true;
    const auto* bytes = static_cast<const unsigned char*>(block);
    const std::uint32_t declared = static_cast<std::uint32_t>(bytes[4]) | (static_cast<std::uint32_t>(bytes[5]) << 8) |
                                   (static_cast<std::uint32_t>(bytes[6]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[7]) << 24);
    if (declared == 0 || declared >= 0x80000000u)
        return true;
    const std::size_t available = sizeInBytes - 8;
    return isSafeText(reinterpret_cast<const char*>(bytes + 8), declared < available ? declared : available);
}
} // namespace state_guard
