/*
 * Opens an audio file by its extension, checks that the renderer can take it, and measures how
 * many frames it really holds. The measuring depends on the format: FLAC is probed with libFLAC
 * seeks on a second stream, WAV and AIFF by reading single frames through a stream that counts
 * missing bytes, and the other formats keep their reader's own count. Both probes try the last
 * declared frame first, so an intact file costs one attempt, and bisect only when that fails. An
 * object is handed out only once its length is known to be above zero.
 */
#include "InputFile.h"

#include "AudioCodecs.h"

#include <FLAC/stream_decoder.h>

namespace
{
bool isUncompressed(const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}

// libFLAC reads the file through the framework's stream, which opens any path on any system.
struct FlacSource
{
    // On entry `bytes` is the room in the buffer, on return what was put there. Nothing read and a
    // failed read both count as the end of the stream, so a cut file ends the search for a frame
    // instead of stalling it.
    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                              void* data)
    {
        auto& in = *static_cast<juce::InputStream*>(data);
        const auto got = in.read(buffer, static_cast<int>(*bytes));
        *bytes = static_cast<size_t>(std::max(0, got));
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                       : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder*, FLAC__uint64 to, void* data)
    {
        return static_cast<juce::InputStream*>(data)->setPosition(static_cast<juce::int64>(to))
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* at, void* data)
    {
        *at = static_cast<FLAC__uint64>(static_cast<juce::InputStream*>(data)->getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder*, FLAC__uint64* bytes, void* data)
    {
        *bytes = static_cast<FLAC__uint64>(static_cast<juce::InputStream*>(data)->getTotalLength());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool eof(const FLAC__StreamDecoder*, void* data)
    {
        return static_cast<juce::InputStream*>(data)->isExhausted();
    }
    // The decoded audio is thrown away: only whether a seek succeeds matters here.
    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                                const FLAC__int32* const[], void*)
    {
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
};

// Frames a FLAC file can decode, by seeking: libFLAC fails a seek to a frame the file does not
// hold, where the framework's reader would give silence.
juce::int64 flacFramesHeld(const juce::File& file, juce::int64 declared)
{
    // A second stream on the same file, so the seeks leave the position of the reader's own stream
    // alone. It is declared before the decoder that uses it and outlives it.
    juce::FileInputStream in(file);
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr || !in.openedOk())
    {
        FLAC__stream_decoder_delete(decoder);
        return declared;
    }
    // Stays at the header's count if the decoder cannot be started, as it does when the file
    // cannot be opened above.
    juce::int64 held = declared;
    if (FLAC__stream_decoder_init_stream(decoder, FlacSource::read, FlacSource::seek, FlacSource::tell,
                                         FlacSource::length, FlacSource::eof, FlacSource::write, nullptr,
                                         FlacSource::error, &in) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        const auto reaches = [decoder](juce::int64 frame)
        {
            if (FLAC__stream_decoder_seek_absolute(decoder, static_cast<FLAC__uint64>(frame)))
                return true;
            // A failed seek leaves libFLAC in an error state, and it must be flushed before the
            // next seek can work.
            FLAC__stream_decoder_flush(decoder);
            return false;
        };
        if (!reaches(declared - 1))
        {
            // The largest frame a seek reaches; the file holds everything before it.
            juce::int64 low = 0, high = declared - 1;
            // Not even the first frame can be reached: a `high` of 0 skips the bisection and
            // yields a length of 0.
            if (!reaches(0))
                high = 0;
            while (high - low > 1)
            {
                // `low` can be reached and `high` cannot. With 10 frames declared and 6 held, the
                // pair goes from 0, 9 to 4, 9, then 4, 6, then 5, 6, and the length is 5 + 1 = 6.
                const auto middle = low + (high - low) / 2;
                (reaches(middle) ? low : high) = middle;
            }
            held = high == 0 ? 0 : low + 1;
        }
        FLAC__stream_decoder_finish(decoder);
    }
    FLAC__stream_decoder_delete(decoder);
    return held;
}
} // namespace

// Between the reader and the file: counts the bytes a read asked for and did not get. The
// framework's WAV and AIFF readers ask only for bytes inside the data their header declares, so
// any missing byte is one the header promised and the file does not hold.
class InputFile::StreamGuard : public juce::InputStream
{
public:
    explicit StreamGuard(juce::InputStream* source) : inner(source) {}

