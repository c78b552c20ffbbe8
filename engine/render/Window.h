// engine/render/Window.h — the SDL2 window and its OpenGL 3.3 core context (through libepoxy).
//
// Windowed: a resizable, high-DPI aware window (portrait 540×960 points by default); the
// drawable size in pixels may be larger than the window size in points. Headless: the same
// context on SDL's offscreen video driver (EGL on Mesa's software rasteriser, no X server);
// nothing is shown and the renderer draws into its framebuffer object only.
//
// Create() returns nullptr and logs why when no GL 3.3 context can be had, so the caller can
// fall back to the null renderer. Event polling belongs to the frame loop, not to the window.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace engine {

// The swap interval that holds vsync'd frames near `framesPerSecond` without uneven pacing: a
// frame every N refreshes, N the whole number nearest refreshHz / framesPerSecond, at least 1.
// An unknown refresh rate (0) or no cap (0) gives 1: every refresh.
int VsyncInterval(int refreshHz, int framesPerSecond);

struct WindowOptions {
    std::string title = "Gravelorn";
    int width = 540;   // points
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool fullscreen = false;  // the whole desktop, at its resolution (ignored headless)
    bool headless = false;  // offscreen driver, hidden
};

class Window {
public:
    static std::unique_ptr<Window> Create(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsHeadless() const { return headless_; }
    glm::ivec2 Size() const;          // points (what SDL mouse events use)
    glm::ivec2 DrawableSize() const;  // pixels (what the renderer draws)
    // SDL event coordinates (points, origin top left) to screen pixels (origin bottom left).
    glm::vec2 WindowToScreen(glm::vec2 windowPoint) const;

    // False when the driver refuses the setting (vsync is a request, not a promise).
    bool SetVsync(bool on);
    // Vsync showing a frame every `refreshes` refreshes (0: off); adaptive where the driver has
    // it (a late frame tears instead of waiting for the next refresh). False when refused.
    bool SetSwapInterval(int refreshes);
    // Whether buffer swaps wait for the display (as the driver reports it).
    bool VsyncActive() const;
    // The display's refresh rate in Hz, 0 when unknown.
    int RefreshRate() const;
    // Fills the desktop or goes back to a window; false when the driver refuses.
    bool SetFullscreen(bool on);
    bool IsFullscreen() const;
    // Minimised or hidden: nothing is shown, and a swap may not wait for the display.
    bool IsMinimized() const;
    void SetTitle(const std::string& title);
    void MakeCurrent();
    void Swap();

    SDL_Window* Native() const { return window_; }

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool headless_ = false;
};

}  // namespace engine
