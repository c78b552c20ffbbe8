// Shared by the UI kit tests: a framework test engine whose tweens step in the frame loop, a
// canvas to build elements on, and a way to run the simulated clock for a number of seconds.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "framework/FrameworkTestSupport.h"

namespace uikittest {

class UikitTest : public frameworktest::FrameworkTest {
protected:
    UikitTest() {
        engine::Screen::Reset();
        engine::TweenManager::SetCurrent(&tweens);
        engine::InstallTweenPhase(*eng, &tweens);
        canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
    }
    ~UikitTest() override {
        eng.reset();
        engine::TweenManager::SetCurrent(nullptr);
    }

    // Frames at 60 per second covering `seconds` (rounded to the nearest frame).
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0))); }

    engine::RectTransform* Element(const std::string& name, engine::GameObject* parent = nullptr,
                                   glm::vec2 size = {200.0f, 100.0f}) {
        auto* rect = engine::CreateUiObject(name, parent ? parent : canvas->gameObject());
        rect->Place({0.5f, 0.5f}, size);
        return rect;
    }

    engine::TweenManager tweens;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uikittest