    juce::int64 getTotalLength() override { return inner->getTotalLength(); }
    bool isExhausted() override { return inner->isExhausted(); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool setPosition(juce::int64 position) override { return inner->setPosition(position); }
    int read(void* destination, int bytes) override
    {
        const int got = inner->read(destination, bytes);
        // Asking for 6 bytes and getting 4 adds 2; a negative result counts as nothing read and
        // adds all 6.
        missing += std::max(0, bytes - std::max(0, got));
        return got;
    }

    // Adds up over reads until the caller sets it back to 0.
    juce::int64 missing = 0;

private:
    std::unique_ptr<juce::InputStream> inner;
};

InputFile::InputFile(const juce::File& source, std::unique_ptr<juce::AudioFormatReader> reader,
                     StreamGuard* guard)
    : file(source), formatReader(std::move(reader)), stream(guard)
{
}

InputFile::~InputFile() = default;

Expected<std::unique_ptr<InputFile>> InputFile::open(const juce::File& file)
{
    if (!file.existsAsFile())
        return juce::Result::fail("no audio file at " + file.getFullPathName());

    juce::AudioFormatManager formats;
    audio_codecs::registerReaders(formats);
    std::unique_ptr<juce::AudioFormatReader> reader;
    StreamGuard* guard = nullptr;
    // Only the first format that accepts the file's extension is tried, so a file with the wrong
    // extension is reported as unreadable, not offered to the other formats.
    for (auto* format : formats)
        if (format->canHandleFile(file))
        {
            auto opened = file.createInputStream();
            if (opened == nullptr)
                return juce::Result::fail("cannot open " + file.getFullPathName());
            // Read a block at a time, a sample at a time with --block 1: the buffer spares a
            // system call for each read.
            guard = new StreamGuard(new juce::BufferedInputStream(opened.release(), 1 << 17, true));
            // The reader owns the guard from here. With `true` a failed open deletes it too,
            // leaving `guard` dangling, so the null check below has to return before anything uses
            // it.
            reader.reset(format->createReaderFor(guard, true));
            break;
        }
    if (reader == nullptr)
        return juce::Result::fail("unreadable or unsupported audio file: " + file.getFullPathName());
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail("only mono and stereo files are supported: " + file.getFullPathName());
    // Written as a negated range so that a NaN rate, which fails every comparison, is refused as
    // well.
    if (!(reader->sampleRate >= 8000.0 && reader->sampleRate <= 768000.0))
        return juce::Result::fail("unsupported sample rate " + juce::String(reader->sampleRate) +
                                  " Hz: " + file.getFullPathName());

    std::unique_ptr<InputFile> input(new InputFile(file, std::move(reader), guard));
    // Measuring reads through the finished object's reader and guard, so it can run only after
    // construction.
    input->held = input->measureLength();
    if (input->held <= 0)
        return juce::Result::fail((input->declared() > 0
                                       ? "the file holds no audio of what its header declares: "
                                       : "the file holds no audio: ") +
                                  file.getFullPathName());
    // The limit is 1,073,741,823 frames, about 6.2 hours at 48 kHz.
    if (input->held > std::numeric_limits<int>::max() / 2)
        return juce::Result::fail("unsupported audio length: " + file.getFullPathName());
    return input;
}

juce::int64 InputFile::measureLength()
{
    const auto declaredLength = declared();
    if (declaredLength <= 0)
        return 0;
    // libFLAC fills a buffer of its own, so a short read near the end is normal there and the
    // guard's count would prove nothing.
    if (formatReader->getFormatName() == "FLAC file")
        return flacFramesHeld(file, declaredLength);
    if (!isUncompressed(*formatReader))
        return declaredLength; // Ogg and MP3 readers count what they find

    // Whether the file holds frame `frame` whole; the largest such frame ends what it holds.
    juce::AudioBuffer<float> one(channels(), 1);
    const auto holds = [&](juce::int64 frame)
    {
        // The count has to start from 0 for each probe, or one missing byte would fail all the
        // later ones.
        stream->missing = 0;
        return formatReader->read(&one, 0, 1, frame, true, true) && stream->missing == 0;
    };
    if (holds(declaredLength - 1))
        return declaredLength;
    if (!holds(0))
        return 0;
    // `low` is held and `high` is not. With 5 stereo 16-bit frames declared (20 bytes) and 10
    // bytes present, frame 2 has only half its bytes and fails, frame 1 passes, and the length is
    // 2.
    juce::int64 low = 0, high = declaredLength - 1;
    while (high - low > 1)
    {
        const auto middle = low + (high - low) / 2;
        (holds(middle) ? low : high) = middle;
    }
    return low + 1;
}

juce::String InputFile::shortfall() const
{
    const auto secondsOf = [this](juce::int64 frames)
    { return juce::String(static_cast<double>(frames) / sampleRate(), 2) + " s"; };
    return file.getFullPathName() + ": the file holds " + secondsOf(held) + " of the " +
           secondsOf(declared()) + " its header declares; only what it holds is rendered";
}
