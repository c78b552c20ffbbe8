// engine/ui/Rendering.h — the render system: draws the scene's components every frame in
// Phase::Render.
//
// A frame: BeginFrame at the screen size; for every enabled camera in rising depth, a 3D pass
// lit by SceneLighting::Current() with every enabled MeshRenderer (and its shadow disc), particle
// emitter, world text and sprite renderer; then one 2D pass with every root canvas in sort order
// (laid out first); EndFrame. With the null renderer the same traversal runs and draws nothing,
// unless `picturesUnseen` says to leave it out. A frame with no camera shows only the UI (over the
// renderer's cleared frame).
//
// Steady frames allocate nothing here: the per-frame lists are kept between frames.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class Canvas;
class Engine;
class Window;

class RenderSystem {
public:
    // With a window, the screen size follows the window's drawable size (polled every frame, until
    // this system is destroyed; the size then stays at its last value).
    RenderSystem(Renderer& renderer, Window* window = nullptr);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current();

    bool draw3D = true;
    bool drawUi = true;  // the canvases are laid out either way (input and the automation read it)
    // Nobody will see this run's pictures (a headless game): a frame only lays out the UI. A
    // screenshot draws through its own render system. Ignored while the frame caches are off.
    bool picturesUnseen = false;

    // One frame (the Render hook calls it).
    void RenderFrame();
    Renderer& GetRenderer() { return renderer_; }

private:
    void Draw3D(const Camera& camera);

    Renderer& renderer_;
    Window* window_;
    std::vector<Camera*> cameras_;
    std::vector<Canvas*> canvases_;
};

// Sets the engine's Render hook to a new render system (replacing an earlier hook). The system
// lives as long as the hook; `renderer` (and `window`) must outlive it.
RenderSystem& InstallRendering(Engine& engine, Renderer& renderer, Window* window = nullptr);

}  // namespace engine
