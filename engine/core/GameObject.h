// engine/core/GameObject.h — a named node of the scene hierarchy with a Transform and components.
//
// The engine owns every GameObject (a scene owns its roots, an object its children and its
// components); game code holds `Ref`s. Activity in the hierarchy is the object's own flag and
// that of every parent, inside a live scene (prefabs and scenes still loading are not live).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Engine;

const std::string& TypeNameOf(const std::type_info& type);  // demangled, cached
// The same name for a type known at compile time, looked up once per type (every AddComponent
// asks; the names' map never moves an entry, so the reference stays good).
template <class T>
const std::string& TypeNameOf() {
    static const std::string& name = TypeNameOf(typeid(T));
    return name;
}

class GameObject final : public Object {
public:
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an object in the active scene (or under `parent`, in the parent's scene).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string Path() const;  // names from the root joined by "/"

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Kept once worked out (through the parent's, so a known object has known parents) until this
    // object or one above it changes its own flag, parent, scene or destruction, or its scene goes
    // live; each of those forgets it for the object and everything under it.
    bool ActiveInHierarchy() const {
        if (activityKnown_ && FrameCaches::Enabled()) return activeKept_;
        return WorkOutActivity();
    }
    void SetActive(bool active);

    GameObject* Parent() const { return parent_; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    std::size_t ChildCount() const { return children_.size(); }
    GameObject* Child(std::size_t i) const { return children_[i].get(); }
    // Direct child by name (first match), or nullptr. `FindPath` walks "a/b/c" from here.
    GameObject* FindChild(std::string_view name) const;
    GameObject* FindPath(std::string_view path) const;
    bool IsChildOf(const GameObject* ancestor) const;

    Scene* GetScene() const { return scene_; }
    bool IsPrefab() const;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        if constexpr (std::is_copy_constructible_v<T>) {
            raw->clone_ = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
        }
        raw->typeName_ = &TypeNameOf<T>();
        Attach(std::move(owned));
        return raw;
    }

    // `component` as a T, or null. A final class is matched by its exact type, which costs far
    // less than a cast through the class tree and gives the same answer (nothing derives from it).
    template <class T>
    static T* ComponentAs(Component* component) {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
            return typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
        else
            return dynamic_cast<T*>(component);
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (c->IsAlive())
                if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (c->IsAlive())
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& ch : children_)
            if (ch->IsAlive())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        // Straight into `out`: a caller reusing its list allocates nothing.
        for (const auto& c : components_)
            if (c->IsAlive())
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        for (const auto& ch : children_)
            if (ch->IsAlive()) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    std::size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(std::size_t i) const { return components_[i].get(); }

    // ---- Screen UI layout bookkeeping (kept by the engine, read and cleared by engine/ui) ----
    // `dirty`: something the UI layout reads may have changed in this object or under it since
    // the layout last visited it; the parent size and pivot it was last laid out in.
    struct LayoutRecord {
        bool dirty = true;
        glm::vec2 parentSize{-1.0f};
        glm::vec2 parentPivot{-1.0f};
    };
    LayoutRecord& Layout() { return layout_; }
    // Where the object last was on screen, as the UI worked it out (its frame, from its top
    // canvas down), with the count of changes it was worked out at; valid while neither this
    // object nor one above it changed since (UnchangedSince) and the canvas's own frame is the same.
    struct KeptUiFrame {
        std::uint64_t at = 0;  // 0: none kept
        const Component* canvas = nullptr;
        glm::mat3 canvasToScreen{1.0f};
        glm::vec2 canvasSize{0.0f};
        glm::mat3 toScreen{1.0f};
        glm::vec2 size{0.0f}, pivot{0.5f};
    };
    KeptUiFrame& KeptFrame() const { return keptFrame_; }
    // Changes so far of anything the UI frames read (a transform's local values, a parent, the
    // components, a screen element's rectangle), counted over all objects.
    static std::uint64_t UiChangeCount() { return uiChanges_; }
    // Counts a change of this object that the UI frames read and nothing else notices.
    void NoteUiChange() { changedAt_ = ++uiChanges_; }
    // True when neither this object nor one above it changed after change number `count`.
    bool UnchangedSince(std::uint64_t count) const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (o->changedAt_ > count) return false;
        return true;
    }
    // Marks this object and every parent (each mark walks to the root, so a parent cleared while
    // a child stayed marked is marked again).
    void MarkLayoutDirty();
    bool HasScreenUi() const { return screenUi_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class Transform;
    GameObject(std::string name, Scene* scene);
    struct CopyTag {};
    GameObject(const GameObject& source, CopyTag);  // takes a reserved handle; Instantiate only

    void Attach(std::unique_ptr<Component> component);
    bool WorkOutActivity() const;
    // This object's and its subtree's activity must be worked out again (stops at one not known:
    // everything under an object not known is not known either).
    void ForgetActivity();

    std::string name_;
    Transform transform_{this};
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
    bool screenUi_ = false;  // holds a screen UI component (see Component::MarkScreenUi)
    mutable bool activityKnown_ = false;
    mutable bool activeKept_ = false;
    LayoutRecord layout_;
    // Numbered changes (see UiChangeCount); counted from 1, so a kept frame at 0 is none.
    static inline std::uint64_t uiChanges_ = 1;
    std::uint64_t changedAt_ = 0;
    mutable KeptUiFrame keptFrame_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Destroys an object (with its children) or a component at the end of the frame; every Ref to it
// reads as empty at once. Destroying twice, or a null, does nothing.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Copies a prefab or a live object (deep, with internal references remapped) under `parent`, or
// as a root of the active scene.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
template <class T>
T* Instantiate(const T* originalComponent, GameObject* parent = nullptr) {
    if (!originalComponent) return nullptr;
    GameObject* copy = Instantiate(originalComponent->gameObject(), parent);
    return copy ? copy->template GetComponent<T>() : nullptr;
}
// Keeps a root object (or the root of the given object) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
