/*
 * Loads a VST3 bundle, sets its parameters from text, moves presets in and out, opens its window
 * and renders audio through it. load() builds on scan(), and applySetting() finds a parameter with
 * findParameter() and sets it with setParameterFromText(). Both renderers' paths begin with
 * prepareToRender(), which calls settle() so that the latency it returns is the one the plug-in
 * announced. Missing bundles, parameters and windows come back as error results, empty values or
 * null.
 */
#include "PluginHost.h"

namespace plugin_host
{
namespace
{
// The identifier a VST3 host sees for a parameter of a plug-in built with the framework: the
// hash of its identifier with the top bit cleared.
juce::String vst3ParameterId(const juce::String& identifier)
{
    // The cast keeps the bits of a negative hash: -2 becomes 0xfffffffe, and with the top bit
    // cleared 2147483646, written in decimal.
    const auto hash = static_cast<juce::uint32>(identifier.hashCode()) & 0x7fffffffu;
    return juce::String(hash);
}

// What the framework's VST3 hosting opens: the bundle folder, except on Windows, where it takes
// only the module file inside it (a host's folder scan finds that file).
juce::File hostedModule(const juce::File& bundle)
{
#if JUCE_WINDOWS
    // A path that is already the module file passes through unchanged.
    if (bundle.isDirectory())
        return bundle.getChildFile("Contents").getChildFile("x86_64-win").getChildFile(bundle.getFileName());
#endif
    return bundle;
}
} // namespace

juce::Result applySetting(juce::AudioProcessor& processor, const juce::String& setting)
{
    // Splits at the first "=". Without one, the whole text becomes the identifier and the value is
    // empty, which is refused further down.
    const auto id = setting.upToFirstOccurrenceOf("=", false, false).trim();
    const auto value = setting.fromFirstOccurrenceOf("=", false, false).trim();
    auto* parameter = findParameter(processor, id);
    if (parameter == nullptr)
        return juce::Result::fail("unknown parameter '" + id + "' for " + processor.getName());
    // The hosting clamps a value outside the range without a word; a user asked for something else.
    const auto lowest = parameter->getText(0.0f, 64), highest = parameter->getText(1.0f, 64);
    // The range check works only when both ends of the range read as plain numbers. An end shown
    // with a unit, such as "-24 dB", turns it off, and the value goes on to
    // setParameterFromText(). The lower and higher end are sorted out because a parameter's text
    // may fall as its value rises.
    const auto isNumber = [](const juce::String& t) { return t.isNotEmpty() && t.containsOnly("+-0123456789.eE"); };
    if (isNumber(value) && isNumber(lowest) && isNumber(highest) &&
        (value.getFloatValue() < juce::jmin(lowest.getFloatValue(), highest.getFloatValue()) ||
         value.getFloatValue() > juce::jmax(lowest.getFloatValue(), highest.getFloatValue())))
        return juce::Result::fail("'" + value + "' is outside the range of parameter '" + id + "', " + lowest +
                                  " to " + highest);
    if (!setting.contains("=") || !setParameterFromText(*parameter, value))
        return juce::Result::fail("'" + value + "' is not a value of parameter '" + id + "'");
    return juce::Result::ok();
}

namespace
{
// The framework's VST3 hosting reaches an instance's presets through its extensions.
struct PresetExtension : juce::ExtensionsVisitor
{
    const juce::MemoryBlock* toLoad = nullptr;
    juce::MemoryBlock saved;
    bool loaded = false;
    void visitVST3Client(const VST3Client& client) override
    {
        if (toLoad != nullptr)
            loaded = client.setPreset(*toLoad);
        else
            saved = client.getPreset();
    }
};
} // namespace

juce::MemoryBlock presetFileOf(juce::AudioPluginInstance& instance)
{
    PresetExtension extension;
    instance.getExtensions(extension);
    return extension.saved;
}

bool loadPresetFile(juce::AudioPluginInstance& instance, const juce::MemoryBlock& file)
{
    PresetExtension extension;
    extension.toLoad = &file;
    instance.getExtensions(extension);
    return extension.loaded;
}

// Runs the message loop for 50 ms, during which other pending messages and timers are delivered
// too, so a caller must be ready for its own callbacks. On any other thread, or without a message
// manager, it does nothing.
void settle()
{
    // A hosted plug-in reports a new latency through the host's message thread, as in a DAW.
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && messages->isThisTheMessageThread())
        messages->runDispatchLoopUntil(50);
}

