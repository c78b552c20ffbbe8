/*
 * Drives one rendered frame from the scene's registered components. RenderFrame takes the current
 * screen size, runs Draw3D for the cameras and then lays out and draws the canvases. Layout
 * happens on every path through it, even when nothing is drawn. InstallRendering ties a system to
 * the engine's Render hook, while the constructor and destructor register and withdraw the shared
 * current-system pointer and the screen size source.
 */
#include "engine/ui/Rendering.h"

#include <algorithm>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/render/Window.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiWalk.h"
#include "engine/ui/WorldText.h"

namespace engine {

namespace {
RenderSystem* currentSystem = nullptr;

// The object's world matrix, or one at its position and scale turned like the camera.
glm::mat4 ModelMatrix(const Transform& t, bool faceCamera, const CameraView& camera) {
    if (!faceCamera) return t.LocalToWorldMatrix();
    // Translation times camera rotation, then scale: the object's own rotation is left out, so the
    // quad or text stays parallel to the camera plane.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(camera.rotation);
    return glm::scale(m, t.LossyScale());
}
}  // namespace

RenderSystem::RenderSystem(Renderer& renderer, Window* window) : renderer_(renderer), window_(window) {
    cameras_.reserve(8);
    canvases_.reserve(16);
    currentSystem = this;
    // The lambda copies the window pointer instead of capturing the system; `this` serves purely
    // as the owner key that the destructor hands back.
    if (window_) Screen::SetSizeSource([w = window_] { return w->DrawableSize(); }, this);
}

RenderSystem::~RenderSystem() {
    Screen::ClearSizeSource(this);
    // A replacement system is constructed before the old one goes away, so an older system must
    // not clear a pointer that already names its successor.
    if (currentSystem == this) currentSystem = nullptr;
}

RenderSystem* RenderSystem::Current() { return currentSystem; }

void RenderSystem::RenderFrame() {
    Screen::Refresh();
    // This exit comes after the size refresh, so layout still sees the current size, and before
    // BeginFrame, so the renderer is never left with an open frame.
    if (picturesUnseen && FrameCaches::Enabled()) {
        ui_detail::SortCanvases(canvases_, false);
        for (Canvas* canvas : canvases_) ui_detail::LayoutCanvas(*canvas);
        return;
    }
    renderer_.BeginFrame(Screen::Size());
    if (draw3D) {
        // Sorting works on a copy, which leaves the order of the camera registry untouched; assign
        // reuses the vector's capacity.
        cameras_.assign(Camera::AllCameras().begin(), Camera::AllCameras().end());
        ui_detail::SortSmall(cameras_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
        for (const Camera* camera : cameras_) Draw3D(*camera);
    }
    ui_detail::SortCanvases(canvases_, false);
    if (drawUi) renderer_.Begin2D();
    for (Canvas* canvas : canvases_) {
        ui_detail::LayoutCanvas(*canvas);
        if (drawUi) ui_detail::DrawCanvas(*canvas, renderer_);
    }
    if (drawUi) renderer_.End2D();
    renderer_.EndFrame();
}

void RenderSystem::Draw3D(const Camera& camera) {
    const CameraView view = camera.View();
    renderer_.Begin3D(view, SceneLighting::Current());
    for (const MeshRenderer* r : MeshRenderer::AllRenderers()) {
        const Material* material = r->DrawnMaterial();
        if (r->mesh && material) renderer_.DrawMesh(*r->mesh, *material, r->transform().LocalToWorldMatrix());
        // Tested apart from the mesh, so an object with no mesh or material can still cast a disc.
        if (r->castShadowDisc)
            renderer_.DrawShadowDisc(r->transform().Position() + r->shadowOffset, r->shadowRadius, r->shadowAlpha);
    }
    for (const ParticleEmitter* e : ParticleEmitter::AllEmitters())
        if (e->ParticleCount() > 0) renderer_.DrawParticles(e->System());
    for (const WorldText* t : WorldText::AllTexts())
        if (!t->text.empty()) renderer_.DrawWorldText(t->text, ModelMatrix(t->transform(), t->faceCamera, view), t->style, t->wrapWidth);
    for (const SpriteRenderer* s : SpriteRenderer::AllSprites()) {
        UiQuad quad;
        // Centred on the object's origin: a size of 2 by 1 gives a rectangle starting at (-1,
        // -0.5).
        quad.rect = Rect{-s->size.x * 0.5f, -s->size.y * 0.5f, s->size.x, s->size.y};
        quad.color = s->color;
        quad.sprite = s->GetSprite();
        if (quad.color.a > 0.0f) renderer_.DrawWorldQuad(quad, ModelMatrix(s->transform(), s->faceCamera, view));
    }
    renderer_.End3D();
}

RenderSystem& InstallRendering(Engine& engine, Renderer& renderer, Window* window) {
    auto system = std::make_shared<RenderSystem>(renderer, window);
    RenderSystem& ref = *system;
    // The hook's captured shared_ptr is what keeps the system alive, so the returned reference
    // dangles once the hook is dropped.
    engine.SetPhaseHook(Phase::Render, [system] { system->RenderFrame(); });
    return ref;
}

}  // namespace engine
