// sdk/modules/LMSingleton.h — the process-wide singleton base of the SDK's components.
//
// `LMSingleton<T>::Instance()` returns the one live T: the remembered one while it lives, else
// the first active T found in the active and persistent scenes, else a new persistent object
// "~T" holding a fresh T. The remembered instance is a weak handle, so a destroyed singleton is
// never returned (a later call finds or makes another). Main thread only; the lock guards against
// re-entry from a T created inside Instance().
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sdk {

// The type's name without its namespaces ("sdk::LMGDPR" -> "LMGDPR").
std::string ShortTypeName(const std::type_info& type);

// Every live T on active objects of the active and persistent scenes, in hierarchy order.
template <class T>
std::vector<T*> FindLiveComponents() {
    std::vector<T*> found;
    if (!engine::Engine::Exists()) return found;
    for (engine::GameObject* root : engine::Engine::Current().Roots()) root->GetComponentsInChildren<T>(found, false);
    return found;
}

template <class T>
class LMSingleton : public engine::Component {
public:
    static T* Instance() {
        std::lock_guard lock(lock_);
        if (T* existing = instance_.Get()) return existing;
        if (!engine::Engine::Exists()) return nullptr;
        const std::vector<T*> live = FindLiveComponents<T>();
        if (!live.empty()) {
            instance_ = live.front();
            if (live.size() > 1) {
                engine::Log::Error(
                    "[LMSingleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopenning the scene might fix it.");
            } else {
                engine::Log::Info("[LMSingleton] Using instance already created: " + live.front()->gameObject()->Name());
            }
            return instance_.Get();
        }
        const std::string name = ShortTypeName(typeid(T));
        engine::GameObject* object = engine::GameObject::Create("~" + name);
        T* created = object->template AddComponent<T>();
        engine::DontDestroyOnLoad(object);
        instance_ = created;
        engine::Log::Info("[LMSingleton] An instance of " + name + " is needed in the scene, so '~" + name +
                          "' was created to survive scene changes.");
        return instance_.Get();
    }

    // The live instance when one is known or can be found; never creates one.
    static T* FindInstance() {
        std::lock_guard lock(lock_);
        if (T* existing = instance_.Get()) return existing;
        const std::vector<T*> live = FindLiveComponents<T>();
        if (live.empty()) return nullptr;
        instance_ = live.front();
        return instance_.Get();
    }

protected:
    // Makes `self` the remembered instance unless a live one is already remembered.
    static void ClaimInstance(T* self) {
        std::lock_guard lock(lock_);
        if (!instance_.Get()) instance_ = self;
    }

private:
    static inline engine::Ref<T> instance_;
    static inline std::recursive_mutex lock_;
};

}  // namespace sdk
