/*
 * Builds and edits the tree of game objects, and passes on to the engine whatever needs waking,
 * stopping, copying or destroying. Ownership runs downward through unique_ptr lists, from scene to
 * roots to children and components, while parent_ and scene_ are plain back pointers that every
 * move must update together. Activity in the hierarchy is worked out on demand and kept, so an
 * edit that can change it measures the old answer, changes the tree, forgets the kept answers and
 * measures again. The engine is told only when the two answers differ.
 */
#include "engine/core/GameObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// The map is keyed by the address of the type_info. A plain name loses its namespace
// ("engine::Door" gives "Door"), but a name containing "<" is kept whole, because its last "::"
// may lie inside a template argument. If demangling fails, the raw type name is used.
const std::string& TypeNameOf(const std::type_info& type) {
    static std::map<const std::type_info*, std::string> names;
    auto it = names.find(&type);
    if (it != names.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // The demangler allocates its result with malloc, so free is the matching release; after a
    // failure the pointer is null and this does nothing.
    std::free(demangled);
    // Show the short name: the namespace is noise in dumps.
    if (auto pos = name.rfind("::"); pos != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(pos + 2);
    return names.emplace(&type, std::move(name)).first->second;
}

// ---- Component ----------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool enabled) { Engine::Current().SetComponentEnabled(*this, enabled); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && IsAlive() && owner_ && owner_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }
void Component::StopAllRoutines() { Engine::Current().StopRoutines(*this); }

void Component::Inspect(nlohmann::json& out) const { out["enabled"] = enabled_; }

// ---- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

// Copies only the name, own active flag and local pose. Parent, scene, children and components
// stay empty for the caller to fill in. The pose goes through the setters because transform_ is
// already bound to the new object.
GameObject::GameObject(const GameObject& source, CopyTag)
    : Object(source), name_(source.name_), activeSelf_(source.activeSelf_) {
    transform_.SetLocalPosition(source.transform_.LocalPosition());
    transform_.SetLocalRotation(source.transform_.LocalRotation());
    transform_.SetLocalScale(source.transform_.LocalScale());
}

GameObject::~GameObject() {
    // Children and components go first, while their owner is still whole.
    children_.clear();
    // Left to member destruction, components_ would go before children_, since it is declared
    // last; the explicit clears reverse that.
    components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    Engine& e = Engine::Current();
    if (parent) {
        auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), parent->scene_));
        GameObject* raw = owned.get();
        raw->parent_ = parent;
        parent->children_.push_back(std::move(owned));
        parent->MarkLayoutDirty();
        return raw;
    }
    Scene& scene = e.TargetScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), &scene));
    GameObject* raw = owned.get();
    scene.roots_.push_back(std::move(owned));
    return raw;
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

// An object switched off by its own flag is kept as inactive without asking its parent, so it can
// be known while its parent is not. That answer holds whatever the parents do, until its own flag
// changes.
bool GameObject::WorkOutActivity() const {
    if (!FrameCaches::Enabled()) {
        for (const GameObject* o = this; o; o = o->parent_)
            if (!o->activeSelf_ || o->destroyQueued_) return false;
        return scene_ && scene_->live_;
    }
    // The same answer as the walk above: every object of a tree is in its root's scene.
    activeKept_ = activeSelf_ && !destroyQueued_ && (parent_ ? parent_->ActiveInHierarchy() : scene_ && scene_->live_);
    activityKnown_ = true;
    return activeKept_;
}

// Runs even while the frame caches are off, so answers kept earlier are not stale when the caches
// come back on.
void GameObject::ForgetActivity() {
    if (!activityKnown_) return;
    activityKnown_ = false;
    for (const auto& child : children_) child->ForgetActivity();
}

// Only this object gets a new change number, since UnchangedSince looks upward and so finds it
// from any descendant. The dirty flag instead climbs to the root.
void GameObject::MarkLayoutDirty() {
    NoteUiChange();
    for (GameObject* o = this; o; o = o->parent_) o->layout_.dirty = true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyQueued_) return;
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    ForgetActivity();
    MarkLayoutDirty();
    // Must follow ForgetActivity, or the kept old answer would come back. Under an inactive parent
    // both answers are false, and the engine hears nothing.
    const bool now = ActiveInHierarchy();
    if (!was && now) Engine::Current().OnObjectActivated(*this);
    if (was && !now) Engine::Current().OnObjectDeactivated(*this);
}


// A null parent makes the object a root of its present scene. Moving it under itself or a
// descendant is refused, as that would close a loop in the parent chain. The world pose is read
// first, while the old parents still apply.
void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    const glm::vec3 pos = transform_.Position();
    const glm::quat rot = transform_.Rotation();
    const glm::vec3 scale = transform_.LossyScale();
    const bool was = ActiveInHierarchy();

    // Take ownership out of the old place.
    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    }
    if (!self) return;
    // The old parents are marked before parent_ changes; the later call walks up the new ones
    // only.
    if (parent_) parent_->MarkLayoutDirty();
    parent_ = parent;
    Scene* scene = parent ? parent->scene_ : scene_;
    struct Walk {
        static void SetScene(GameObject& o, Scene* s) {
            o.scene_ = s;
            for (auto& c : o.children_) SetScene(*c, s);
        }
    };
    Walk::SetScene(*this, scene);
    ForgetActivity();
    (parent ? parent->children_ : scene->roots_).push_back(std::move(self));
    transform_.MarkStale();
    MarkLayoutDirty();

    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        const glm::vec3 parentScale = parent ? parent->transform_.LossyScale() : glm::vec3(1.0f);
        // Divides by the parent's size and puts its sign back: world scale 6 under a parent scale
        // of -2 gives 6 / 2 * -1 = -3. The floor of 1e-6 avoids division by zero; on an axis where
        // the parent's scale is 0, the sign makes the result 0.
        transform_.SetLocalScale(scale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale));
    }
    const bool now = ActiveInHierarchy();
    if (!was && now) Engine::Current().OnObjectActivated(*this);
    if (was && !now) Engine::Current().OnObjectDeactivated(*this);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->IsAlive() && c->name_ == name) return c.get();
    return nullptr;
}

// Empty segments are skipped, so "/a//b" finds the same object as "a/b", and an empty path returns
// this object. A missing segment ends the walk with null.
GameObject* GameObject::FindPath(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        cur = seg.empty() ? cur : cur->FindChild(seg);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

// Strict and at any depth: an object is not its own child, which is why SetParent tests for itself
// separately.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

bool GameObject::IsPrefab() const { return scene_ == &Engine::Current().PrefabScene(); }

// The owner is set and the component listed before it can be woken, so its waking code can reach
// both. On an inactive object it is not woken here.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    screenUi_ = screenUi_ || c.screenUi_;
    components_.push_back(std::move(component));
    MarkLayoutDirty();
    if (ActiveInHierarchy()) Engine::Current().WakeComponent(c);
}

// ---- Free functions -----------------------------------------------------------------------

void Destroy(GameObject* object) {
    if (object && object->IsAlive()) Engine::Current().QueueDestroy(*object);
}

void Destroy(Component* component) {
    if (component && component->IsAlive()) Engine::Current().QueueDestroy(*component);
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    // Unlike Destroy, which ignores a null or dead argument silently, this logs an error; the
    // typed Instantiate passes the null on.
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate: the original object is missing or destroyed.");
        return nullptr;
    }
    return Engine::Current().InstantiateCopy(*original, parent);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object && object->IsAlive()) Engine::Current().MakePersistent(*object);
}

}  // namespace engine
