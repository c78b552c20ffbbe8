// engine/ui/Camera.h — the camera and scene lighting components that the render system draws the
// 3D world with.
//
// A Camera takes its place and orientation from its object's Transform (looking along local +Z,
// see engine/render/Camera.h for the conventions) and its picture settings from its fields.
// Conversions use the screen size of Screen.h. `Camera::Main()` is the first enabled camera on an
// active object with `isMainCamera` set, in the order cameras were enabled.
//
// SceneLighting holds the key light, ambient and fog; the first enabled one lights every camera
// (without one, the defaults of engine::Lighting).
//
// Contents: Camera, SceneLighting.
#pragma once

#include <cstring>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace engine {

class Camera final : public Component {
public:
    Camera() = default;
    Camera(const Camera&) = default;

    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the visible height
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
    ClearMode clear = ClearMode::Sky;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    glm::vec4 skyTop{0.36f, 0.62f, 0.92f, 1.0f};
    glm::vec4 skyBottom{0.85f, 0.90f, 0.96f, 1.0f};
    int depth = 0;             // cameras draw in rising depth
    bool isMainCamera = true;

    static Camera* Main();
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    // What the renderer needs, with the Transform's world position and rotation.
    CameraView View() const;
    glm::vec4 PixelRect() const;  // x, y, width, height in screen pixels
    float Aspect() const;         // width / height of the camera's rectangle

    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 ScreenToViewportPoint(glm::vec3 screen) const;
    glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;
    Ray ViewportPointToRay(glm::vec2 viewport) const;

    // Everything a point's projection through this camera reads (its place, its picture settings,
    // the screen's size), packed so that two keys compare bit for bit: under the same key the same
    // world point lands on the same screen point.
    struct ProjectionKey {
        float position[3];
        float rotation[4];
        float fieldOfView, orthographicSize, nearClip, farClip;
        float viewportRect[4];
        int screen[2];
        int projection;
        bool operator==(const ProjectionKey& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
    };
    ProjectionKey KeyOfProjection() const;

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class SceneLighting final : public Component {
public:
    SceneLighting() = default;
    SceneLighting(const SceneLighting&) = default;

    Lighting lighting;

    // The first enabled SceneLighting's settings, else the defaults.
    static const Lighting& Current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
