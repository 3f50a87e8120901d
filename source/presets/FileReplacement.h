#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file so that a failure never leaves a damaged one: the bytes go to a temporary
// file beside it, every write is checked (a full disk fails the write, not the file's close), and
// only then does the temporary file take the place of the old one.
namespace file_replacement
{
// Makes the file's folder if it is missing; fails with the file's name and the system's reason.
juce::Result replace(const juce::File& file, const void* data, size_t size);

inline juce::Result replace(const juce::File& file, const juce::MemoryBlock& bytes)
{
    return replace(file, bytes.getData(), bytes.getSize());
}
} // namespace file_replacement
