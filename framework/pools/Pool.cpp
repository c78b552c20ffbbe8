/*
 * Keeps copies of one template object and hands them out again instead of building new ones.
 * Between calls, a copy stands in the list of all items and in either the active or the inactive
 * list. Get takes from the inactive list or instantiates when it is empty, Return moves the copy
 * back, and Remove unlists and destroys it. PoolableElement lets a copy do the last two through
 * its own pool.
 */
#include "framework/pools/Pool.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace framework {

namespace {
using RefList = std::vector<engine::Ref<engine::GameObject>>;

bool removeCopy(RefList& list, const engine::GameObject* object) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.Get() == object; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
PoolableElement* poolableOf(engine::GameObject* object) { return object->GetComponent<PoolableElement>(); }
}  // namespace

Pool* Pool::Create(engine::GameObject* templateObject, int initialCount, std::string objectName, engine::GameObject* parent) {
    auto* pool = engine::GameObject::Create(std::move(objectName), parent)->AddComponent<Pool>();
    pool->_template = templateObject;
    pool->_initialCount = initialCount;
    // The template and count must be set first, since they decide what is made here.
    pool->PrepareInstances();
    return pool;
}

void Pool::Awake() { PrepareInstances(); }

void Pool::PrepareInstances() {
    if (!_template) return;
    // Only the shortfall is made, so repeated calls are harmless: 5 wanted with 3 owned makes 2.
    // The signed type lets a surplus come out negative, and the loop then does nothing.
    const long missing = static_cast<long>(_initialCount) - static_cast<long>(_allItemsList.size());
    for (long i = 0; i < missing; ++i) GetTemplateInstance(false);
}

engine::GameObject* Pool::GetTemplateInstance(bool activeAfterAdding) {
    engine::GameObject* templateObject = _template.Get();
    if (!templateObject) {
        engine::Log::Errorf("Pool '{}': the template is gone; nothing to copy.", gameObject()->Name());
        return nullptr;
    }
    engine::GameObject* copy = engine::Instantiate(templateObject, gameObject());
    if (!copy) return nullptr;
    // The number is the count before this copy is added, so the first one ends in _0.
    copy->SetName(fmt::format("Pooled_{}_{}", templateObject->Name(), _allItemsList.size()));
    copy->AddComponent<PoolableElement>()->SetPool(this);
    _allItemsList.emplace_back(copy);
    (activeAfterAdding ? _activeItemsList : _inactiveItemsList).emplace_back(copy);
    if (copy->ActiveSelf() != activeAfterAdding) copy->SetActive(activeAfterAdding);
    return copy;
}

void Pool::DropDeadCopies() {
    for (RefList* list : {&_allItemsList, &_activeItemsList, &_inactiveItemsList})
        std::erase_if(*list, [](const auto& r) { return !r; });
}

engine::GameObject* Pool::Get() {
    // Only the last entry is about to be used, so it alone is tested; if its object is dead, all
    // three lists are purged and the new last entry is live.
    if (!_inactiveItemsList.empty() && !_inactiveItemsList.back()) DropDeadCopies();
    engine::GameObject* copy = nullptr;
    if (!_inactiveItemsList.empty()) {
        copy = _inactiveItemsList.back().Get();
        _inactiveItemsList.pop_back();
        // Listed as active before activation, so code that runs on SetActive can already return
        // the copy.
        _activeItemsList.emplace_back(copy);
        copy->SetActive(true);
    } else {
        copy = GetTemplateInstance(true);
        if (!copy) return nullptr;
    }
    if (PoolableElement* poolable = poolableOf(copy)) poolable->_OnActivated();
    return copy;
}

bool Pool::Return(engine::GameObject* object) {
    // Being in the active list is the proof that the copy is this pool's and in use, so a second
    // Return or a foreign object gives false.
    if (!object || !removeCopy(_activeItemsList, object)) return false;
    _inactiveItemsList.emplace_back(object);
    object->SetActive(false);
    if (PoolableElement* poolable = poolableOf(object)) poolable->_OnDeactivated();
    return true;
}

void Pool::ReturnAll() {
    // Return erases from the active list, so the loop walks a snapshot.
    const RefList snapshot = _activeItemsList;
    for (const auto& copy : snapshot)
        if (engine::GameObject* object = copy.Get()) Return(object);
}

bool Pool::Remove(engine::GameObject* object) {
    if (!object || !removeCopy(_allItemsList, object)) return false;
    // An active copy is first returned, with its deactivation callback, which moves it to the
    // inactive list; an idle one is already there. One erase below then covers both cases.
    Return(object);
    removeCopy(_inactiveItemsList, object);
    engine::Destroy(object);
    return true;
}

void Pool::RemoveAll() {
    const RefList snapshot = _allItemsList;
    for (const auto& copy : snapshot)
        if (engine::GameObject* object = copy.Get()) Remove(object);
    // The loop skips entries whose object is already gone, so they are cleared here.
    DropDeadCopies();
}

void Pool::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    engine::GameObject* templateObject = _template.Get();
    out["template"] = templateObject ? templateObject->Name() : std::string();
    out["owned"] = _allItemsList.size();
    out["active"] = _activeItemsList.size();
    out["inactive"] = _inactiveItemsList.size();
}

bool PoolableElement::Return() {
    Pool* pool = pool_.Get();
    // False when the pool is gone or does not count this object as active.
    return pool && pool->Return(gameObject());
}

bool PoolableElement::Remove() {
    Pool* pool = pool_.Get();
    return pool && pool->Remove(gameObject());
}

}  // namespace framework
