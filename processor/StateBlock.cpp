#include "StateBlock.h"

#include "Settings.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace
{
    // A multi-byte UTF-8 character: how many bytes follow its lead byte, and
    // the range of the first of them, which excludes overlong forms, surrogates
    // and code points past U+10FFFF.
    struct Utf8Sequence
    {
        size_t followingBytes;
        unsigned char low, high;
    };

    std::optional<Utf8Sequence> utf8SequenceFor (unsigned char lead) noexcept
    {
        if (lead >= 0xc2 && lead <= 0xdf)  return Utf8Sequence { 1, 0x80, 0xbf };
        if (lead == 0xe0)                  return Utf8Sequence { 2, 0xa0, 0xbf };
        if (lead == 0xed)                  return Utf8Sequence { 2, 0x80, 0x9f };
        if (lead >= 0xe1 && lead <= 0xef)  return Utf8Sequence { 2, 0x80, 0xbf };
        if (lead == 0xf0)                  return Utf8Sequence { 3, 0x90, 0xbf };
        if (lead >= 0xf1 && lead <= 0xf3)  return Utf8Sequence { 3, 0x80, 0xbf };
        if (lead == 0xf4)                  return Utf8Sequence { 3, 0x80, 0x8f };
        return {};
    }

    // After an ampersand: one of the five predefined entities or a numeric
    // character reference, each of which stands for a single character.
    bool startsWithCharacterReference (std::string_view text) noexcept
    {
        for (const std::string_view name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (text.substr (0, name.size()) == name)
                return true;

        if (text.substr (0, 1) != "#")
            return false;

        const auto isHex = text.substr (1, 1) == "x";
        const auto digits = text.substr (isHex ? 2 : 1);
        const auto end = digits.find (';');

        if (end == std::string_view::npos || end == 0 || end > (isHex ? 6u : 7u))
            return false;

        return digits.substr (0, end).find_first_not_of (isHex ? "0123456789abcdefABCDEF" : "0123456789")
                   == std::string_view::npos;
    }

    // Letters, digits and "_:.-": what the framework's XML reader takes as part
    // of a name whatever the C library's locale. Its reader decides other
    // characters by that locale, so a walk that read them would not know where
    // the reader's names end.
    bool isNameCharacter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == ':' || c == '.' || c == '-';
    }

    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // The framework's XML reader calls itself once for each level of nesting,
    // so deep nesting overflows the stack: about 30,000 levels on an 8 MB main
    // thread, far fewer on a host's worker thread. This walks the elements as
    // that reader does and refuses nesting deeper than maxLevels, and also any
    // tag that the walk cannot be sure the reader sees the same way: only a
    // name, then attributes each after a space, a name, '=' and a quoted value,
    // then '>' or "/>". Text between tags is skipped, as the reader skips it;
    // the reader stops at the end of the root element, and so does the walk.
    bool nestsNoDeeperThan (int maxLevels, std::string_view text) noexcept
    {
        size_t i = 0;
        int open = 0;

        auto at = [&] (char c) { return i < text.size() && text[i] == c; };
        auto skipSpace = [&] { while (i < text.size() && isSpace (text[i])) ++i; };
        auto skipName = [&]
        {
            const auto start = i;

            while (i < text.size() && isNameCharacter (text[i]))
                ++i;

            return i > start;
        };

        skipSpace();

        for (;;)
        {
            if (! at ('<'))
                return false;

            ++i;

            if (at ('/'))
            {
                // The reader closes the innermost element at the next '>',
                // whatever the end tag names.
                const auto end = text.find ('>', i);

                if (open == 0 || end == std::string_view::npos)
                    return false;

                i = end + 1;
                --open;
            }
            else
            {
                if (open >= maxLevels || ! skipName())
                    return false;

                for (;;)
                {
                    const auto beforeSpace = i;
                    skipSpace();

                    if (at ('/') && i + 1 < text.size() && text[i + 1] == '>')
                    {
                        i += 2;
                        break;
                    }

                    if (at ('>'))
                    {
                        ++i;
                        ++open;
                        break;
                    }

                    if (i == beforeSpace || ! skipName())
                        return false;

                    skipSpace();

                    if (! at ('='))
                        return false;

                    ++i;
                    skipSpace();

                    if (! at ('"') && ! at ('\''))
                        return false;

                    const auto closingQuote = text.find (text[i], i + 1);

                    if (closingQuote == std::string_view::npos)
                        return false;

                    i = closingQuote + 1;
                }
            }

            if (open == 0)
                return true;

            i = text.find ('<', i);

            if (i == std::string_view::npos)
                return false;
        }
    }

    // The processor writes one element with no children: one level. Its state
    // object would write its parameters one level below, if it had any. Eight
    // leaves room for any state of this kind while the reader, and the tree
    // code after it, which also call themselves once per level, stay within a
    // few kilobytes of stack even on a host's small worker-thread stack.
    constexpr int maxNestingLevels = 8;

    // The processor writes an XML declaration, then elements and attributes
    // only, with every '<' and '&' in a value escaped. The framework's parser
    // has faults outside that: it loops for ever on a processing instruction
    // inside an element when text follows it, and it parses an unknown entity
    // that starts with '<' as elements, reading past the end of the text. So a
    // block holding any other instruction, a declaration ("<!"), or an '&'
    // that starts no character reference is not one of the processor's; nor
    // is one nested deeper than the reader can take.
    bool holdsOnlyWhatTheProcessorWrites (std::string_view text) noexcept
    {
        const auto start = text.find_first_not_of (" \t\r\n");

        if (start != std::string_view::npos && text.substr (start, 2) == "<?")
        {
            const auto declarationEnd = text.find ("?>", start + 2);
            text = declarationEnd == std::string_view::npos ? std::string_view() : text.substr (declarationEnd + 2);
        }

        if (text.find ("<?") != std::string_view::npos || text.find ("<!") != std::string_view::npos)
            return false;

        for (auto ampersand = text.find ('&'); ampersand != std::string_view::npos; ampersand = text.find ('&', ampersand + 1))
            if (! startsWithCharacterReference (text.substr (ampersand + 1)))
                return false;

        return nestsNoDeeperThan (maxNestingLevels, text);
    }

    // The framework reads an attribute whose name starts with the binary
    // prefix as binary data, allocating what the start of its text claims
    // before checking the rest: "-1." asks for all of memory, and the
    // allocation's exception ends the host. The processor never writes one.
    void dropBinaryAttributes (juce::XmlElement& element)
    {
        for (auto i = element.getNumAttributes(); --i >= 0;)
        {
            const juce::Identifier name (element.getAttributeName (i));

            if (name.toString().startsWith (Settings::binaryNamePrefix))
                element.removeAttribute (name);
        }

        for (auto* child : element.getChildIterator())
            dropBinaryAttributes (*child);
    }
}

