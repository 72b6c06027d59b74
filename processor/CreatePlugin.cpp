#include "QuillarentProcessor.h"

// The one place that reads the build's settings: each deliverable compiles this
// file with its own JucePlugin_* values.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillarentProcessor (Deliverable { JucePlugin_Name, JucePlugin_IsMidiEffect != 0 });
}
