// A fresh engine on a simulated 60 fps clock for every test, with log lines captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace testsupport {

// Keeps log lines from construction to destruction. The mutex lets lines arrive from other threads
// while a test reads.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetEcho(false);
        // The listener holds this object's address, so the destructor must remove it.
        id_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            std::lock_guard lock(mutex_);
            // Copies the text, since a string_view need not stay valid after the call; the level
            // comes first, as in "level: text".
            lines_.push_back(std::string(engine::ToString(level)) + ": " + std::string(text));
        });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(id_);
        engine::Log::SetEcho(true);
    }
    // Returns a copy, so callers can walk the lines without holding the lock.
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Searches line by line, level prefix included, so a fragment cannot match across two lines.
    bool Contains(std::string_view fragment) const {
        for (const auto& l : Lines())
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::string All() const {
        std::string out;
        for (const auto& l : Lines()) out += l + "\n";
        return out;
    }

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        auto clock = std::make_unique<engine::SimulatedClock>(1.0 / 60.0);
        // Taken before the move: the engine owns the clock from then on, and this pointer is good
        // only while eng lives.
        simClock = clock.get();
        eng = std::make_unique<engine::Engine>(std::move(clock));
    }
    ~EngineTest() override { eng.reset(); }

    void Frames(int n) { eng->RunFrames(n); }

    // Declared before eng, so it also captures lines logged while the engine starts and shuts
    // down.
    LogCapture log;
    engine::SimulatedClock* simClock = nullptr;
    std::unique_ptr<engine::Engine> eng;
};

}  // namespace testsupport
