#pragma once

#include <cstddef>

// The framework's XML reader can hang or read past its buffer on some damaged texts: a processing
// instruction followed by text inside an element, a UTF-8 lead byte or a "&#x" cut off by the end
// of the text, a '<' written as an overlong UTF-8 sequence. A saved state never holds any of these,
// so a block whose text shows one is refused before the reader sees it, like any other bad block.
namespace state_guard
{
// True if the XML text of a saved-state block (the bytes after its 8-byte header, as many as the
// length field and the block allow, up to the first zero byte) is safe to hand to the reader.
// A block too short for a header, or with a bad length field, has nothing to read and passes:
// the framework refuses it on its own.
bool isSafeToParse(const void* block, std::size_t sizeInBytes) noexcept;

// The same test on the text itself, `length` bytes or up to the first zero byte.
bool isSafeText(const char* text, std::size_t length) noexcept;
} // namespace state_guard
