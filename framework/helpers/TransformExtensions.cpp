/*
 * Walks the transform hierarchy and edits single axes of a position. Child lists belong to the
 * owning game object, so listing children goes through Owner(), while climbing uses the
 * transform's own Parent(). The setters and movers differ only in the small edit they hand to one
 * shared helper.
 */
#include "framework/helpers/TransformExtensions.h"

namespace framework {

engine::Transform& GetRoot(engine::Transform& transform) {
    engine::Transform* t = &transform;
    while (engine::Transform* parent = t->Parent()) t = parent;
    return *t;
}

std::vector<engine::Transform*> GetChildren(const engine::Transform& transform) {
    std::vector<engine::Transform*> children;
    const engine::GameObject* owner = transform.Owner();
    // A transform without an owner gives an empty list.
    if (!owner) return children;
    children.reserve(owner->ChildCount());
    for (std::size_t i = 0; i < owner->ChildCount(); ++i) children.push_back(&owner->Child(i)->transform());
    return children;
}

namespace {
// Reads the position, edits the copy and writes it back once, so untouched axes return as read:
// MoveX by 2 at (1, 5, 0) writes (3, 5, 0).
template <class F>
void editPosition(engine::Transform& transform, F edit) {
    glm::vec3 p = transform.Position();
    edit(p);
    transform.SetPosition(p);
}
}  // namespace

void SetX(engine::Transform& t, float x) { editPosition(t, [x](glm::vec3& p) { p.x = x; }); }
void SetY(engine::Transform& t, float y) { editPosition(t, [y](glm::vec3& p) { p.y = y; }); }
void SetZ(engine::Transform& t, float z) { editPosition(t, [z](glm::vec3& p) { p.z = z; }); }
void MoveX(engine::Transform& t, float d) { editPosition(t, [d](glm::vec3& p) { p.x += d; }); }
void MoveY(engine::Transform& t, float d) { editPosition(t, [d](glm::vec3& p) { p.y += d; }); }
void MoveZ(engine::Transform& t, float d) { editPosition(t, [d](glm::vec3& p) { p.z += d; }); }
void SetXY(engine::Transform& t, glm::vec2 xy) { editPosition(t, [xy](glm::vec3& p) { p.x = xy.x, p.y = xy.y; }); }
void MoveXY(engine::Transform& t, glm::vec2 d) { editPosition(t, [d](glm::vec3& p) { p.x += d.x, p.y += d.y; }); }

}  // namespace framework
