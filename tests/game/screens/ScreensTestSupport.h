// The shipped mining level with its screens, run headless in a fresh data folder: boot, then the
// Level scene (world, screens and boss finish), driven through the automation a QA script uses.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "content/mining/LevelScene.h"
#include "content/screens/LevelScreens.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/ToolsController.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace screenstest {

// The Level scene as the game builds it once the screens are hooked in.
inline void BuildLevelWithScreens(engine::SceneBuild&) {
    content::RegisterMiningPrefabs();
    content::LevelWorld world = content::BuildLevelWorld();
    content::BuildLevelScreens(world);
}

class Game {
public:
    explicit Game(const std::filesystem::path& dataDir, std::uint64_t seed = 7) {
        app::Options options;
        options.headless = true;
        options.offline = true;
        options.dataDir = dataDir;
        options.seed = seed;
        runtime = std::make_unique<app::Runtime>(options);
        runtime->Engine().RegisterScene("Level", BuildLevelWithScreens);
        automation = std::make_unique<app::Automation>(*runtime);
    }
    ~Game() { game::ABTestVariables::ResetProcessState(); }

    void StartLevel() {
        runtime->Start();
        for (int i = 0; i < 600 && !InLevel(); ++i) runtime->Frame();
        Frames(2);
    }
    bool InLevel() {
        return runtime->Engine().ActiveScene().Name() == "Level" && game::LevelManager::Instance() &&
               game::LevelManager::Instance()->CurrentBlocksGroup();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime->Frame();
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    nlohmann::json Send(const nlohmann::json& command) { return automation->Handle(command); }

    game::LevelManager& Level() { return *game::LevelManager::Instance(); }
    game::BlocksGroup& Group() { return *Level().CurrentBlocksGroup(); }
    game::ToolsController& Tools() { return *Level().GetToolsController(); }
    game::Tool& Slot(int i) { return *Tools().Tools()[static_cast<std::size_t>(i)].Get(); }
    game::PrefsValueManager& Wallet() { return *game::PrefsValueManager::Instance(); }

    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

}  // namespace screenstest
