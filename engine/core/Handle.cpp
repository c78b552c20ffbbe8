/*
 * Keeps a growing vector of slots, each with an object pointer and a generation, and hands out
 * handles that match only while both index and generation agree. Freed indexes are reused before
 * the vector grows, and each growth republishes the storage pointer and size that the inline
 * lookups read. Copies made during instantiation draw slots from a queue of reserved handles, and
 * a binary search maps original handles to their copies.
 */
#include "engine/core/Handle.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <vector>

namespace engine {

const RefRemap::Table* RefRemap::active = nullptr;

// Binary search, so `table` must be sorted by ascending key or present entries can be missed.
// Index 3 with generation 2 gives the key 0x0000000300000002, so a handle with the same index but
// another generation yields `missing`.
HandleId RefRemap::Find(const Table& table, HandleId original, HandleId missing) noexcept {
    const std::uint64_t key = Key(original);
    const auto it = std::lower_bound(table.begin(), table.end(), key, [](const Entry& e, std::uint64_t k) { return e.key < k; });
    return it != table.end() && it->key == key ? it->copy : missing;
}

namespace {

using handle_detail::Slot;

struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays null
    std::vector<std::uint32_t> free;
    std::deque<HandleId> reservedForCopy;
    std::size_t live = 0;
    Table() { Publish(); }
    ~Table() {  // objects outliving the table (other statics at exit) read as gone
        handle_detail::slotData = nullptr;
        handle_detail::slotCount = 0;
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    // After every growth of `slots`: the inline lookups read the new storage.
    void Publish() {
        handle_detail::slotData = slots.data();
        handle_detail::slotCount = static_cast<std::uint32_t>(slots.size());
    }
};

Table* tableMade = nullptr;  // set once the table exists, so the hot accessor is one load

// Built on first use, so objects constructed during static initialisation in other files still
// find a table.
[[gnu::noinline]] Table& makeTable() {
    static Table t;
    tableMade = &t;
    return t;
}

inline Table& table() { return tableMade ? *tableMade : makeTable(); }

HandleId take() {
    Table& t = table();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
        t.Publish();
    }
    Slot& s = t.slots[index];
    s.used = true;
    s.dead = false;
    s.object = nullptr;
    ++t.live;
    return {index, s.generation};
}

}  // namespace

HandleId HandleTable::Allocate(Object* object) {
    HandleId id = take();
    // The slot is looked up by index after take() because growth may have moved the storage.
    table().slots[id.index].object = object;
    return id;
}

// Until a copy is bound, the slot has no object and resolves to nullptr, yet it already counts as
// live.
HandleId HandleTable::Reserve() { return take(); }

HandleId HandleTable::AllocateForCopy(Object* object) {
    Table& t = table();
    // First in, first out: reserved handles must be pushed in the order the copies are
    // constructed. With none left, a copy gets an ordinary slot.
    if (t.reservedForCopy.empty()) return Allocate(object);
    HandleId id = t.reservedForCopy.front();
    t.reservedForCopy.pop_front();
    t.slots[id.index].object = object;
    return id;
}

void HandleTable::PushReservedForCopy(HandleId id) { table().reservedForCopy.push_back(id); }

void HandleTable::MarkDead(HandleId id) {
    Table& t = table();
    if (!id || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    if (s.generation == id.generation) s.dead = true;
}

void HandleTable::Release(HandleId id) {
    Table& t = table();
    if (!id || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    // A second release of the same handle stops here, so an index can't enter the free list twice.
    if (s.generation != id.generation || !s.used) return;
    s = Slot{};
    s.generation = id.generation + 1;
    // Generation 0xFFFFFFFF wraps to 0, which is skipped: slots start at 1, and 0 belongs to the
    // default handle.
    if (s.generation == 0) s.generation = 1;
    t.free.push_back(id.index);
    --t.live;
}

Object* HandleTable::ResolveIncludingDead(HandleId id) {
    const Table& t = table();
    if (!id || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

std::size_t HandleTable::LiveCount() { return table().live; }

}  // namespace engine
