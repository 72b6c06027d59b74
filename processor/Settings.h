#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The five display settings that the page keeps in the processor's state tree.
namespace SettingIds
{
    inline const juce::Identifier enharmonic      { "enharmonic" };
    inline const juce::Identifier showInversions  { "showInversions" };
    inline const juce::Identifier keyLabels       { "keyLabels" };
    inline const juce::Identifier maxAlternatives { "maxAlternatives" };
    inline const juce::Identifier showHelpBar     { "showHelpBar" };
}

namespace Settings
{
    // The framework saves binary data as an attribute whose name starts with
    // this, and reads any attribute so named back as binary data.
    inline constexpr const char* binaryNamePrefix = "base64:";

    struct Entry
    {
        const juce::Identifier& id;
        juce::var defaultValue;
    };

    // The record in its order: the order of a fresh tree's properties and of
    // the saved XML attributes.
    const std::array<Entry, 5>& record();

    // Sets each key the tree lacks to its default, in record order.
    void writeMissingDefaults (juce::ValueTree& tree);

    // A new object with exactly the five keys, in record order, each value as
    // the tree holds it, or void for a key the tree lacks or a value that the
    // page could not read: anything but text of whole UTF-8 characters, a
    // finite number or a boolean. The framework's JSON writer writes binary
    // data and "undefined" unquoted, which is not JSON, and one bad value
    // would cost the page the whole record; void is what the page already
    // takes as "use the default".
    juce::var toObject (const juce::ValueTree& tree);

    // Whether a saved state block can carry a property of this name, so that
    // restoring the block gives it back. Each property is saved as an XML
    // attribute under its own name, unescaped, and one name that the
    // framework's parser refuses makes the whole block unreadable: every
    // setting would be lost at the next restore. Only ASCII names pass: the
    // parser decides other characters by the C library's locale, so a name
    // that one host process restores another may refuse. Nor does a name
    // with the binary prefix: it would come back as binary data.
    bool isStorableName (const juce::String& name);

    // Text, finite numbers and booleans: what an attribute's text gives back.
    // Other values (objects, lists, null, binary data) would be saved as
    // texts such as "[Array]" or "inf" that mean nothing.
    bool isStorableValue (const juce::var& value);

    // Writes each property of an object, under its own name, into the tree,
    // skipping those with a name or value that the saved state cannot hold.
    // Anything other than an object writes nothing.
    void apply (juce::ValueTree& tree, const juce::var& settings);
}
