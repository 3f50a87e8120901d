/*
 * Converts between a processor's parameters and a flat list of normalised values, where position i
 * belongs to parameter i. capture and defaults read such a list and apply writes one back. Both
 * state readers check their input before parsing it, then share fromXml, which turns the XML into
 * a list without touching the processor's parameters.
 */
#include "Settings.h"

#include "presets/StateGuard.h"

#include <cmath>

namespace settings
{
Settings capture(const juce::AudioProcessor& processor)
{
    Settings values;
    for (const auto* parameter : processor.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

Settings defaults(const juce::AudioProcessor& processor)
{
    Settings values;
    for (const auto* parameter : processor.getParameters())
        values.push_back(parameter->getDefaultValue());
    return values;
}

void apply(juce::AudioProcessor& processor, const Settings& target)
{
    const auto& parameters = processor.getParameters();
    // The assertion is for debug builds; the loop's double bound keeps a list of the wrong length
    // from being read past its end.
    jassert(static_cast<size_t>(parameters.size()) == target.size());
    for (int i = 0; i < parameters.size() && static_cast<size_t>(i) < target.size(); ++i)
        if (auto* parameter = parameters[i]; parameter->getValue() != target[static_cast<size_t>(i)])
        {
            // Listeners hear these gestures as they would a user's, so a caller that records
            // gestures has to tell its own changes apart, as WindowSession does with `applying`.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(target[static_cast<size_t>(i)]);
            parameter->endChangeGesture();
        }
}

namespace
{
Expected<Settings> fromXml(const juce::AudioProcessor& processor, const juce::Identifier& stateType,
                           const juce::XmlElement& xml)
{
    if (!xml.hasTagName(stateType.toString()))
        return juce::Result::fail(xml.getTagName().startsWith("Kq") || xml.hasTagName("PyrelleFinish")
                                      ? "these are another product's settings, not " + processor.getName() +
                                            "'s"
                                      : "these are not settings of " + processor.getName());
    // Starting from the defaults gives a value to every parameter the XML omits or holds no finite
    // number for.
    auto values = defaults(processor);
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        // A parameter without a range is passed over but keeps its place in the list, so the later
        // indices stay aligned.
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*>(parameters[i]);
        if (parameter == nullptr)
            continue;
        // The search does not stop at the first match: if an id occurs twice, the last finite
        // value wins.
        for (const auto* child : xml.getChildWithTagNameIterator("PARAM"))
            if (child->getStringAttribute("id") == parameter->getParameterID())
            {
                // A missing attribute reads as NaN, which the finite test rejects. The XML holds
                // values in the parameter's own units, so 5 on a linear range of 0 to 10 is stored
                // as 0.5.
                const auto value = child->getDoubleAttribute("value", std::nan(""));
                if (std::isfinite(value))
                    values[static_cast<size_t>(i)] = parameter->convertTo0to1(static_cast<float>(value));
            }
    }
    return values;
}
} // namespace

Expected<Settings> fromStateText(const juce::AudioProcessor& processor, const juce::Identifier& stateType,
                                 const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    // Has to come before parseXML, so that text the guard refuses never reaches the parser.
    if (!state_guard::isSafeText(utf8, text.getNumBytesAsUTF8()))
        return juce::Result::fail("these are not settings of " + processor.getName());
    const auto xml = juce::parseXML(text);
    if (xml == nullptr)
        return juce::Result::fail("these are not settings of " + processor.getName());
    return fromXml(processor, stateType, *xml);
}

Expected<Settings> fromStateBlock(const juce::AudioProcessor& processor, const juce::Identifier& stateType,
                                  const juce::MemoryBlock& block)
{
    if (block.getSize() == 0 || !state_guard::isSafeToParse(block.getData(), block.getSize()))
        return juce::Result::fail("its state is damaged");
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    // The guard passes blocks of eight bytes or fewer, which are too short to hold any XML; they
    // end here as null.
    if (xml == nullptr)
        return juce::Result::fail("its state is damaged");
    return fromXml(processor, stateType, *xml);
}
} // namespace settings
