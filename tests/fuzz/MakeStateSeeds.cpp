// Writes the state fuzzer's seed corpus into the folder given: every product's saved state at its
// defaults and at changed values, as the processor writes it, and the damaged blocks a host may
// hand over. Each file is the product's index byte followed by the state.
//   telleran-make-state-seeds tests/fuzz/corpus
#include "FuzzedProducts.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"

// Both numbers are written lowest byte first, whatever the machine's own order: 0x21324356 becomes
// 56 43 32 21, the characters V, C, 2, !, and a length of 40 becomes 28 00 00 00.
std::string header(juce::uint32 magic, juce::uint32 length)
{
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i)
    {
        bytes[static_cast<size_t>(i)] = static_cast<char>((magic >> (8 * i)) & 0xff);
        bytes[static_cast<size_t>(4 + i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    }
    return bytes;
}

// A block as the processor writes it: magic, text length, text, terminator.
std::string framed(const std::string& xml, juce::uint32 magic = stateMagic)
{
    // The length counts the text without its terminator, so a framed block is 9 bytes longer than
    // its XML: 8 for the header and 1 for the final zero.
    return header(magic, static_cast<juce::uint32>(xml.size())) + xml + std::string(1, '\0');
}

// Same layout as framed(), but the length is the caller's and may contradict the text that follows
// it.
std::string withLength(const std::string& xml, juce::uint32 length)
{
    return header(stateMagic, length) + xml + std::string(1, '\0');
}

std::string saved(PyrelleFinish& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    // Built from pointer and size, because the block holds zero bytes and a plain C string would
    // end at the first of them.
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// Nothing is escaped: the value goes into the XML byte for byte, which lets a seed carry invalid
// UTF-8. A quote or "<" in it would change the element itself.
std::string param(const char* id, const char* value, const char* tag = "PARAM")
{
    return std::string("<") + tag + " id=\"" + id + "\" value=\"" + value + "\"/>";
}

struct Seed
{
    std::string name;
    // Becomes the file's first byte, which the fuzzer takes modulo the count to pick the
    // processor.
    size_t product; // index into fuzzedVariants
    std::string state;
};

// Positions in fuzzedVariants, not variant numbers: body is 1 here and selects variant 0, master
// is 0 and selects variant -1.
constexpr size_t master = 0, body = 1, tape = 2;

std::vector<Seed> damagedBlocks()
{
    const std::string bodyXml = "<KqBody>" + param("weight", "0.5") + param("body_enabled", "0") + "</KqBody>";
    const std::string masterOpen = "<PyrelleFinish>", masterClose = "</PyrelleFinish>";
    auto masterWith = [&](const std::string& children) { return framed(masterOpen + children + masterClose); };

    // Each block departs from a valid one in one respect, so the name tells what is tested. The
    // lengths surround the edges of a signed 32-bit number: 0xffffffff reads as -1 and 0x7fffffff
    // is the largest positive value. A length of 12 ends the text at "<KqBody><PAR". Among the
    // values, 1e39 is finite as a double but infinite as a float, while -1e400 overflows a double
    // too.
    return {
        {"empty", master, ""},
        {"short-magic-only", master, header(stateMagic, 0).substr(0, 4)},
        {"short-eight-bytes", body, header(stateMagic, 40)},
        {"wrong-magic", body, framed(bodyXml, 0x21334356)},
        {"length-zero", body, withLength(bodyXml, 0)},
        {"length-negative", body, withLength(bodyXml, 0xffffffffu)},
        {"length-most-negative", body, withLength(bodyXml, 0x80000000u)},
        {"length-huge", body, withLength(bodyXml, 0x7fffffffu)},
        {"length-short", body, withLength(bodyXml, 12)},
        {"plain-xml-no-header", body, bodyXml},
        {"unparsable-xml", body, framed("<KqBody><PARAM id=\"weight\" value=\"0.5\"")},
        {"not-xml", master, framed("weight=0.5")},
        {"other-product-tag", master, framed(bodyXml)},
        {"master-state-to-tape", tape, masterWith(param("heat", "0.9"))},
        {"foreign-root-tag", body, framed("<SomeOtherEffect>" + param("weight", "0.5") + "</SomeOtherEffect>")},
        {"nan-inf-values", master,
         masterWith(param("weight", "nan") + param("in", "inf") + param("out", "-inf") + param("heat", "NaN") +
                    param("limiter_release", "1e39") + param("limiter_threshold", "-1e400"))},
        {"non-finite-any-tag", body, framed("<KqBody>" + param("weight", "nan", "X") + "</KqBody>")},
        {"out-of-range-values", master,
         masterWith(param("in", "1000") + param("out", "-1000") + param("air", "-3") + param("limiter_release", "0") +
                    param("body_enabled", "7"))},
        {"unknown-ids", master, masterWith(param("bogus", "1") + param("", "0.5") + param("WEIGHT", "0.5"))},
        {"duplicate-ids", body, framed("<KqBody>" + param("weight", "0.25") + param("weight", "nan") + "</KqBody>")},
        {"missing-and-empty-values", body,
         framed("<KqBody><PARAM id=\"weight\"/>" + param("body_enabled", "") + "</KqBody>")},
        {"text-values", master, masterWith(param("punch", "loud") + param("ignite", "0x10") + param("in", " 3 dB"))},
        {"nested-params", master,
         masterWith("<PARAM id=\"air\" value=\"0.5\">" + param("air", "inf") + "</PARAM>")},
        {"bad-utf8", body, framed("<KqBody>" + param("weight", "\xff\xfe") + "</KqBody>")},
        // What the fuzzer found in the framework's XML reading: a processing instruction followed
        // by text never returns (also when its "<" is an overlong UTF-8 sequence); text ending in
        // a lead byte or in "&#x" is read past its end.
        {"found-instruction-then-text", body, framed("<KqBody><?x?>b</KqBody>")},
        {"found-overlong-instruction", body, framed("<KqBody>\xc0\xbc?x?>b</KqBody>")},
        {"found-lead-byte-at-end", body, framed("<KqBody>\xff")},
        {"found-reference-at-end", body, framed("<KqBody>&#x")},
    };
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Declared before the processors so that it outlives them: the framework must be up for as
    // long as they exist.
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();

    std::vector<Seed> seeds;
    for (size_t i = 0; i < fuzzedVariants.size(); ++i)
    {
        PyrelleFinish processor(fuzzedVariants[i]);
        // The last word of the product's name, in lower case, starts the file name. Two products
        // ending in the same word would overwrite each other's seeds.
        const auto name = processor.getName().fromLastOccurrenceOf(" ", false, false).toLowerCase().toStdString();
        seeds.push_back({name + "-default", i, saved(processor)});

        // A fixed seed per product, 7919 for the first and 15838 for the second, makes a rerun
        // produce the same values.
        juce::Random random(7919 * (static_cast<juce::int64>(i) + 1));
        random.nextInt(); // the first draw of a small seed is close to 0
        // Switches are inverted, which is sure to differ from the default. Other parameters get a
        // normalised value from 0.1 up to 0.9, away from the ends of their range: a draw of 0.25
        // gives 0.3.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost(dynamic_cast<juce::AudioParameterBool*>(p) != nullptr
                                         ? 1.0f - p->getDefaultValue()
                                         : 0.1f + 0.8f * random.nextFloat());
        seeds.push_back({name + "-changed", i, saved(processor)});
    }
    for (auto& seed : damagedBlocks())
        seeds.push_back(std::move(seed));

    for (const auto& seed : seeds)
    {
        // The index byte is there even when the state is empty, so the "empty" seed is a file of
        // one byte and gets past the fuzzer's check for size 0.
        const std::string bytes = std::string(1, static_cast<char>(seed.product)) + seed.state;
        if (!folder.getChildFile(seed.name).replaceWithData(bytes.data(), bytes.size()))
            return 1;
    }
    std::printf("%zu seeds in %s\n", seeds.size(), folder.getFullPathName().toRawUTF8());
    return 0;
}
