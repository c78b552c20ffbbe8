// content/Scenes.h — every scene and named prefab of the game, registered with an engine.
#pragma once

#include <thread>
#include <vector>

namespace engine {
class Engine;
}

namespace content {

// Scenes by their names ("InitScene", "Level", ...) and the prefabs the settings assets name.
void RegisterAll(engine::Engine& engine);

// Makes (or reads from the asset cache) the UI atlas, the sounds and the music on threads of
// their own, side by side, while the caller goes on opening the window; whoever asks for one
// first waits for it. Destroying the object waits for all three.
class AssetWarmUp {
public:
    AssetWarmUp();
    ~AssetWarmUp();
    AssetWarmUp(const AssetWarmUp&) = delete;
    AssetWarmUp& operator=(const AssetWarmUp&) = delete;

private:
    std::vector<std::thread> workers_;
};

}  // namespace content
