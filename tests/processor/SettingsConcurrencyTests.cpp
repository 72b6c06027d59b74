// The page writes the settings on the message thread while the host saves or
// restores the project on a thread of its own. Each test runs the two on two
// threads and checks that every save, and the state left at the end, is one
// that some order of the whole operations gives: no crash, no record half
// written, no restore undone by a write that started before it. Built with
// ThreadSanitizer by scripts/fuzz.sh tsan too, which reports any data race.

#include "processor/QuillarentProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace
{
    constexpr int numWrites = 20000;

    // The page's record number k: every value follows from k, and
    // maxAlternatives is k itself, so a save shows which record it holds and
    // whether all five of its values belong to it.
    juce::var pageRecord (int k)
    {
        auto o = std::make_unique<juce::DynamicObject>();
        o->setProperty ("enharmonic", k % 2 == 0 ? "sharps" : "flats");
        o->setProperty ("showInversions", k % 3 != 0);
        o->setProperty ("keyLabels", k % 3 == 0 ? "none" : (k % 3 == 1 ? "octaves" : "all"));
        o->setProperty ("maxAlternatives", k);
        o->setProperty ("showHelpBar", k % 5 == 0);
        return juce::var (o.release());
    }

    // The same five values as the state tree holds them after a restore.
    juce::StringArray recordAsText (int k)
    {
        return { k % 2 == 0 ? "sharps" : "flats",
                 k % 3 != 0 ? "1" : "0",
                 k % 3 == 0 ? "none" : (k % 3 == 1 ? "octaves" : "all"),
                 juce::String (k),
                 k % 5 == 0 ? "1" : "0" };
    }

    const char* const keys[] = { "enharmonic", "showInversions", "keyLabels", "maxAlternatives", "showHelpBar" };

    juce::StringArray fiveAsText (const juce::ValueTree& tree)
    {
        juce::StringArray values;

        for (const auto* key : keys)
            values.add (tree[key].toString());

        return values;
    }

    // A host's project for restore number g: record -g, marked with its
    // generation in a key that the page never writes.
    juce::MemoryBlock projectBlock (int g)
    {
        juce::XmlElement xml ("Parameters");
        const auto values = recordAsText (-g);

        for (int i = 0; i < 5; ++i)
            xml.setAttribute (keys[i], values[i]);

        xml.setAttribute ("generation", g);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    juce::ValueTree restoredTree (const juce::MemoryBlock& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    // Which whole record a saved tree's five settings are, or nothing when
    // they mix values of different records.
    std::optional<int> wholeRecord (const juce::ValueTree& tree)
    {
        const auto k = tree["maxAlternatives"].toString().getIntValue();

        if (fiveAsText (tree) != recordAsText (k))
            return {};

        return k;
    }

    // Runs the page's writes, records 1 to numWrites in turn, on a thread of
    // their own while hostSide runs here until they are done.
    template <typename HostSide>
    void whilePageWrites (QuillarentProcessor& processor, HostSide&& hostSide)
    {
        std::atomic<bool> hostStarted { false }, pageDone { false };

        std::thread page ([&]
        {
            while (! hostStarted.load())
                std::this_thread::yield();

            for (int k = 1; k <= numWrites; ++k)
                processor.applySettings (pageRecord (k));

            pageDone = true;
        });

        hostStarted = true;

        while (! pageDone.load())
            hostSide();

        page.join();
    }
}

TEST (ProcessorSettingsConcurrency, PageWritesWhileTheHostSaves)
{
    QuillarentProcessor processor ({ "Quillarent", false });

    int saves = 0, tornSaves = 0, backwardSaves = 0;
    int lastSeen = 0;

    whilePageWrites (processor, [&]
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto tree = restoredTree (block);
        ++saves;

        // The fresh processor's defaults, before the page's first write.
        if (lastSeen == 0 && fiveAsText (tree) == juce::StringArray { "sharps", "1", "octaves", "10", "0" })
            return;

        const auto k = wholeRecord (tree);

        if (! k.has_value())
            ++tornSaves;
        else if (*k < lastSeen)
            ++backwardSaves;
        else
            lastSeen = *k;
    });

    EXPECT_GT (saves, 0);
    EXPECT_EQ (tornSaves, 0);
    EXPECT_EQ (backwardSaves, 0);

    juce::MemoryBlock finalBlock;
    processor.getStateInformation (finalBlock);
    EXPECT_EQ (wholeRecord (restoredTree (finalBlock)), std::optional<int> (numWrites));
    EXPECT_EQ (processor.treeState.state.getNumProperties(), 5);
}

TEST (ProcessorSettingsConcurrency, PageWritesWhileTheHostRestores)
{
    QuillarentProcessor processor ({ "Quillarent", false });

    std::vector<juce::MemoryBlock> projects;

    for (int g = 1; g <= 64; ++g)
        projects.push_back (projectBlock (g));

    int restores = 0, tornSaves = 0, lostRestores = 0, backwardWrites = 0;
    int lastWrite = 0;

    whilePageWrites (processor, [&]
    {
        // Generations rise with every restore; nothing else writes that key,
        // so a save right after restore g that shows another generation means
        // the restore was lost under a stale copy of the state.
        const auto g = 1 + restores % (int) projects.size();
        const auto& project = projects[(size_t) g - 1];
        processor.setStateInformation (project.getData(), (int) project.getSize());
        ++restores;

        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto tree = restoredTree (block);

        if (tree["generation"].toString() != juce::String (g))
            ++lostRestores;

        const auto k = wholeRecord (tree);

        if (! k.has_value())
            ++tornSaves;
        else if (*k > 0)
        {
            if (*k < lastWrite)
                ++backwardWrites;
            else
                lastWrite = *k;
        }
        else if (*k != -g)
        {
            ++lostRestores;
        }
    });

    EXPECT_GT (restores, 0);
    EXPECT_EQ (tornSaves, 0);
    EXPECT_EQ (lostRestores, 0);
    EXPECT_EQ (backwardWrites, 0);

    // The last restore's tree, with the page's last record written over it
    // when the page wrote last: its five settings as the page sent them, the
    // restore's own key kept.
    const auto& tree = processor.treeState.state;
    const auto lastGeneration = 1 + (restores - 1) % (int) projects.size();
    EXPECT_EQ (tree["generation"].toString(), juce::String (lastGeneration));

    if (tree["maxAlternatives"].isInt())
        EXPECT_EQ (fiveAsText (tree), recordAsText (numWrites));
    else
        EXPECT_EQ (fiveAsText (tree), recordAsText (-lastGeneration));
}
