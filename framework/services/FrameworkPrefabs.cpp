/*
 * Registers one prefab builder per client class under the class's own name; each builder adds just
 * that component, so a client can be chosen by text.
 */
#include "framework/services/FrameworkPrefabs.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/haptics/TapticManager.h"
#include "framework/prefs/JsonManager.h"

namespace framework {

namespace {
template <class T>
void registerComponentPrefab(const char* name) {
    // The lambda captures nothing, since T is fixed at compile time.
    engine::Engine::RegisterPrefabBuilder(name, [](engine::GameObject& prefab) { prefab.AddComponent<T>(); });
}
}  // namespace

void RegisterFrameworkPrefabs() {
    registerComponentPrefab<LibraryJsonClient>("LibraryJsonClient");
    registerComponentPrefab<EngineJsonClient>("EngineJsonClient");
    registerComponentPrefab<PatternTapticClient>("PatternTapticClient");
}

}  // namespace framework
