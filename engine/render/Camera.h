// engine/render/Camera.h — what a camera sees, the scene lighting it renders with, and the
// conversions between world, viewport and screen space.
//
// Conventions (the same as engine/core's Transform):
// - A camera looks along its local +Z, with +Y up and +X to the right of the picture.
// - Screen points are in drawable pixels with the origin at the bottom left, y up.
// - Viewport points are 0..1 across the camera's own rectangle (origin bottom left); their z is
//   the distance in front of the camera along its forward axis, in world units (negative
//   behind it).
//
// Contents: CameraView, Lighting, Ray; ViewMatrix / ProjectionMatrix; CameraPixelRect;
// WorldToViewportPoint, ViewportToWorldPoint, WorldToScreenPoint, ScreenToWorldPoint,
// ScreenToViewportPoint, ViewportToScreenPoint; ViewportPointToRay, ScreenPointToRay;
// IntersectRayPlane.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

enum class Projection { Perspective, Orthographic };

enum class ClearMode {
    Sky,          // vertical gradient from skyBottom to skyTop
    SolidColor,   // backgroundColor
    DepthOnly,    // keep the picture, clear depth (a camera drawn over another)
    Nothing,
};

struct CameraView {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the visible height, world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height as fractions of the screen
    ClearMode clear = ClearMode::Sky;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    glm::vec4 skyTop{0.36f, 0.62f, 0.92f, 1.0f};
    glm::vec4 skyBottom{0.85f, 0.90f, 0.96f, 1.0f};

    glm::vec3 Forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 Up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }
    glm::vec3 Right() const { return rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
};

// One warm key light from the upper left, a cool sky ambient over a warmer ground bounce, and
// linear depth fog. `keyDirection` is the direction the light travels.
struct Lighting {
    glm::vec3 keyDirection{0.55f, -0.70f, 0.45f};
    glm::vec3 keyColor{1.00f, 0.90f, 0.76f};
    glm::vec3 ambientSky{0.42f, 0.50f, 0.66f};
    glm::vec3 ambientGround{0.30f, 0.27f, 0.26f};
    bool fog = true;
    glm::vec3 fogColor{0.70f, 0.78f, 0.88f};
    float fogStart = 25.0f;  // world units from the camera
    float fogEnd = 90.0f;
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 PointAt(float distance) const { return origin + direction * distance; }
};

// World to GL eye space (GL looks down -Z, so the camera's +Z is mirrored onto -Z).
glm::mat4 ViewMatrix(const CameraView& camera);
// Eye to clip space for a picture of the given width / height.
glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect);
// The camera's rectangle in screen pixels: x, y, width, height.
glm::vec4 CameraPixelRect(const CameraView& camera, glm::vec2 screenSize);
// Projection × view for the camera's rectangle on a screen of this size.
glm::mat4 ViewProjectionMatrix(const CameraView& camera, glm::vec2 screenSize);

glm::vec3 WorldToViewportPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 world);
glm::vec3 ViewportToWorldPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 viewport);
glm::vec3 WorldToScreenPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 world);
glm::vec3 ScreenToWorldPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 screen);
glm::vec3 ScreenToViewportPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 screen);
glm::vec3 ViewportToScreenPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 viewport);

// Ray from the near plane through the point (z of the point is ignored).
Ray ViewportPointToRay(const CameraView& camera, glm::vec2 screenSize, glm::vec2 viewport);
Ray ScreenPointToRay(const CameraView& camera, glm::vec2 screenSize, glm::vec2 screen);

// Distance along the ray to the plane through `planePoint` with `planeNormal`; false when the
// ray runs parallel to the plane or meets it behind its origin.
bool IntersectRayPlane(const Ray& ray, glm::vec3 planeNormal, glm::vec3 planePoint, float& distance);

}  // namespace engine
