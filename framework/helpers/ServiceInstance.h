// framework/helpers/ServiceInstance.h — what every framework service does at creation: claim
// the process-wide instance (or remove a later copy) and find its client on a named prefab.
#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"

namespace framework {

enum class SecondInstance {
    Destroy,               // the later copy destroys its own object
    DeactivateAndDestroy,  // it deactivates the object first, so nothing on it runs again
};

// Makes `self` the instance and keeps its object across scene loads; false (and the object is
// removed by `rule`) when another live instance exists.
template <class T>
bool ClaimServiceInstance(engine::Ref<T>& instance, T* self, SecondInstance rule) {
    if (T* existing = instance.Get(); existing && existing != self) {
        if (rule == SecondInstance::DeactivateAndDestroy) self->gameObject()->SetActive(false);
        engine::Destroy(self->gameObject());
        return false;
    }
    instance = self;
    engine::DontDestroyOnLoad(self->gameObject());
    return true;
}

// The T on the prefab a setting names; empty for an empty name, or (with an error in the log)
// for an unknown prefab or one without a T.
template <class T>
engine::Ref<T> FindPrefabComponent(const std::string& prefabName, const char* owner) {
    if (prefabName.empty()) return {};
    engine::GameObject* prefab = engine::Engine::Current().GetPrefab(prefabName);  // logs an unknown name
    if (!prefab) return {};
    T* component = prefab->GetComponent<T>();
    if (!component) engine::Log::Errorf("{}: the prefab '{}' holds no {}.", owner, prefabName, engine::TypeNameOf(typeid(T)));
    return component;
}

}  // namespace framework
