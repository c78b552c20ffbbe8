// game/liveops/LiveOpsPrefabs.h — the live-ops boot services as named prefabs, for the boot's
// settings asset: "LMAInitializer", "CloudConfigInitializer" and "AppInitializer". Call once at
// start (repeating is harmless).
#pragma once

namespace game {

void RegisterLiveOpsPrefabs();

}  // namespace game
