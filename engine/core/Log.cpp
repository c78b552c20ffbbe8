#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {
std::recursive_mutex logMutex;  // recursive: a listener may itself log
std::vector<std::pair<int, Log::Listener>> listeners;
int nextId = 1;
std::atomic<bool> echo{true};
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
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
    }
    // Index loop: a listener may add or remove listeners while we walk.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        auto listener = listeners[i].second;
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

void Log::SetEcho(bool on) { echo.store(on); }
bool Log::Echo() { return echo.load(); }

}  // namespace engine
