/*
 * Opens an SDL window with an OpenGL 3.3 core context and answers questions about its size, pacing
 * and display state. Create brings up SDL's video subsystem, then the window, then the context,
 * and hands back an object only when all three work; the destructor undoes the same steps in
 * reverse. The other methods pass straight through to SDL and hold no state beyond the two handles
 * and the headless flag.
 */
#include "engine/render/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/DriverAllocations.h"

namespace engine {

int VsyncInterval(int refreshHz, int framesPerSecond) {
    if (refreshHz <= 0 || framesPerSecond <= 0) return 1;
    // 165 Hz at 60 frames gives 2.75, so a frame every 3 refreshes (55 a second). 60 Hz at 144
    // frames rounds to 0, which SetSwapInterval takes as vsync off, hence the floor of 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(refreshHz) / framesPerSecond)));
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    const detail::DriverAllocationsNotLeaks driverScope;
    // Headless runs must not wander through x11/wayland first (noise, and a stray DISPLAY could
    // open a real window); an explicit SDL_VIDEODRIVER from the environment still wins.
    if (options.headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Errorf("Window: no video driver ({})", SDL_GetError());
        return nullptr;
    }
    // Made only after the init succeeded, so the destructor's SDL_QuitSubSystem always has an init
    // to pair with.
    std::unique_ptr<Window> window(new Window());
    window->headless_ = options.headless;

    // GL attributes are global to SDL and must be set before the window is created; the reset
    // drops whatever an earlier window asked for.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No depth: the renderer's 3D passes have a target of their own, and a frame without depth
    // is what software GL draws the UI into on its fast path. Multisampling is the renderer's.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen && !options.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Each side falls back on its own: 800 by 0 opens as 800 by 960.
    const int w = options.width > 0 ? options.width : 540;
    const int h = options.height > 0 ? options.height : 960;
    window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       flags);
    if (!window->window_) {
        Log::Errorf("Window: cannot create a GL window on '{}' ({})",
                    SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no driver", SDL_GetError());
        return nullptr;  // the destructor undoes the subsystem init
    }
    // Creating the context also makes it current, which the version query, the swap interval and
    // glGetString below depend on.
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        Log::Errorf("Window: no OpenGL 3.3 core context ({})", SDL_GetError());
        return nullptr;
    }
    // epoxy encodes the version as major times ten plus minor, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        Log::Errorf("Window: OpenGL {}.{} is too old, 3.3 core needed", epoxy_gl_version() / 10,
                    epoxy_gl_version() % 10);
        return nullptr;
    }
    // The result is ignored on purpose: a refused vsync does not fail the window.
    window->SetVsync(options.vsync && !options.headless);
    Log::Infof("Window: {} on '{}', {} ({})", options.headless ? "headless" : "windowed",
               SDL_GetCurrentVideoDriver(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return window;
}

Window::~Window() {
    const detail::DriverAllocationsNotLeaks driverScope;
    // The context goes before its window; either may be null when Create gave up halfway.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::vec2 Window::WindowToScreen(glm::vec2 windowPoint) const {
    const glm::vec2 size(Size());
    const glm::vec2 drawable(DrawableSize());
    // A 540x960 window with a 1080x1920 drawable scales by 2, so point (100, 200) becomes pixel
    // (200, 1520). A side of zero keeps scale 1 instead of dividing by zero.
    const glm::vec2 scale(size.x > 0 ? drawable.x / size.x : 1.0f, size.y > 0 ? drawable.y / size.y : 1.0f);
    return {windowPoint.x * scale.x, drawable.y - windowPoint.y * scale.y};
}

bool Window::SetVsync(bool on) { return SetSwapInterval(on ? 1 : 0); }

bool Window::SetSwapInterval(int refreshes) {
    if (refreshes <= 0) return SDL_GL_SetSwapInterval(0) == 0;
    // Adaptive vsync first (late frames tear instead of halving the rate), then plain.
    return SDL_GL_SetSwapInterval(-refreshes) == 0 || SDL_GL_SetSwapInterval(refreshes) == 0;
}

// Adaptive vsync reports a negative interval, so the test is for non-zero rather than positive.
bool Window::VsyncActive() const { return !headless_ && SDL_GL_GetSwapInterval() != 0; }

int Window::RefreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // The mode is read only after both calls succeed, as it starts uninitialised.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool Window::SetFullscreen(bool on) {
    if (headless_) return false;
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool Window::IsMinimized() const {
    // Create hides headless windows, so they count as minimised too.
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// The desktop fullscreen flag includes this bit, so one test covers both modes.
bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
