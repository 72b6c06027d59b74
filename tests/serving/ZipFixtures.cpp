/*
 * Builds small deflated zips with the framework's zip builder and reads the written central
 * directory back with readCentralDirectory. This lets makeZip find each member's records and
 * overwrite bytes in place, to mark a member as a link or spoil its local header. The reader scans
 * backwards for the end record and walks the entries from the directory offset stored there.
 */
#include "ZipFixtures.h"

namespace ZipFixtures
{
    namespace
    {
        juce::uint32 readU32 (const juce::uint8* p)   { return juce::ByteOrder::littleEndianInt (p); }
        juce::uint16 readU16 (const juce::uint8* p)   { return juce::ByteOrder::littleEndianShort (p); }

        // Low byte first, matching readU32: 0x11223344 is written as 44 33 22 11.
        void writeU32 (juce::uint8* p, juce::uint32 value)
        {
            for (int i = 0; i < 4; ++i)
                p[i] = (juce::uint8) (value >> (8 * i));
        }
    }

    juce::MemoryBlock makeZip (const std::vector<Member>& members)
    {
        juce::ZipFile::Builder builder;

        for (const auto& member : members)
            builder.addEntry (new juce::MemoryInputStream (member.contents.toRawUTF8(),
                                                           member.contents.getNumBytesAsUTF8(),
                                                           true),
                              9, member.name, juce::Time (2024, 0, 1, 0, 0));

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        auto zip = out.getMemoryBlock();

        const auto directory = readCentralDirectory (zip.getData(), zip.getSize());
        auto* bytes = static_cast<juce::uint8*> (zip.getData());

        // Members and entries are paired by position, which holds while the builder writes entries
        // in the order they were added.
        for (size_t i = 0; i < members.size() && i < directory.entries.size(); ++i)
        {
            const auto& entry = directory.entries[i];

            // Patches offset 38, the same offset at which readCentralDirectory reads the external
            // attributes.
            if (members[i].symbolicLink)
                writeU32 (bytes + entry.recordOffset + 38, 0xA1FF0000u);

            if (members[i].damagedHeader)
                writeU32 (bytes + entry.localHeaderOffset, 0);
        }

        return zip;
    }

    CentralDirectory readCentralDirectory (const void* data, size_t size)
    {
        CentralDirectory directory;
        const auto* bytes = static_cast<const juce::uint8*> (data);

        // Too short to hold the 22-byte end record: found stays false and there are no entries.
        if (bytes == nullptr || size < 22)
            return directory;

        // The end record is the last one; only a comment can follow it.
        for (auto end = (juce::int64) size - 22; end >= 0 && end >= (juce::int64) size - 22 - 65535; --end)
        {
            const auto* record = bytes + end;

            if (readU32 (record) != 0x06054b50u)
                continue;

            directory.found = true;
            // The comment length is 16 bits, so the end record starts at most 65535 bytes before
            // the last possible start; in a 100-byte file the loop tries offsets 78 down to 0.
            directory.commentLength = readU16 (record + 20);

            const auto numEntries = readU16 (record + 10);
            auto pos = (size_t) readU32 (record + 16);

            for (int i = 0; i < numEntries && pos + 46 <= size; ++i)
            {
                const auto* header = bytes + pos;

                if (readU32 (header) != 0x02014b50u)
                    break;

                const auto nameLength = readU16 (header + 28);
                CentralEntry entry;
                entry.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (header + 46), nameLength);
                entry.method = readU16 (header + 10);
                entry.uncompressedSize = readU32 (header + 24);
                entry.externalAttributes = readU32 (header + 38);
                entry.localHeaderOffset = readU32 (header + 42);
                entry.recordOffset = pos;
                directory.entries.push_back (entry);

                // Each record is 46 bytes plus the name and two more fields, whose lengths sit at
                // offsets 30 and 32.
                pos += 46u + nameLength + readU16 (header + 30) + readU16 (header + 32);
            }

            // Only the first end record met from the back is read.
            break;
        }

        return directory;
    }
}
