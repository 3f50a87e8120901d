#pragma once

#include <juce_core/juce_core.h>

// An empty folder of a test's own, removed with everything in it (read-only or not) afterwards.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder()
    {
        folder.setReadOnly(false, true);
        folder.deleteRecursively();
    }

    juce::TemporaryFile name;
    const juce::File folder = name.getFile();
};
