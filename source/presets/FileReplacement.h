#pragma once

#include <juce_core/juce_core.h>

// Writes a whole file so that a failure never leaves a damaged one: the bytes go to a temporary
// file beside it, which takes the place of the old one only once the stream reported no error and
// the file holds every byte (a full disk may cut a write short without an error).
namespace file_replacement
{
// Makes the file's folder if it is missing; fails with the file's name and the system's reason.
juce::Result replace(const juce::File& file, const void* data, size_t size);

inline juce::Result replace(const juce::File& file, const juce::MemoryBlock& bytes)
{
    return replace(file, bytes.getData(), bytes.getSize());
}
} // namespace file_replacement
