// The pipe between the plug-in and its web view's helper process, spoken from
// the plug-in's side by the test: each built bundle's own helper code, run as
// the editor runs it, on an X display. A message on the pipe is a length (a
// size_t, the count of bytes that follow) and that many bytes of UTF-8 JSON.
// Text outside ASCII must cross whole in both directions: into the page, and
// from the page back to the plug-in.

#include "EditorScenario.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // The helper program, as the editor starts it: it loads the bundle's
    // library and runs its helper entry with the two pipe ends.
    class Helper final
    {
    public:
        explicit Helper (const juce::File& library)
        {
            int toChild[2], fromChild[2];

            if (pipe2 (toChild, O_CLOEXEC) != 0 || pipe2 (fromChild, O_CLOEXEC) != 0)
                return;

            const std::string program { QUILLARENT_WEBVIEW_HELPER }, path = library.getFullPathName().toStdString(),
                              childIn = std::to_string (toChild[0]), childOut = std::to_string (fromChild[1]);
            const char* argv[] { program.c_str(), path.c_str(), "juce_gtkWebkitMain", program.c_str(),
                                 "--juce-gtkwebkitfork-child", childIn.c_str(), childOut.c_str(), nullptr };

            pid = fork();

            if (pid == 0)
            {
                fcntl (toChild[0], F_SETFD, 0);
                fcntl (fromChild[1], F_SETFD, 0);
                execv (argv[0], const_cast<char**> (argv));
                _exit (127);
            }

            close (toChild[0]);
            close (fromChild[1]);
            toHelper = toChild[1];
            fromHelper = fromChild[0];
        }

        ~Helper()
        {
            close (toHelper);
            close (fromHelper);

            if (pid > 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        bool started() const { return pid > 0; }

        bool send (const juce::String& command, const juce::var& params)
        {
            auto object = std::make_unique<juce::DynamicObject>();
            object->setProperty ("cmd", command);
            object->setProperty ("params", params);
            const auto json = juce::JSON::toString (juce::var (object.release()));

            const auto length = json.getNumBytesAsUTF8();
            juce::MemoryBlock message (&length, sizeof (length));
            message.append (json.toRawUTF8(), length);
            return writeAll (message.getData(), message.getSize());
        }

        // The helper's window id, written once it has started WebKit.
        bool readWindowId (double timeoutSeconds)
        {
            unsigned long id = 0;
            return readExactly (&id, sizeof (id), timeoutSeconds);
        }

        // The next message, its text read as UTF-8; nothing when the time is up
        // or the helper has gone.
        std::optional<juce::var> receive (double timeoutSeconds)
        {
            size_t length = 0;

            if (! readExactly (&length, sizeof (length), timeoutSeconds) || length > (1u << 24))
                return std::nullopt;

            juce::HeapBlock<char> text (length);

            if (! readExactly (text.getData(), length, timeoutSeconds))
                return std::nullopt;

            return juce::JSON::fromString (juce::String::fromUTF8 (text.getData(), (int) length));
        }

    private:
        bool writeAll (const void* data, size_t size)
        {
            for (auto* p = static_cast<const char*> (data); size > 0;)
            {
                const auto n = write (toHelper, p, size);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0)
                    return false;

                p += n;
                size -= (size_t) n;
            }

            return true;
        }

        bool readExactly (void* data, size_t size, double timeoutSeconds)
        {
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;

            for (auto* p = static_cast<char*> (data); size > 0;)
            {
                const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
                pollfd ready { fromHelper, POLLIN, 0 };

                if (left <= 0 || poll (&ready, 1, (int) left) <= 0)
                    return false;

                const auto n = read (fromHelper, p, size);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0)
                    return false;

                p += n;
                size -= (size_t) n;
            }

            return true;
        }

        int pid = -1, toHelper = -1, fromHelper = -1;
    };

    juce::File libraryIn (const BundleCase& bundle)
    {
        const auto found = juce::File (bundle.path).findChildFiles (juce::File::findFiles, true, "*.so");
        return found.isEmpty() ? juce::File() : found.getFirst();
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto o = std::make_unique<juce::DynamicObject>();

        for (const auto& [name, value] : properties)
            o->setProperty (name, value);

        return juce::var (o.release());
    }
}

class WebViewPipe : public EditorScenario {};

// A script holding "ø, å, €, 𝄞" runs in the page: the page posts that text
// back to the plug-in, and the script's value (the same text) comes back as
// the evaluation's result. Both arrive whole, and each message stands alone:
// the one after it is read as it was sent.
TEST_P (WebViewPipe, TextOutsideAsciiCrossesWholeBothWays)
{
    const auto library = libraryIn (GetParam());
    ASSERT_TRUE (library.existsAsFile()) << GetParam().path;

    Helper helper (library);
    ASSERT_TRUE (helper.started());

    ASSERT_TRUE (helper.send ("init", object ({ { "nativeIntegrationsEnabled", true },
                                                { "userAgent", juce::String() },
                                                { "userScript", juce::String() },
                                                { "allowedOrigin", juce::String() } })));
    ASSERT_TRUE (helper.readWindowId (60.0)) << "the helper did not start";

    const juce::String text (juce::CharPointer_UTF8 ("\xc3\xb8, \xc3\xa5, \xe2\x82\xac, \xf0\x9d\x84\x9e"));
    const auto script = "window.webkit.messageHandlers.__JUCE__.postMessage (" + text.quoted ('\'') + "); "
                        + text.quoted ('\'');

    ASSERT_TRUE (helper.send ("evaluateJavascript", object ({ { "script", script }, { "requireCallback", true } })));
    ASSERT_TRUE (helper.send ("evaluateJavascript", object ({ { "script", "'after'" }, { "requireCallback", true } })));

    juce::StringArray posted, results;

    while (results.size() < 2 || posted.isEmpty())
    {
        const auto message = helper.receive (30.0);

        if (! message.has_value())
            break;

        const auto command = message->getProperty ("cmd", {}).toString();
        const auto params = message->getProperty ("params", {});

        if (command == "invokeCallback")
            posted.add (params.toString());
        else if (command == "evaluateJavascriptCallbackParams")
            results.add (params.getProperty ("payload", {}).toString());
        else if (command == "pageAboutToLoad")
            helper.send ("decision", object ({ { "decision_id", params.getProperty ("decision_id", 0) }, { "allow", true } }));
    }

    ASSERT_EQ (results.size(), 2) << "messages from the helper went missing; results: " << results.joinIntoString (" | ")
                                  << "; posted: " << posted.joinIntoString (" | ");
    EXPECT_EQ (results[0], text) << "the page ran the script's text as other characters";
    EXPECT_EQ (results[1], "after");
    EXPECT_EQ (posted.joinIntoString (" | "), text) << "the page's message reached the plug-in as other characters";
}

INSTANTIATE_TEST_SUITE_P (EndToEnd, WebViewPipe, testing::ValuesIn (builtBundles), bundleName);
