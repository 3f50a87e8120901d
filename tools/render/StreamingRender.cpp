/*
 * One buffer carries each block through the whole chain: read, meter, pad with silence, process,
 * trim, write, meter. The order matters because each step works on what the one before left there.
 * The input meter has to run before processBlock overwrites the samples, and the output meter
 * after the write, which leaves an integer format's rounded samples in the buffer.
 */
#include "StreamingRender.h"

#include "Interruption.h"
#include "LoudnessMeter.h"
#include "files/InputFile.h"
#include "files/OutputFormat.h"

StreamResult streamThrough(juce::AudioProcessor& processor, InputFile& input, OutputFile& output,
                           int blockSize, int latency, std::atomic<juce::int64>& written,
                           LoudnessMeter* inputMeter, LoudnessMeter* outputMeter)
{
    const int channels = input.channels();
    const juce::int64 length = input.length();
    // With length 1000, latency 100 and blocks of 512, total is 1100: the blocks hold 512, 512 and
    // 76 samples, take 512, 488 and 0 from the input, and keep 412, 512 and 76, which is 1000
    // again.
    const juce::int64 total = length + latency;

    // The same run of blocks as the one-pass render: full blocks from the start of the input, the
    // last one short, so a product whose output depends on where blocks fall comes out the same.
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 out = 0;
    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        if (interruption::requested())
            return StreamResult::interrupted;
        const int n = static_cast<int>(std::min<juce::int64>(blockSize, total - start));
        block.setSize(channels, n, false, false, true);

        const int fromInput = static_cast<int>(juce::jlimit<juce::int64>(0, n, length - start));
        if (fromInput > 0 && !input.reader().read(&block, 0, fromInput, start, true, true))
            return StreamResult::readFailed;
        if (inputMeter != nullptr && fromInput > 0)
            inputMeter->add(block, 0, fromInput);
        if (fromInput < n)
            for (int c = 0; c < channels; ++c)
                block.clear(c, fromInput, n - fromInput);

        processor.processBlock(block, midi);

        // A latency longer than a block drops whole blocks first: 700 with blocks of 512 drops
        // 512, then 188.
        const int dropped = static_cast<int>(juce::jlimit<juce::int64>(0, n, latency - start));
        const int kept = static_cast<int>(std::min<juce::int64>(n - dropped, length - out));
        if (kept > 0 && !output.write(block, dropped, kept))
            return StreamResult::writeFailed;
        if (outputMeter != nullptr && kept > 0)
            outputMeter->add(block, dropped, kept);
        out += kept;
        written.store(out, std::memory_order_relaxed);
    }
    return StreamResult::done;
}
