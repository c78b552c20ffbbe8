// content/Scenes.h — every scene and named prefab of the game, registered with an engine.
#pragma once

namespace engine {
class Engine;
}

namespace content {

// Scenes by their names ("InitScene", "Level", ...) and the prefabs the settings assets name.
void RegisterAll(engine::Engine& engine);

}  // namespace content
