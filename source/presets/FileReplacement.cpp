#include "FileReplacement.h"

namespace file_replacement
{
namespace
{
// Other writers may make the same folders at the same moment (a build writes several products'
// presets under one shared folder at once): a folder someone else made is as good, and once one
// level is there the next attempt goes on below it.
juce::Result makeFolder(const juce::File& folder)
{
    auto made = folder.createDirectory();
    for (int attempt = 0; made.failed() && !folder.isDirectory() && attempt < 8; ++attempt)
        made = folder.createDirectory();
    return folder.isDirectory() ? juce::Result::ok() : made;
}
} // namespace

juce::Result replace(const juce::File& file, const void* data, size_t size)
{
    const auto folder = file.getParentDirectory();
    if (const auto made = makeFolder(folder); made.failed())
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": the folder cannot be made: " +
                                  made.getErrorMessage());
    if (file.isDirectory())
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": a folder has that name");

    juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (out.failedToOpen())
            return juce::Result::fail("cannot write " + file.getFullPathName() + ": " +
                                      out.getStatus().getErrorMessage());
        out.write(data, size);
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail("cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }
    // A write cut short (a full disk, a file-size limit) is not reported by the stream, which ignores
    // what its buffer could not hand on; the file's length tells.
    if (const auto written = temporary.getFile().getSize(); written != (juce::int64)size)
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": only " + juce::String(written) +
                                  " of its " + juce::String((juce::int64)size) +
                                  " bytes could be written (the disk may be full)");
    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + file.getFullPathName() + ": it cannot be replaced");
    return juce::Result::ok();
}
} // namespace file_replacement
