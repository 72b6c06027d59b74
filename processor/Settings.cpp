#include "Settings.h"

#include "StateBlock.h"

#include <cmath>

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

        // Text that is not whole UTF-8 (a surrogate or a code point past
        // U+10FFFF taken from a character reference) would reach the page as
        // bytes that are not text.
        auto isReadable = [] (const juce::var& value)
        {
            if (! isStorableValue (value))
                return false;

            if (! value.isString())
                return true;

            const auto text = value.toString();
            return StateBlock::isWellFormedUtf8 ({ text.toRawUTF8(), text.getNumBytesAsUTF8() });
        };

        for (const auto& entry : record())
        {
            const auto& value = tree.getProperty (entry.id);
            object->setProperty (entry.id, isReadable (value) ? value : juce::var());
        }

        return juce::var (object.release());
    }

    bool isStorableName (const juce::String& name)
    {
        // XML's name rules, limited to ASCII: a letter, '_' or ':' first, then
        // letters, digits and "_:.-".
        auto isStart = [] (juce::juce_wchar c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        };

        auto isBody = [&] (juce::juce_wchar c)
        {
            return isStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
        };

        if (name.startsWith (binaryNamePrefix))
            return false;

        auto p = name.getCharPointer();

        if (! isStart (*p))
            return false;

        while (! (++p).isEmpty())
            if (! isBody (*p))
                return false;

        return true;
    }

    bool isStorableValue (const juce::var& value)
    {
        return value.isString() || value.isBool() || value.isInt() || value.isInt64()
                || (value.isDouble() && std::isfinite ((double) value));
    }

    void apply (juce::ValueTree& tree, const juce::var& settings)
    {
        const auto* object = settings.getDynamicObject();

        // An array is not a DynamicObject, so lists, texts, numbers and void
        // all stop here.
        if (object == nullptr)
            return;

        for (const auto& property : object->getProperties())
            if (isStorableName (property.name.toString()) && isStorableValue (property.value))
                tree.setProperty (property.name, property.value, nullptr);
    }
}
