// Shared fixture for the tween tests: a private manager installed as current, fixed-step driving.
#pragma once

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tween_test {

class TweenTest : public ::testing::Test {
protected:
    TweenTest() : previous_(engine::TweenManager::SetCurrent(&manager)) {
        listener_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            if (level != engine::LogLevel::Info) warnings.emplace_back(text);
        });
        echo_ = engine::Log::Echo();
        engine::Log::SetEcho(false);
    }
    ~TweenTest() override {
        engine::Log::SetEcho(echo_);
        engine::Log::RemoveListener(listener_);
        engine::TweenManager::SetCurrent(previous_);
    }

    // `steps` frames of `dt` seconds on both clocks.
    void Run(int steps, float dt) {
        for (int i = 0; i < steps; ++i) manager.Step(dt, dt);
    }

    // A float tween target with the getter and setter lambdas tests pass around.
    struct Value {
        float v = 0.f;
        int writes = 0;
        auto Get() { return [this] { return v; }; }
        auto Set() {
            return [this](float x) {
                v = x;
                ++writes;
            };
        }
    };

    engine::TweenManager manager;
    std::vector<std::string> warnings;

private:
    engine::TweenManager* previous_;
    int listener_ = 0;
    bool echo_ = true;
};

}  // namespace tween_test
