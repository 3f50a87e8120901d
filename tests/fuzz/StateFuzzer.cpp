// Restores arbitrary bytes as a product's saved state, as a host does with a damaged, truncated or
// foreign project file. After every restore each parameter must hold a finite value in its range:
// the audio thread ramps towards whatever a parameter holds.
#include "FuzzedProducts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// One processor per product, made once: a host restores onto a live instance too. They and the
// framework live in one static, made after the framework's own statics (its shutdown list is made
// while the processors are built) and so destroyed before them.
struct Session
{
    Session()
    {
        for (size_t i = 0; i < fuzzedVariants.size(); ++i)
            processors[i] = std::make_unique<PyrelleFinish>(fuzzedVariants[i]);
    }

    const juce::ScopedJuceInitialiser_GUI juce; // the parameter trees start timers
    std::array<std::unique_ptr<PyrelleFinish>, fuzzedVariants.size()> processors;
};

Session& session()
{
    static Session instance;
    return instance;
}

[[noreturn]] void fail(const PyrelleFinish& processor, const juce::RangedAudioParameter& parameter, float raw)
{
    std::fprintf(stderr, "%s: parameter %s holds %g (normalised %g), outside %g..%g\n",
                 processor.getName().toRawUTF8(), parameter.getParameterID().toRawUTF8(), static_cast<double>(raw),
                 static_cast<double>(parameter.getValue()),
                 static_cast<double>(parameter.getNormalisableRange().start),
                 static_cast<double>(parameter.getNormalisableRange().end));
    std::abort();
}

void checkParameters(PyrelleFinish& processor)
{
    for (auto* p : processor.getParameters())
    {
        const auto& parameter = dynamic_cast<const juce::RangedAudioParameter&>(*p);
        const float raw = processor.getParameterTree().getRawParameterValue(parameter.getParameterID())->load();
        const float normalised = parameter.getValue();
        const auto& range = parameter.getNormalisableRange();
        if (!std::isfinite(raw) || raw < range.start || raw > range.end || !std::isfinite(normalised) ||
            normalised < 0.0f || normalised > 1.0f)
            fail(processor, parameter, raw);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    auto& processor = *session().processors[data[0] % fuzzedVariants.size()];
    // Each input starts from the defaults, so a finding replays on its own.
    processor.setCurrentProgram(0);
    processor.setStateInformation(data + 1, static_cast<int>(size - 1));
    checkParameters(processor);
    return 0;
}
