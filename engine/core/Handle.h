// engine/core/Handle.h — generation-checked weak handles.
//
// Everything that can die (objects, components, tweens' targets) derives from `Object`, which owns
// one slot in a process-wide table. A `Ref<T>` stores the slot index and generation, never a
// pointer that outlives its target: once the target is destroyed (even before its memory is freed
// at the end of the frame) every `Ref` to it reads as empty. Main thread only.
//
// Instantiate remaps references inside a copied hierarchy through `RefRemap` (see GameObject.cpp):
// while a remap is installed, copying a Ref whose target is in the map yields a Ref to the copy.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

struct HandleId {
    std::uint32_t index = 0;  // 0 is the null handle
    std::uint32_t generation = 0;
    friend bool operator==(HandleId, HandleId) = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

namespace handle_detail {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    bool dead = false;
    bool used = false;
};
// The table's slots as Handle.cpp last grew them, so lookups (every Ref read, every IsAlive)
// are inline loads instead of calls.
inline const Slot* slotData = nullptr;
inline std::uint32_t slotCount = 0;
}  // namespace handle_detail

// The slot table. Slots are reused with a bumped generation, so stale handles never alias.
class HandleTable {
public:
    static HandleId Allocate(Object* object);
    // Reserves a slot with no object yet (Instantiate binds it once the copy exists).
    static HandleId Reserve();
    // Copies made while Instantiate runs take the slot it reserved for them (in copy order).
    static HandleId AllocateForCopy(Object* object);
    static void PushReservedForCopy(HandleId id);
    static void MarkDead(HandleId id);  // reads as gone at once; memory is freed later
    static void Release(HandleId id);
    // nullptr when dead, released or null.
    static Object* Resolve(HandleId id) {
        if (id.index == 0 || id.index >= handle_detail::slotCount) return nullptr;
        const handle_detail::Slot& s = handle_detail::slotData[id.index];
        return s.generation == id.generation && !s.dead ? s.object : nullptr;
    }
    // Like Resolve, but also finds objects that are destroyed and waiting for the frame's end.
    static Object* ResolveIncludingDead(HandleId id);
    static std::size_t LiveCount();
};

// Base of everything a weak handle can point at. Not copyable as identity: a copy gets a new slot.
class Object {
public:
    Object() : handle_(HandleTable::Allocate(this)) {}
    Object(const Object&) : handle_(HandleTable::AllocateForCopy(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { HandleTable::Release(handle_); }

    HandleId Handle() const { return handle_; }
    // False from the moment the object is destroyed, though its memory lives until frame end.
    bool IsAlive() const { return HandleTable::Resolve(handle_) != nullptr; }

protected:
    void MarkDead() { HandleTable::MarkDead(handle_); }

private:
    friend class GameObject;
    friend struct InstantiateAccess;
    HandleId handle_;
};

// Maps handles of a copied hierarchy's originals to their copies while Instantiate runs.
struct RefRemap {
    struct Entry {
        std::uint64_t key;  // Key(original)
        HandleId copy;
    };
    using Table = std::vector<Entry>;  // sorted by key (a copied hierarchy has a few dozen)
    static std::uint64_t Key(HandleId id) { return (std::uint64_t{id.index} << 32) | id.generation; }
    // The copy of `original` in `table`, or `missing` when it is not there.
    static HandleId Find(const Table& table, HandleId original, HandleId missing) noexcept;
    static const Table* active;
    static HandleId Map(HandleId id) noexcept { return active && id ? Find(*active, id, id) : id; }
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) : id_(target ? target->Handle() : HandleId{}) {}
    // Copies never throw, so callables capturing a Ref stay inside pooled tween slots and
    // InlineFunctions instead of moving to the heap.
    Ref(const Ref& other) noexcept : id_(RefRemap::Map(other.id_)) {}
    Ref& operator=(const Ref& other) noexcept {
        id_ = RefRemap::Map(other.id_);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : id_(RefRemap::Map(other.Id())) {}

    // The target, or nullptr once it is destroyed. A Ref is only ever made from a T (or from a
    // Ref to a class derived from T), and a slot never changes hands without a new generation,
    // so a live target is a T: the cast down needs no run-time check. (A T that is not an Object,
    // an interface, is found by a checked cast.)
    T* Get() const {
        Object* o = HandleTable::Resolve(id_);
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(o);
        } else {
            return o ? dynamic_cast<T*>(o) : nullptr;
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsSet() const { return static_cast<bool>(id_); }  // set, whether alive or not
    void Reset() { id_ = {}; }
    HandleId Id() const { return id_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    HandleId id_;
};

}  // namespace engine
