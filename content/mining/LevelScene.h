// content/mining/LevelScene.h — the mining level scene and the editor content it is made of.
//
// Contents
//   RegisterMiningPrefabs   the named templates: "Mining/Miner1".."Mining/Miner10",
//                           "Mining/BonusMiner", "Mining/Level01".."Mining/Level12",
//                           "Mining/LevelSettings" (the settings record, once per engine)
//   MiningLevelSettings     the LevelSettings record of the current engine: assets/LevelSettings.json
//                           for the tuning, these templates for the levels and miners, the skins
//   LevelWorld, BuildLevelWorld   the 3D level: wallet (when none exists yet), lighting, level
//                           manager, camera rig with its finish mount, the row of five slots
//                           on a wooden ledge, the bonus tool, the play-area tap, the gems'
//                           controller and the TNT charge
//   BuildLevelScene         the world alone as a scene builder (tools, benchmarks); the game's
//                           "Level" scene adds the screens around the world (content/Scenes.cpp)
//
// The screens of the level are built around the world: they take LevelWorld, set
// levelManager->ui and add their canvas.
#pragma once

#include <memory>

namespace engine {
class Camera;
class GameObject;
class SceneBuild;
}  // namespace engine

namespace game {
class BonusTool;
class CameraController;
class LevelManager;
class LevelSettings;
class Tnt;
class ToolsController;
}  // namespace game

namespace content {

void RegisterMiningPrefabs();
std::shared_ptr<game::LevelSettings> MiningLevelSettings();

struct LevelWorld {
    game::LevelManager* levelManager = nullptr;
    game::ToolsController* toolsController = nullptr;
    game::BonusTool* bonusTool = nullptr;
    game::CameraController* cameraController = nullptr;
    engine::Camera* camera = nullptr;
    game::Tnt* tnt = nullptr;  // the rewarded TNT charge, set off by the HUD's offer
};

// Builds the level's world into the scene being built (or the active one).
LevelWorld BuildLevelWorld();
void BuildLevelScene(engine::SceneBuild& build);

}  // namespace content
