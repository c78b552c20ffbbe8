/*
 * Projects a world point through the main camera, then restates it as a fraction of the parent's
 * rectangle. The anchor function builds on the screen-point one and passes its empty answer on, so
 * a caller has one failure value to test.
 */
#include "framework/helpers/CanvasExtensions.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Camera.h"
#include "engine/ui/RectTransform.h"

namespace framework {

std::optional<glm::vec3> GetRectPositionFromWorldPosition(glm::vec3 worldPosition, const engine::RectTransform&) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return std::nullopt;
    return camera->WorldToScreenPoint(worldPosition);
}

std::optional<glm::vec3> GetAnchorFromWorldPosition(glm::vec3 worldPosition, const engine::RectTransform& rect) {
    const std::optional<glm::vec3> screen = GetRectPositionFromWorldPosition(worldPosition, rect);
    if (!screen) return std::nullopt;
    const engine::Transform* parent = rect.transform().Parent();
    const engine::RectTransform* parentRect = parent ? parent->Owner()->GetComponent<engine::RectTransform>() : nullptr;
    if (!parentRect) return std::nullopt;
    glm::vec2 local{0.0f};
    engine::Rect area;
    if (!parentRect->ScreenPointToLocalPoint({screen->x, screen->y}, local, area)) return std::nullopt;
    if (area.width <= 0.0f || area.height <= 0.0f) return std::nullopt;
    // Nothing is clamped: with area.x -50 and width 200, a local.x of 0 gives 50 / 200 = 0.25, and
    // a point outside the parent gives a value below 0 or above 1.
    return glm::vec3((local.x - area.x) / area.width, (local.y - area.y) / area.height, screen->z);
}

}  // namespace framework
