/*
 * Turns a camera's pose, lens and screen rectangle into matrices, and uses them to carry points
 * between world, viewport and screen space. ViewProjectionMatrix is the hub: projecting a point
 * multiplies by it, casting a ray inverts it, and both get the matrix kept from the last call when
 * the inputs match. Screen conversions go through viewport space, where CameraPixelRect supplies
 * the offset and size. The functions keep no state besides that one matrix per thread.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/FrameCaches.h"

namespace engine {

namespace {
// NaN, infinite, zero and negative ratios all become 1, so the projection never divides by a
// useless aspect.
float SafeAspect(float aspect) { return std::isfinite(aspect) && aspect > 1e-6f ? aspect : 1.0f; }

float Aspect(const CameraView& camera, glm::vec2 screenSize) {
    const glm::vec4 r = CameraPixelRect(camera, screenSize);
    return r.w > 0.0f ? SafeAspect(r.z / r.w) : 1.0f;
}
}  // namespace

glm::mat4 ViewMatrix(const CameraView& camera) {
    // Inverse of the camera's rigid transform, then a mirror of z so +Z forward becomes GL's -Z.
    const glm::mat4 rotationInv = glm::mat4_cast(glm::conjugate(glm::normalize(camera.rotation)));
    const glm::mat4 view = rotationInv * glm::translate(glm::mat4(1.0f), -camera.position);
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * view;
}

glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    aspect = SafeAspect(aspect);
    // A near distance of zero or less would break the perspective depth terms, and equal near and
    // far would divide by zero.
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    const float farClip = std::max(camera.farClip, nearClip + 1e-3f);
    if (camera.projection == Projection::Orthographic) {
        // Size 5 at aspect 2 shows 10 units vertically and 20 horizontally.
        const float h = camera.orthographicSize;
        const float w = h * aspect;
        return glm::ortho(-w, w, -h, h, nearClip, farClip);
    }
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f));
    return glm::perspective(fov, aspect, nearClip, farClip);
}

// Clamps the two edges rather than the size, so a rectangle hanging off the screen loses just its
// outside part: x = -0.25 with width 0.5 on 800 pixels gives 0 and 200. A negative size ends up as
// 0.
glm::vec4 CameraPixelRect(const CameraView& camera, glm::vec2 screenSize) {
    const glm::vec4 r = camera.viewportRect;
    const float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
    const float x1 = std::clamp(r.x + r.z, 0.0f, 1.0f), y1 = std::clamp(r.y + r.w, 0.0f, 1.0f);
    return {x0 * screenSize.x, y0 * screenSize.y, std::max(0.0f, x1 - x0) * screenSize.x,
            std::max(0.0f, y1 - y0) * screenSize.y};
}

namespace {
// Everything the view-projection reads, packed so that two keys compare bit for bit.
struct ViewProjectionKey {
    float position[3];
    float rotation[4];
    float fieldOfView, orthographicSize, nearClip, farClip;
    float viewportRect[4];
    float screen[2];
    int projection;
};

ViewProjectionKey KeyOf(const CameraView& camera, glm::vec2 screenSize) {
    ViewProjectionKey k;
    // memcmp also reads padding bytes, so they need a fixed value.
    std::memset(&k, 0, sizeof k);
    std::memcpy(k.position, &camera.position, sizeof k.position);
    std::memcpy(k.rotation, &camera.rotation, sizeof k.rotation);
    k.fieldOfView = camera.fieldOfView;
    k.orthographicSize = camera.orthographicSize;
    k.nearClip = camera.nearClip;
    k.farClip = camera.farClip;
    std::memcpy(k.viewportRect, &camera.viewportRect, sizeof k.viewportRect);
    std::memcpy(k.screen, &screenSize, sizeof k.screen);
    k.projection = static_cast<int>(camera.projection);
    return k;
}

glm::mat4 ComputeViewProjection(const CameraView& camera, glm::vec2 screenSize) {
    return ProjectionMatrix(camera, Aspect(camera, screenSize)) * ViewMatrix(camera);
}
}  // namespace

glm::mat4 ViewProjectionMatrix(const CameraView& camera, glm::vec2 screenSize) {
    // Badges and floating texts project a point through the same camera many times a frame;
    // the last camera's matrix is kept while every input is bitwise the same.
    if (!FrameCaches::Enabled()) return ComputeViewProjection(camera, screenSize);
    struct Kept {
        bool valid = false;
        ViewProjectionKey key;
        glm::mat4 matrix{1.0f};
    };
    // One entry per thread needs no lock. Alternating between two cameras recomputes on each
    // switch.
    thread_local Kept kept;
    const ViewProjectionKey key = KeyOf(camera, screenSize);
    if (!kept.valid || std::memcmp(&key, &kept.key, sizeof key) != 0) {
        kept.matrix = ComputeViewProjection(camera, screenSize);
        kept.key = key;
        kept.valid = true;
    }
    return kept.matrix;
}

glm::vec3 WorldToViewportPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 world) {
    const glm::vec4 clip = ViewProjectionMatrix(camera, screenSize) * glm::vec4(world, 1.0f);
    // Depth is measured from the camera position, not from the near plane, and does not depend on
    // the projection.
    const float depth = glm::dot(world - camera.position, glm::normalize(camera.Forward()));
    // Behind the camera w is negative and the division mirrors the point, as players expect
    // from engines of this kind; callers check z.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, depth};
}

// Undoes WorldToViewportPoint. The ray starts on the near plane and leans away from forward off
// centre, so depth must be converted to ray length: depth 10, start 0.3 and along 0.5 give (10 -
// 0.3) / 0.5 = 19.4 units.
glm::vec3 ViewportToWorldPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 viewport) {
    const Ray ray = ViewportPointToRay(camera, screenSize, glm::vec2(viewport));
    // Walk along the ray until the forward distance equals viewport.z.
    const glm::vec3 forward = glm::normalize(camera.Forward());
    const float along = glm::dot(ray.direction, forward);
    const float startDepth = glm::dot(ray.origin - camera.position, forward);
    // A ray at right angles to forward never changes depth, so no distance along it would do.
    if (std::abs(along) < 1e-9f) return ray.origin;
    return ray.PointAt((viewport.z - startDepth) / along);
}

// A rectangle 400 pixels wide starting at 400 maps screen x 600 to 0.5. An empty one yields 0
// instead of a division by zero; z passes through as depth.
glm::vec3 ScreenToViewportPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 screen) {
    const glm::vec4 r = CameraPixelRect(camera, screenSize);
    return {r.z > 0.0f ? (screen.x - r.x) / r.z : 0.0f, r.w > 0.0f ? (screen.y - r.y) / r.w : 0.0f, screen.z};
}

glm::vec3 ViewportToScreenPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 viewport) {
    const glm::vec4 r = CameraPixelRect(camera, screenSize);
    return {r.x + viewport.x * r.z, r.y + viewport.y * r.w, viewport.z};
}

glm::vec3 WorldToScreenPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 world) {
    return ViewportToScreenPoint(camera, screenSize, WorldToViewportPoint(camera, screenSize, world));
}

glm::vec3 ScreenToWorldPoint(const CameraView& camera, glm::vec2 screenSize, glm::vec3 screen) {
    return ViewportToWorldPoint(camera, screenSize, ScreenToViewportPoint(camera, screenSize, screen));
}

// Unprojects the same picture point at both ends of GL's depth range, -1 and 1, and joins the two.
// This serves both projections: perspective rays fan out, orthographic ones run parallel.
Ray ViewportPointToRay(const CameraView& camera, glm::vec2 screenSize, glm::vec2 viewport) {
    const glm::mat4 inv = glm::inverse(ViewProjectionMatrix(camera, screenSize));
    const glm::vec2 ndc = viewport * 2.0f - 1.0f;
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
    // The inverse of a perspective matrix leaves w other than 1, so each point needs its own
    // division before they are subtracted.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.origin = glm::vec3(nearPoint);
    const glm::vec3 d = glm::vec3(farPoint) - glm::vec3(nearPoint);
    const float len = glm::length(d);
    // Coinciding points give no direction, so forward stands in.
    ray.direction = len > 0.0f ? d / len : glm::normalize(camera.Forward());
    return ray;
}

Ray ScreenPointToRay(const CameraView& camera, glm::vec2 screenSize, glm::vec2 screen) {
    const glm::vec3 vp = ScreenToViewportPoint(camera, screenSize, glm::vec3(screen, 0.0f));
    return ViewportPointToRay(camera, screenSize, glm::vec2(vp));
}

// The normal may have any length, since it scales both dot products alike, and either face can be
// hit. From height 10 straight down onto a floor at 0 with an upward normal, t = -10 / -1 = 10.
// `distance` is left untouched when the result is false.
bool IntersectRayPlane(const Ray& ray, glm::vec3 planeNormal, glm::vec3 planePoint, float& distance) {
    const float denom = glm::dot(planeNormal, ray.direction);
    if (std::abs(denom) < 1e-9f) return false;
    const float t = glm::dot(planePoint - ray.origin, planeNormal) / denom;
    if (t < 0.0f) return false;
    distance = t;
    return true;
}

}  // namespace engine
