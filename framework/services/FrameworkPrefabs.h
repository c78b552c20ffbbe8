// framework/services/FrameworkPrefabs.h — the framework's named prefabs (the clients the settings
// asset may name): "LibraryJsonClient", "EngineJsonClient" and "PatternTapticClient".
#pragma once

namespace framework {

// Registers the builders with engine::Engine::RegisterPrefabBuilder; call once at start, before
// the boot creates the services. Calling again does no harm.
void RegisterFrameworkPrefabs();

}  // namespace framework
