/*
 * Gives the engine one builder per live-ops boot service, keyed by prefab name. Each builder adds
 * a single component to the object it is handed, so registration has to come before a prefab is
 * asked for by name.
 */
#include "game/liveops/LiveOpsPrefabs.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/liveops/AppInitializer.h"
#include "game/liveops/CloudConfigInitializer.h"
#include "game/liveops/LMAInitializer.h"

namespace game {

void RegisterLiveOpsPrefabs() {
    engine::Engine::RegisterPrefabBuilder("LMAInitializer", [](engine::GameObject& p) { p.AddComponent<LMAInitializer>(); });
    engine::Engine::RegisterPrefabBuilder("CloudConfigInitializer",
                                          [](engine::GameObject& p) { p.AddComponent<CloudConfigInitializer>(); });
    engine::Engine::RegisterPrefabBuilder("AppInitializer", [](engine::GameObject& p) { p.AddComponent<AppInitializer>(); });
}

}  // namespace game
