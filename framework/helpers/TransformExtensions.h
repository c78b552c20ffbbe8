// framework/helpers/TransformExtensions.h — hierarchy walks and single-axis moves of world
// positions.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace framework {

// The topmost transform of the parent chain (the transform itself for a root).
engine::Transform& GetRoot(engine::Transform& transform);
// The direct children, in child order.
std::vector<engine::Transform*> GetChildren(const engine::Transform& transform);

// Post-order: for each child in order, its descendants' T before its own T; the object's own T
// first when `includingParent`. Inactive objects are included.
template <class T>
std::vector<T*> GetComponentsInChildrenRecursively(const engine::GameObject& object, bool includingParent) {
    std::vector<T*> out;
    struct Walk {
        static void Children(const engine::GameObject& g, std::vector<T*>& found) {
            for (std::size_t i = 0; i < g.ChildCount(); ++i) {
                const engine::GameObject* child = g.Child(i);
                if (!child->IsAlive()) continue;
                Children(*child, found);
                if (T* own = child->GetComponent<T>()) found.push_back(own);
            }
        }
    };
    if (includingParent)
        if (T* own = object.GetComponent<T>()) out.push_back(own);
    Walk::Children(object, out);
    return out;
}

void SetX(engine::Transform& transform, float x);
void SetY(engine::Transform& transform, float y);
void SetZ(engine::Transform& transform, float z);
void MoveX(engine::Transform& transform, float delta);
void MoveY(engine::Transform& transform, float delta);
void MoveZ(engine::Transform& transform, float delta);
void SetXY(engine::Transform& transform, glm::vec2 xy);  // z stays
void MoveXY(engine::Transform& transform, glm::vec2 delta);

}  // namespace framework