juce::OwnedArray<juce::PluginDescription> scan(const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    if (bundle.exists())
        format.findAllTypesForFile(found, hostedModule(bundle).getFullPathName());
    return found;
}

Expected<std::unique_ptr<juce::AudioPluginInstance>> load(const juce::File& bundle, double sampleRate,
                                                          int blockSize)
{
    // Checked here as well as in scan(), which returns an empty list both for a missing bundle and
    // for an unreadable one; this keeps the two messages apart.
    if (!bundle.exists())
        return juce::Result::fail("no plug-in bundle at " + bundle.getFullPathName());

    const auto found = scan(bundle);
    if (found.isEmpty())
        return juce::Result::fail("not a loadable VST3 bundle: " + bundle.getFullPathName());

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return juce::Result::fail(error.isNotEmpty() ? error
                                                     : "the plug-in could not be created: " + bundle.getFullPathName());
    return instance;
}

// The caller owns the editor and must delete it before the instance.
std::unique_ptr<juce::AudioProcessorEditor> openWindow(juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> window(instance.createEditorIfNeeded());
    if (window != nullptr)
    {
        window->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window->setVisible(true);
    }
    return window;
}

juce::AudioProcessorParameter* findParameter(juce::AudioProcessor& processor, const juce::String& identifier)
{
    // Identifiers are tried on all parameters before any name is, so a parameter whose display
    // name happens to equal the identifier cannot win over the one that really carries it. The
    // pointer returned belongs to the processor.
    const auto hostId = vst3ParameterId(identifier);
    for (auto* parameter : processor.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == hostId || hosted->getParameterID() == identifier)
                return parameter;

    for (auto* parameter : processor.getParameters())
        if (parameter->getName(256).equalsIgnoreCase(identifier))
            return parameter;
    return nullptr;
}

// A hash cannot be turned back into its identifier, so each candidate is hashed and compared; the
// first match wins.
juce::String identifierOf(juce::AudioProcessorParameter& parameter, const juce::StringArray& identifiers)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter))
        for (const auto& identifier : identifiers)
            if (hosted->getParameterID() == vst3ParameterId(identifier) || hosted->getParameterID() == identifier)
                return identifier;
    return {};
}

bool setParameterFromText(juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    // Only numbers and these switch words, in any case, reach the parameter's own conversion;
    // other text is refused here, before the plug-in could turn it into some value.
    const bool isNumber = trimmed.containsOnly("+-0123456789.eE");
    const bool isSwitchWord =
        juce::StringArray{"on", "off", "true", "false", "yes", "no"}.contains(trimmed, true);
    if (!isNumber && !isSwitchWord)
        return false;

    // The result is on the host's 0 to 1 scale, whatever units the text was in. A value that is
    // not finite is refused, as clamping could not repair it.
    const float value = parameter.getValueForText(trimmed);
    if (!std::isfinite(value))
        return false;
    parameter.setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
    return true;
}

int prepareToRender(juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    // Has to stand between preparing and reading the latency, which may arrive only as a message.
    settle();
    return std::max(0, processor.getLatencySamples());
}

void render(juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, double sampleRate,
            int blockSize)
{
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    // The latency is needed before the work buffer is made, because it decides how long that
    // buffer is.
    const int latency = prepareToRender(processor, sampleRate, blockSize);

    // Run the latency's worth of silence after the audio, then drop it from the front.
    juce::AudioBuffer<float> work(channels, length + latency);
    work.clear();
    for (int c = 0; c < channels; ++c)
        work.copyFrom(c, 0, audio, c, 0, length);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block(channels, blockSize);
    // With 1000 samples, a latency of 64 and blocks of 512, the work buffer holds 1064 samples and
    // the blocks are 512, 512 and 40; samples 64 to 1063 become the result. The block size must be
    // above zero, or the loop would not advance.
    for (int start = 0; start < work.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, work.getNumSamples() - start);
        // Shrinks the block for the last, shorter piece while keeping its memory, so the processor
        // sees exactly n samples.
        block.setSize(channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            block.copyFrom(c, 0, work, c, start, n);
        processor.processBlock(block, midi);
        for (int c = 0; c < channels; ++c)
            work.copyFrom(c, start, block, c, 0, n);
    }
    processor.releaseResources();

    for (int c = 0; c < channels; ++c)
        audio.copyFrom(c, 0, work, c, latency, length);
}
} // namespace plugin_host
