/*
 * Keeps the enabled cameras and scene lights in two lists and answers picture questions from them.
 * Enabling a component adds it to its list and disabling removes it, so Main() and Current()
 * simply take the first match. Each conversion builds a fresh CameraView from the Transform and
 * the fields, pairs it with the current screen size and hands both to the free function of the
 * same name, so field changes count from the next call on.
 */
#include "engine/ui/Camera.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {
// Built on first use, so the list exists however early a camera asks for it.
ui_detail::ComponentList<Camera>& Cameras() {
    static ui_detail::ComponentList<Camera> list;
    return list;
}
ui_detail::ComponentList<SceneLighting>& Lights() {
    static ui_detail::ComponentList<SceneLighting> list;
    return list;
}
glm::vec2 ScreenSize() { return glm::vec2(Screen::Size()); }
}  // namespace

Camera* Camera::Main() {
    for (Camera* c : Cameras().Items())
        if (c->isMainCamera) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::AllCameras() { return Cameras().Items(); }

CameraView Camera::View() const {
    CameraView v;
    // Without an object there is no Transform to read, and position and rotation keep CameraView's
    // own defaults.
    if (gameObject()) {
        v.position = transform().Position();
        v.rotation = transform().Rotation();
    }
    v.projection = projection;
    v.fieldOfView = fieldOfView;
    v.orthographicSize = orthographicSize;
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.viewportRect = viewportRect;
    v.clear = clear;
    v.backgroundColor = backgroundColor;
    v.skyTop = skyTop;
    v.skyBottom = skyBottom;
    return v;
}

Camera::ProjectionKey Camera::KeyOfProjection() const {
    // Compared with memcmp, so every field must be filled in here. Colours, clear mode and depth
    // are left out because they never move a projected point. A mere change from 0.0 to -0.0
    // counts as a different key, which costs a recalculation but never gives a wrong match.
    ProjectionKey k{};
    // The place as View() takes it.
    glm::vec3 position(0.0f);
    // glm takes w first, so this is the identity rotation.
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (gameObject()) {
        position = transform().Position();
        rotation = transform().Rotation();
    }
    std::memcpy(k.position, &position, sizeof k.position);
    std::memcpy(k.rotation, &rotation, sizeof k.rotation);
    k.fieldOfView = fieldOfView;
    k.orthographicSize = orthographicSize;
    k.nearClip = nearClip;
    k.farClip = farClip;
    std::memcpy(k.viewportRect, &viewportRect, sizeof k.viewportRect);
    const glm::ivec2 screen = Screen::Size();
    k.screen[0] = screen.x;
    k.screen[1] = screen.y;
    k.projection = static_cast<int>(projection);
    return k;
}

glm::vec4 Camera::PixelRect() const { return CameraPixelRect(View(), ScreenSize()); }

float Camera::Aspect() const {
    const glm::vec4 r = PixelRect();
    // A rectangle without height gives 1 rather than a division by zero.
    return r.w > 0.0f ? r.z / r.w : 1.0f;
}

// The engine:: prefix is needed here and below: inside the class the plain name finds the member,
// not the free function.
glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const { return engine::WorldToViewportPoint(View(), ScreenSize(), world); }
glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    return engine::ViewportToWorldPoint(View(), ScreenSize(), viewport);
}
glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const { return engine::WorldToScreenPoint(View(), ScreenSize(), world); }
glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const { return engine::ScreenToWorldPoint(View(), ScreenSize(), screen); }
glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 screen) const {
    return engine::ScreenToViewportPoint(View(), ScreenSize(), screen);
}
glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
    return engine::ViewportToScreenPoint(View(), ScreenSize(), viewport);
}
Ray Camera::ScreenPointToRay(glm::vec2 screen) const { return engine::ScreenPointToRay(View(), ScreenSize(), screen); }
Ray Camera::ViewportPointToRay(glm::vec2 viewport) const { return engine::ViewportPointToRay(View(), ScreenSize(), viewport); }

void Camera::OnEnable() { Cameras().Add(this); }
void Camera::OnDisable() { Cameras().Remove(this); }

void Camera::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["projection"] = projection == Projection::Perspective ? "Perspective" : "Orthographic";
    out["fieldOfView"] = fieldOfView;
    out["orthographicSize"] = orthographicSize;
    out["depth"] = depth;
    // True for the one camera Main() picks, not for each one with isMainCamera set.
    out["main"] = Main() == this;
}

const Lighting& SceneLighting::Current() {
    static const Lighting defaults;
    const auto& items = Lights().Items();
    // The reference points into the live component, so read it at once rather than keeping it
    // across frames.
    return items.empty() ? defaults : items.front()->lighting;
}

void SceneLighting::OnEnable() { Lights().Add(this); }
void SceneLighting::OnDisable() { Lights().Remove(this); }

}  // namespace engine
