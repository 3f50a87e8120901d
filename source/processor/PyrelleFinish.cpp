#include "PyrelleFinish.h"

#include "processor/EditorFactory.h"
#include "processor/ParameterLayout.h"
#include "presets/StateGuard.h"

#include <cmath>

namespace
{
constexpr float switchOnThreshold = 0.5f;

// A value the framework would read as infinite or NaN must not reach a parameter: the audio
// thread would ramp towards it. The framework gives any child whose "id" names a parameter to that
// parameter, whatever its tag, so every such entry is checked; a bad one is dropped and the
// parameter keeps its value. Entries naming no parameter stay as they are: they are written back.
void removeNonFiniteParameterValues(juce::XmlElement& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* child = state.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (parameters.getParameter(child->getStringAttribute("id")) != nullptr && child->hasAttribute("value"))
        {
            const auto value = child->getDoubleAttribute("value");
            if (!std::isfinite(value) || !std::isfinite(static_cast<float>(value)))
                state.removeChildElement(child, true);
        }
        child = next;
    }
}

// A parameter the saved state does not mention keeps its current value and is written on the
// next save. The framework's tree would reset it to its default, so the state is completed first.
void addMissingParameters(juce::XmlElement& state, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr || state.getChildByAttribute("id", ranged->getParameterID()) != nullptr)
            continue;
        auto* child = state.createNewChildElement("PARAM");
        child->setAttribute("id", ranged->getParameterID());
        child->setAttribute("value", parameters.getRawParameterValue(ranged->getParameterID())->load());
    }
}
} // namespace

PyrelleFinish::PyrelleFinish(int productVariant)
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      variant(productVariant),
      parameters(*this, nullptr, stateTypeFor(productVariant), createParameterLayout(productVariant))
{
    if (isFullChain(variant))
    {
        for (int slot = 0; slot < numChainSlots; ++slot)
            slotValues[static_cast<size_t>(slot)] = parameters.getRawParameterValue(slotParameterIds[slot]);
        for (const auto& row : sectionTable)
            slotValues[static_cast<size_t>(switchIndexOfSlot(static_cast<int>(row.slot)))] =
                parameters.getRawParameterValue(row.enableId);
        limiterEnabledValue = parameters.getRawParameterValue(limiterEnabledId);
        limiterThresholdValue = parameters.getRawParameterValue(limiterThresholdId);
        limiterReleaseValue = parameters.getRawParameterValue(limiterReleaseId);
    }
    else
    {
        const auto& row = sectionTable[variant];
        slotValues[static_cast<size_t>(row.slot)] = parameters.getRawParameterValue(row.amountId);
        slotValues[static_cast<size_t>(switchIndexOfSlot(static_cast<int>(row.slot)))] =
            parameters.getRawParameterValue(row.enableId);
    }

    // Hosts may read the latency before the first activation and keep what they saw.
    setLatencySamples(SignalChain::oversamplingLatency());
}

PyrelleFinish::~PyrelleFinish() = default;

const juce::String PyrelleFinish::getName() const
{
    return productNameFor(variant);
}

ChainControls PyrelleFinish::readControls() const noexcept
{
    ChainControls controls;
    for (int slot = 0; slot < numChainSlots; ++slot)
    {
        const auto* value = slotValues[static_cast<size_t>(slot)];
        if (value == nullptr)
            continue;
        const bool isSection = slot != inputGainSlot && slot != outputGainSlot;
        if (isSection)
        {
            const auto* enabled = slotValues[static_cast<size_t>(switchIndexOfSlot(slot))];
            if (enabled == nullptr || enabled->load(std::memory_order_relaxed) < switchOnThreshold)
                continue;
        }
        controls.slotTargets[static_cast<size_t>(slot)] = value->load(std::memory_order_relaxed);
    }

    if (limiterEnabledValue != nullptr)
    {
        controls.limiterOn = limiterEnabledValue->load(std::memory_order_relaxed) >= switchOnThreshold;
        controls.limiterThreshold = limiterThresholdValue->load(std::memory_order_relaxed);
        controls.limiterRelease = limiterReleaseValue->load(std::memory_order_relaxed);
    }
    return controls;
}

