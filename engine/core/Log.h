// engine/core/Log.h — the engine log: info, warning and error lines with a message event.
// Lines go to standard error (unless silenced for tests) and to every `OnMessage` listener.
// Listeners get each message exactly as written, colour markup included (LogMarkup.h); the
// standard-error echo shows the markup as colours when it is a terminal (and NO_COLOR is not
// set) and drops it when it is a file or a pipe.
// Any thread may log; listeners are called on the logging thread under the log's lock, so a
// listener that touches game state must hand the message over with MainThread::Post.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    template <class... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Warningf(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

    // Returns an id for RemoveListener. Thread-safe.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Standard-error echo; tests turn it off and read lines through a listener instead.
    static void SetEcho(bool echo);
    static bool Echo();

    // The echo line of a message: "[level] text", for a terminal with colours (warnings yellow,
    // errors red, markup as colours), otherwise with the markup removed.
    static std::string EchoLine(LogLevel level, std::string_view message, bool terminal);
};

}  // namespace engine
