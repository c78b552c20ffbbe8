// engine/ui/UiWalk.h — internals of the screen UI (not for game code): the per-node frame of the
// canvas walk, on-demand frames for single elements, the lists of enabled components the render
// and event systems iterate, and the layout / draw / raycast walks over one canvas.
#pragma once

#include <algorithm>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Rect.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Renderer;
class RectTransform;
class Transform;

namespace ui_detail {

// The component as a UI component, or nullptr (only UiComponent marks itself as screen UI).
inline UiComponent* AsUi(Component* component) {
    return component->IsScreenUi() ? static_cast<UiComponent*>(component) : nullptr;
}

// The first live component of `object` carrying all of `roles`, as T (the class those roles mark).
template <class T>
T* FindUi(const GameObject& object, std::uint32_t roles) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        // Role first: it is read from the component itself, liveness from the handle table.
        UiComponent* u = AsUi(c);
        if (u && (u->UiRoles() & roles) == roles && c->IsAlive()) return static_cast<T*>(u);
    }
    return nullptr;
}
RectTransform* FindRect(const GameObject& object);
Canvas* FindCanvas(const GameObject& object);

// Where a node is: own space (pivot at the origin) to screen pixels, and its size and pivot.
struct NodeFrame {
    glm::mat3 toScreen{1.0f};
    glm::vec2 size{0.0f};
    glm::vec2 pivot{0.5f};
    Rect LocalRect() const { return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}; }
};

// Translation `position`, then the Transform's rotation and scale, flattened onto the xy plane.
glm::mat3 Local2D(const Transform& transform, glm::vec2 position);
NodeFrame RootFrame(const Canvas& canvas);
// `rect` may be null: such a node covers its parent's rectangle.
NodeFrame ChildFrame(const NodeFrame& parent, const GameObject& child, const RectTransform* rect);
// The frame of any object, worked out from its top-most canvas down.
NodeFrame ComputeFrame(const GameObject& object);
Canvas* TopCanvasOf(const GameObject& object);
Rect ScreenBounds(const glm::mat3& toScreen, const Rect& rect);
// False when the matrix has no inverse (scaled to nothing).
bool ScreenToLocal(const glm::mat3& toScreen, glm::vec2 screen, glm::vec2& local);

// Enabled components of one kind, in the order they were enabled. Main thread; the engine runs
// one world at a time and components leave in OnDisable (also when the engine is torn down).
template <class T>
class ComponentList {
public:
    void Add(T* item) {
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
    }
    void Remove(T* item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it != items_.end()) items_.erase(it);
    }
    const std::vector<T*>& Items() const { return items_; }

private:
    std::vector<T*> items_;
};

ComponentList<Canvas>& Canvases();

// A stable sort that never allocates (std::stable_sort takes a buffer), for the short lists of
// cameras and canvases sorted every frame.
template <class T, class Less>
void SortSmall(std::vector<T>& items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i)
        for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

// Canvases in drawing order (sort order, then enable order) or the reverse (hit order).
void SortCanvases(std::vector<Canvas*>& out, bool topFirst);

void LayoutCanvas(Canvas& canvas);
void DrawCanvas(Canvas& canvas, Renderer& renderer);

struct UiHit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
};
// The top-most raycast target under the point, honouring groups and clipping.
bool RaycastCanvas(Canvas& canvas, glm::vec2 screen, UiHit& hit);

}  // namespace ui_detail
}  // namespace engine
