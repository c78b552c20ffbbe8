/*
 * Formats each message for standard error and passes the unmodified text to the registered
 * listeners, all under one lock. The lock also covers adding and removing listeners, while the
 * echo switch is atomic and needs no lock.
 */
#include "engine/core/Log.h"

#include "engine/core/LogMarkup.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {
std::recursive_mutex logMutex;  // recursive: a listener may itself log
std::vector<std::pair<int, Log::Listener>> listeners;
int nextId = 1;
std::atomic<bool> echo{true};

// Decided once and cached, so later changes to NO_COLOR have no effect. Setting it to any value,
// even an empty one, turns colours off.
bool StderrIsColourTerminal() {
    static const bool terminal = ::isatty(STDERR_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
    return terminal;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(logMutex);
    if (echo.load()) {
        const std::string line = EchoLine(level, message, StderrIsColourTerminal());
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Index loop: a listener may add or remove listeners while we walk.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        // Called through a copy, because a listener that adds or removes listeners can move or
        // destroy the stored one while it runs.
        auto listener = listeners[i].second;
        // An empty std::function would throw when called.
        if (listener) listener(level, message);
    }
}

int Log::AddListener(Listener listener) {
    std::lock_guard lock(logMutex);
    int id = nextId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    std::lock_guard lock(logMutex);
    std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

std::string Log::EchoLine(LogLevel level, std::string_view message, bool terminal) {
    if (!terminal) return fmt::format("[{}] {}", ToString(level), StripMarkup(message));
    const char* tint = level == LogLevel::Error ? "\x1b[31m" : level == LogLevel::Warning ? "\x1b[33m" : "";
    // Info has no tint and so needs no reset. The error "disk" becomes "\x1b[31m[error]\x1b[39m
    // \x1b[31mdisk\x1b[39m".
    const char* reset = *tint ? "\x1b[39m" : "";
    return fmt::format("{}[{}]{} {}{}{}", tint, ToString(level), reset, tint, ToAnsi(message), reset);
}

void Log::SetEcho(bool on) { echo.store(on); }
bool Log::Echo() { return echo.load(); }

}  // namespace engine
