// What travels between the plug-in and its web view's helper process: the
// page's files, answered to the helper through a pipe. The helper's reads and
// writes on that pipe are recorded (see wire-tap/WireTap.c) while the test
// host shows the editor, and read back here.

#include "EditorScenario.h"
#include "HostDriver.h"
#include "editor/QuillarentEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <map>

namespace
{
    // The framework's messages on the pipe: each a length (a size_t) and that
    // many bytes of JSON. What the helper writes starts with its window's id.
    struct Message
    {
        juce::var json;
        size_t wireBytes = 0;
    };

    std::vector<Message> readMessages (const juce::File& file, size_t skip)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        std::vector<Message> messages;
        const auto* data = static_cast<const char*> (bytes.getData());

        for (auto pos = skip; pos + sizeof (size_t) <= bytes.getSize();)
        {
            size_t length = 0;
            std::memcpy (&length, data + pos, sizeof (size_t));

            if (pos + sizeof (size_t) + length > bytes.getSize())
            {
                ADD_FAILURE() << file.getFileName() << ": a message runs past the end at " << pos;
                break;
            }

            messages.push_back ({ juce::JSON::fromString (juce::String::fromUTF8 (data + pos + sizeof (size_t), (int) length)),
                                  sizeof (size_t) + length });
            pos += sizeof (size_t) + length;
        }

        return messages;
    }

    juce::File onlyFile (const juce::File& folder, const juce::String& pattern)
    {
        const auto files = folder.findChildFiles (juce::File::findFiles, false, pattern);
        EXPECT_EQ (files.size(), 1) << "files " << pattern.toStdString() << " in " << folder.getFullPathName();
        return files.isEmpty() ? juce::File() : files.getFirst();
    }
}

class HostEditorWire : public EditorScenario {};

TEST_P (HostEditorWire, PageFilesArriveWholeAndSmall)
{
    const auto logs = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-shots")
                          .getChildFile (juce::String ("wire-") + GetParam().name);
    logs.deleteRecursively();
    ASSERT_TRUE (logs.createDirectory());

    HostLaunch launch;
    launch.environment = { juce::String ("LD_PRELOAD=") + QUILLARENT_WIRE_TAP,
                           "QUILLARENT_WIRE_LOG=" + logs.getFullPathName() };

    {
        HostDriver host (GetParam().path, {}, launch);
        ASSERT_TRUE (host.openingReply().startsWith ("open ")) << host.openingReply();
        const auto page = host.send ("wait-page 60");
        ASSERT_TRUE (page.startsWith ("page shown")) << page;

        // Time for the typefaces and the picture, which come after the first paint.
        ASSERT_EQ (host.send ("notes 48,60,64,67,71"), "holding 48,60,64,67,71");
        ASSERT_EQ (host.send ("sleep 4"), "slept 4");
        ASSERT_EQ (host.send ("close"), "closed");
        const auto exitCode = host.finish();
        ASSERT_TRUE (exitCode.has_value() && *exitCode == 0);
    }

    // Requests the helper wrote, by id: the path asked for.
    std::map<juce::int64, juce::String> paths;

    for (const auto& message : readMessages (onlyFile (logs, "out-*.bin"), sizeof (unsigned long)))
        if (message.json["cmd"].toString() == "resourceRequest")
            paths[(juce::int64) message.json["params"]["requestId"]] = message.json["params"]["path"].toString();

    ASSERT_FALSE (paths.empty()) << "the helper asked for no page file";

    size_t fileBytes = 0, answerBytes = 0, helperRead = 0;
    juce::StringArray answered;

    for (const auto& message : readMessages (onlyFile (logs, "in-*.bin"), 0))
    {
        helperRead += message.wireBytes;

        if (message.json["cmd"].toString() != "resourceRequestResponse")
            continue;

        const auto& params = message.json["params"];
        const auto id = (juce::int64) params["requestId"];
        ASSERT_EQ (paths.count (id), 1u) << "an answer to no request: " << id;
        const auto& path = paths[id];
        const auto expected = QuillarentEditor::getResource (path);
        // An optional answer: "engaged", and then the resource as "value".
        const auto& answer = params["resource"];
        const auto& resource = answer["value"];

        SCOPED_TRACE (path);
        ASSERT_EQ (expected.has_value(), (bool) answer["engaged"]);

        if (! expected.has_value())
            continue;

        // The bytes as the helper decodes them: base64 text.
        ASSERT_TRUE (resource["data"].isString()) << "the file's bytes are not one text";
        juce::MemoryOutputStream decoded;
        ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, resource["data"].toString()));

        ASSERT_EQ (decoded.getDataSize(), expected->data.size());
        EXPECT_EQ (std::memcmp (decoded.getData(), expected->data.data(), expected->data.size()), 0) << "the bytes differ";
        EXPECT_EQ (resource["mimeType"].toString(), expected->mimeType);

        fileBytes += expected->data.size();
        answerBytes += message.wireBytes;
        answered.add (path);
    }

    // The page's kinds of file all came: document, script, style (the
    // typefaces travel inside it) and picture.
    for (const auto* ending : { ".html", ".js", ".css", ".webp" })
    {
        bool found = ending == juce::String (".html") && answered.contains ("/");

        for (const auto& path : answered)
            found = found || path.endsWithIgnoreCase (ending);

        EXPECT_TRUE (found) << "no " << ending << " file among " << answered.joinIntoString (" ");
    }

    // About the files' own size: base64 takes four characters for three bytes.
    // Written as a list of numbers, they took some fifteen times their size.
    std::cout << answered.size() << " page files of " << fileBytes << " bytes took " << answerBytes
              << " bytes on the pipe; the helper read " << helperRead << " bytes in all" << std::endl;
    EXPECT_LT ((double) answerBytes, 1.5 * (double) fileBytes);
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, HostEditorWire, testing::ValuesIn (builtBundles), bundleName);