void PyrelleFinish::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Only a host's instance: our own tools and tests make processors that never show a window.
    if (editorArtwork == nullptr && wrapperType != wrapperType_Undefined)
        editorArtwork = prepareEditorArtwork(variant);
    displayAnalysis.prepare(sampleRate);
    chain.prepare(sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels(),
                  isFullChain(variant), readControls());
    setLatencySamples(chain.getLatencySamples());
    hostBypass.prepare(chain.getLatencySamples(), chain.getMaxBlock(), sampleRate);
}

void PyrelleFinish::releaseResources()
{
    chain.release();
}

void PyrelleFinish::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render(buffer, false);
}

void PyrelleFinish::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render(buffer, true);
}

void PyrelleFinish::render(juce::AudioBuffer<float>& buffer, bool bypassed)
{
    // Unprepared, the audio passes unchanged, bypassed or not.
    if (!chain.isPrepared())
        return;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min(buffer.getNumChannels(), SignalChain::maxChannels);
    // A host flushing parameters hands over no samples, and an embedding one may hand over no
    // channels: there is nothing to process.
    if (numChannels == 0 || numSamples <= 0)
        return;

    // The display analysis runs filters on the input too: the whole block runs without denormals.
    juce::ScopedNoDenormals noDenormals;

    const int maxBlock = chain.getMaxBlock();
    auto* const* channels = buffer.getArrayOfWritePointers();

    try
    {
        for (int start = 0; start < numSamples; start += maxBlock)
        {
            const int length = std::min(maxBlock, numSamples - start);
            std::array<float*, SignalChain::maxChannels> chunk{};
            for (int k = 0; k < numChannels; ++k)
                chunk[static_cast<size_t>(k)] = channels[k] + start;

            // The editor is shown the input as it arrives, before any gain or cleaning.
            if (!bypassed && analysis.active.load(std::memory_order_relaxed))
            {
                const auto* inputGain = slotValues[inputGainSlot];
                const float inputGainDb =
                    inputGain != nullptr ? inputGain->load(std::memory_order_relaxed) : 0.0f;
                displayAnalysis.analyse(chunk.data(), numChannels, length,
                                        inputGain != nullptr ? &inputGainDb : nullptr, getPlayHead(),
                                        analysis);
            }

            hostBypass.takeInput(chunk.data(), numChannels, length, bypassed);
            const float reduction = chain.processChunk(chunk.data(), numChannels, length, readControls());
            hostBypass.mixOutput(chunk.data(), numChannels, length);
            limiterReduction.store(hostBypass.isFullyBypassed() ? 0.0f : reduction, std::memory_order_relaxed);
        }
    }
    catch (...)
    {
        // Unreachable by construction (the chain feeds the limiter only what it accepts); a host
        // must still never see an exception from the audio thread.
        buffer.clear();
    }
}

juce::AudioProcessorEditor* PyrelleFinish::createEditor()
{
    return createEditorFor(*this, parameters, &limiterReduction, &analysis, variant);
}

void PyrelleFinish::setCurrentProgram(int index)
{
    if (index != 0)
        return;

    // Only parameters that actually move notify the host.
    for (auto* parameter : getParameters())
    {
        const float defaultValue = parameter->getDefaultValue();
        const float current = parameter->getValue();
        if (defaultValue != current || std::isnan(defaultValue) || std::isnan(current))
            parameter->setValueNotifyingHost(defaultValue);
    }
}

const juce::String PyrelleFinish::getProgramName(int index)
{
    return index == 0 ? "Default" : juce::String();
}

void PyrelleFinish::getStateInformation(juce::MemoryBlock& destData)
{
    destData.reset();
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary(*xml, destData);
}

void PyrelleFinish::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || !state_guard::isSafeToParse(data, static_cast<size_t>(sizeInBytes)))
        return;

    const auto xml = getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName(parameters.state.getType().toString()))
        return;

    removeNonFiniteParameterValues(*xml, parameters);
    addMissingParameters(*xml, parameters);
    parameters.replaceState(juce::ValueTree::fromXml(*xml));
}

bool PyrelleFinish::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (layouts.getMainInputChannelSet() != output)
        return false;
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
