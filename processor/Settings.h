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
    // the tree holds it (void for a key the tree lacks).
    juce::var toObject (const juce::ValueTree& tree);

    // Writes every property of an object, whatever its name or type, into the
    // tree. Anything other than an object writes nothing.
    void apply (juce::ValueTree& tree, const juce::var& settings);
}
