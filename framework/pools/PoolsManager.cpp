/*
 * Sets up one pool per template and sends later requests to the right one. Awake fills `_pools` in
 * template order, and nothing in this class removes entries afterwards, so look-ups give nullptr
 * until it has run. Requests by text go through Find. Requests by object first read the type text
 * from the object itself and then use Find, so an object must still report the text its template
 * had at registration.
 */
#include "framework/pools/PoolsManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace framework {

namespace {
// Accepts null, so callers can pass a missing template or object and test one result for both
// cases.
ITypedElement* typedElementOf(const engine::GameObject* object) {
    return object ? object->GetComponent<ITypedElement>() : nullptr;
}
}  // namespace

// Replaces any earlier list. The list is read in Awake alone, so a call after activation creates
// no pools.
void PoolsManager::SetTemplatesForPooling(std::vector<engine::GameObject*> templates) {
    _templatesForPooling.assign(templates.begin(), templates.end());
}

void PoolsManager::Awake() {
    // This test has to come before the loop, because the pools made there become children of this
    // same object.
    if (gameObject()->ChildCount() > 0) {
        SetEnabled(false);
        engine::Log::Errorf("PoolsManager: remove all children of the object {}", gameObject()->Name());
        return;
    }
    for (const auto& entry : _templatesForPooling) {
        engine::GameObject* templateObject = entry.Get();
        ITypedElement* typed = typedElementOf(templateObject);
        // Duplicates are caught by type text, the key the pools are filed under.
        if (!templateObject || (typed && Find(typed->TypeAsString()))) {
            // Also reached for a missing template, hence the fallback name. With templates typed
            // A, B, A the third is skipped and two pools remain.
            engine::Log::Errorf("PoolsManager: duplicate object '{}'", templateObject ? templateObject->Name() : std::string("(missing)"));
            continue;
        }
        Pool* pool = Pool::Create(templateObject, _initialCountPerType, "Pool", gameObject());
        if (!typed) {
            engine::Log::Errorf("PoolsManager: no type found for '{}'", templateObject->Name());
            continue;
        }
        // The text is copied here, so the entry keeps this key even if the template later reports
        // another text.
        _pools.emplace_back(typed->TypeAsString(), pool);
    }
}

// A linear scan with exact, case-sensitive matching. The result is also nullptr when the entry
// exists but its pool has been destroyed, because the reference is weak.
Pool* PoolsManager::Find(std::string_view typeAsString) const {
    for (const auto& [type, pool] : _pools)
        if (type == typeAsString) return pool.Get();
    return nullptr;
}

// Matches by type text and not by ownership: an object the pool never made can still reach it, and
// Pool::Return or Pool::Remove then answers false.
Pool* PoolsManager::PoolOf(engine::GameObject* object) const {
    ITypedElement* typed = typedElementOf(object);
    return typed ? Find(typed->TypeAsString()) : nullptr;
}

std::vector<std::string> PoolsManager::AvailableTypes() const {
    std::vector<std::string> types;
    types.reserve(_pools.size());
    for (const auto& entry : _pools) types.push_back(entry.first);
    return types;
}

engine::GameObject* PoolsManager::Get(std::string_view typeAsString) {
    if (Pool* pool = Find(typeAsString)) return pool->Get();
    engine::Log::Errorf("PoolsManager: no pool for the type '{}'", typeAsString);
    return nullptr;
}

engine::GameObject* PoolsManager::GetTemplate(std::string_view typeAsString) const {
    if (Pool* pool = Find(typeAsString)) return pool->Template();
    engine::Log::Errorf("PoolsManager: no pool for the type '{}'", typeAsString);
    return nullptr;
}

bool PoolsManager::Return(engine::GameObject* object) {
    Pool* pool = PoolOf(object);
    return pool && pool->Return(object);
}

bool PoolsManager::Remove(engine::GameObject* object) {
    Pool* pool = PoolOf(object);
    return pool && pool->Remove(object);
}

void PoolsManager::ReturnAll() {
    // Entries stay listed after their pool is destroyed, so each reference is checked before use.
    for (const auto& entry : _pools)
        if (Pool* pool = entry.second.Get()) pool->ReturnAll();
}

void PoolsManager::RemoveAll() {
    for (const auto& entry : _pools)
        if (Pool* pool = entry.second.Get()) pool->RemoveAll();
}

void PoolsManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["types"] = AvailableTypes();
}

}  // namespace framework
