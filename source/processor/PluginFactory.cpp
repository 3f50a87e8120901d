/*
 * Hands the JUCE wrapper a new processor for this build's variant, which the wrapper then owns.
 */
#include "processor/PyrelleFinish.h"

#ifndef TELLERAN_PRODUCT_VARIANT
#error "Each product build defines the variant its factory constructs."
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PyrelleFinish(TELLERAN_PRODUCT_VARIANT);
}
