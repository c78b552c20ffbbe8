// The log's colour markup: shown as terminal colours, removed for files and pipes, and handed to
// listeners untouched.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/LogMarkup.h"
#include "support/EngineFixture.h"

namespace {

TEST(LogMarkup, TagsBecomeColoursOrGoAndEverythingElseStays) {
    struct Case {
        const char* text;
        const char* plain;
        const char* ansi;
    };
    // Each hex pair becomes one decimal number: 80 CB C4 gives 128;203;196. Closing an inner
    // colour writes the outer one again, so c after blue b returns to 0;255;0, and only the
    // outermost close writes code 39, the default colour. A tag left open is closed at the end of
    // the text. If an opening tag is not accepted, its closing tag stays as text too.
    const Case cases[] = {
        {"<color=#80CBC4>[LM MMP] Initialization started</color>", "[LM MMP] Initialization started",
         "\x1b[38;2;128;203;196m[LM MMP] Initialization started\x1b[39m"},
        {"<color=red>bad</color> and <color=yellow>meh</color>", "bad and meh",
         "\x1b[38;2;255;0;0mbad\x1b[39m and \x1b[38;2;255;255;0mmeh\x1b[39m"},
        {"<color=#FFFFFF80>alpha is ignored</color>", "alpha is ignored", "\x1b[38;2;255;255;255malpha is ignored\x1b[39m"},
        {"<color=#00ff00>a<color=blue>b</color>c</color>", "abc",
         "\x1b[38;2;0;255;0ma\x1b[38;2;0;0;255mb\x1b[38;2;0;255;0mc\x1b[39m"},
        {"<color=#123456>never closed", "never closed", "\x1b[38;2;18;52;86mnever closed\x1b[39m"},
        // Not markup: kept as written.
        {"a < b > c", "a < b > c", "a < b > c"},
        {"<color=#12345>short</color>", "<color=#12345>short</color>", "<color=#12345>short</color>"},
        {"<color=chartreuse>unknown</color>", "<color=chartreuse>unknown</color>", "<color=chartreuse>unknown</color>"},
        {"stray </color> close", "stray </color> close", "stray </color> close"},
        {"<color=#AABBCC", "<color=#AABBCC", "<color=#AABBCC"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::StripMarkup(c.text), c.plain);
        EXPECT_EQ(engine::ToAnsi(c.text), c.ansi);
    }
}

// The last argument of EchoLine chooses between plain and terminal output. With it set, warnings
// and errors colour the label and the message separately, each with its own reset, while info
// stays uncoloured.
TEST(LogMarkup, TheEchoIsPlainForFilesAndTintedForTerminalsWhileListenersGetTheExactText) {
    using engine::Log;
    using engine::LogLevel;
    EXPECT_EQ(Log::EchoLine(LogLevel::Info, "<color=#80CBC4>[LM MMP] Version : 3.1</color>", false), "[info] [LM MMP] Version : 3.1");
    EXPECT_EQ(Log::EchoLine(LogLevel::Error, "<color=red>x</color>", false), "[error] x");
    EXPECT_EQ(Log::EchoLine(LogLevel::Info, "plain", true), "[info] plain");
    EXPECT_EQ(Log::EchoLine(LogLevel::Warning, "careful", true), "\x1b[33m[warning]\x1b[39m \x1b[33mcareful\x1b[39m");
    EXPECT_EQ(Log::EchoLine(LogLevel::Error, "broken", true), "\x1b[31m[error]\x1b[39m \x1b[31mbroken\x1b[39m");

    // Listens from here on, so it must exist before the Info call. The tags are still in the line
    // it receives, which shows that stripping belongs to the echo alone.
    testsupport::LogCapture log;
    Log::Info("<color=#80CBC4>[LM MMP] Initialization started</color>");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"info: <color=#80CBC4>[LM MMP] Initialization started</color>"});
}

}  // namespace
