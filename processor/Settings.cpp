#include "Settings.h"

namespace Settings
{
    const std::array<Entry, 5>& record()
    {
        static const std::array<Entry, 5> entries {{
            { SettingIds::enharmonic,      "sharps" },
            { SettingIds::showInversions,  true },
            { SettingIds::keyLabels,       "octaves" },
            { SettingIds::maxAlternatives, 10 },
            { SettingIds::showHelpBar,     false },
        }};

        return entries;
    }

    void writeMissingDefaults (juce::ValueTree& tree)
    {
        for (const auto& entry : record())
            if (! tree.hasProperty (entry.id))
                tree.setProperty (entry.id, entry.defaultValue, nullptr);
    }

    juce::var toObject (const juce::ValueTree& tree)
    {
        auto object = std::make_unique<juce::DynamicObject>();

        for (const auto& entry : record())
            object->setProperty (entry.id, tree.getProperty (entry.id));

        return juce::var (object.release());
    }

    void apply (juce::ValueTree& tree, const juce::var& settings)
    {
        const auto* object = settings.getDynamicObject();

        // An array is not a DynamicObject, so lists, texts, numbers and void
        // all stop here.
        if (object == nullptr)
            return;

        for (const auto& property : object->getProperties())
            tree.setProperty (property.name, property.value, nullptr);
    }
}