namespace StateBlock
{
    // The framework's string and XML code step over a multi-byte character by
    // its lead byte alone, so a malformed or cut sequence makes them read past
    // the end of the text.
    bool isWellFormedUtf8 (std::string_view text) noexcept
    {
        for (size_t i = 0; i < text.size();)
        {
            const auto lead = (unsigned char) text[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            const auto sequence = utf8SequenceFor (lead);

            if (! sequence.has_value() || sequence->followingBytes >= text.size() - i)
                return false;

            for (size_t k = 1; k <= sequence->followingBytes; ++k)
            {
                const auto next = (unsigned char) text[i + k];

                if (next < (k == 1 ? sequence->low : 0x80) || next > (k == 1 ? sequence->high : 0xbf))
                    return false;
            }

            i += sequence->followingBytes + 1;
        }

        return true;
    }

    void write (const juce::XmlElement& xml, juce::MemoryBlock& destData)
    {
        destData.reset();
        juce::AudioProcessor::copyXmlToBinary (xml, destData);
    }

    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
    {
        // The framework's reader, but strict: its parser accepts a start tag
        // cut short ("<Parameters enharmonic=\"flats\" "), and restoring that
        // would wipe the settings that were cut off.
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
            return {};

        const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (storedLength <= 0)
            return {};

        // The text ends early at a zero byte.
        const auto* textStart = bytes + 8;
        const auto maxLength = (size_t) juce::jmin (sizeInBytes - 8, storedLength);
        const auto* zero = static_cast<const char*> (std::memchr (textStart, 0, maxLength));
        const std::string_view raw (textStart, zero != nullptr ? (size_t) (zero - textStart) : maxLength);

        if (! isWellFormedUtf8 (raw) || ! holdsOnlyWhatTheProcessorWrites (raw))
            return {};

        const auto text = juce::String::fromUTF8 (raw.data(), (int) raw.size());

        if (! text.trimEnd().endsWithChar ('>'))
            return {};

        juce::XmlDocument document (text);
        auto element = document.getDocumentElement();

        if (document.getLastParseError().isNotEmpty() || element == nullptr)
            return {};

        dropBinaryAttributes (*element);
        return element;
    }
}
