// engine/ui/Screen.h — the size of the drawable screen in pixels and the device's safe area.
//
// One screen per process (the engine runs one window). The app sets the size from its window, or
// gives a source that the rendering and event systems poll once per frame (InstallRendering does
// this when it is handed the window); headless runs keep the default portrait 1080×1920.
//
// Safe area: the part of the screen clear of notches and rounded corners, in pixels with the
// origin at the bottom left. Desktops have none, so it is the full screen unless insets are set
// (a setting or the automation fakes a notch to test the layout).
#pragma once

#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Rect.h"

namespace engine {

class Screen {
public:
    static constexpr glm::ivec2 kDefaultSize{1080, 1920};

    static glm::ivec2 Size();
    static int Width() { return Size().x; }
    static int Height() { return Size().y; }
    // Sizes below 1×1 are raised to 1×1.
    static void SetSize(glm::ivec2 pixels);
    // Polled by Refresh(). `owner` identifies who installed it: ClearSizeSource(owner) removes
    // it only if no one replaced it since, so a system torn down after its successor was made
    // does not take the successor's source away.
    static void SetSizeSource(std::function<glm::ivec2()> source, const void* owner = nullptr);
    static void ClearSizeSource(const void* owner);
    static void Refresh();

    static Rect SafeArea();
    // Pixels cut from each edge: left, bottom, right, top (negative values count as 0).
    static void SetSafeAreaInsets(glm::vec4 leftBottomRightTop);
    static glm::vec4 SafeAreaInsets();

    // Bumped whenever the size or the safe area changes, so dependants re-fit only then.
    static std::uint32_t Version();

    // Back to the default size, no source, no insets (tests).
    static void Reset();
};

}  // namespace engine
