// framework/helpers/CanvasExtensions.h — placing a screen element over a point of the 3D world.
//
// Every element that follows something in the world (floating incomes, a miner's badge, the
// tutorial's hand) goes through here, so the projection is written once.
//
// GetRectPositionFromWorldPosition: the main camera's screen point of `worldPosition` (pixels,
// origin bottom left; z is the distance in front of the camera, negative behind it). Our canvases
// draw in screen space, so the screen point is where the element belongs.
// GetAnchorFromWorldPosition: the same point as an anchor (0..1 on each axis) in the rectangle of
// the element's parent, for `SetAnchors(a, a)`, with the same z; it stays right when the parent
// does not cover the screen.
// Both answer nothing (std::nullopt) when there is no main camera, or for the anchor, when the
// element has no parent rectangle or it is scaled to nothing.
#pragma once

#include <optional>

#include <glm/vec3.hpp>

namespace engine {
class RectTransform;
}

namespace framework {

std::optional<glm::vec3> GetRectPositionFromWorldPosition(glm::vec3 worldPosition, const engine::RectTransform& rect);
std::optional<glm::vec3> GetAnchorFromWorldPosition(glm::vec3 worldPosition, const engine::RectTransform& rect);

}  // namespace framework
