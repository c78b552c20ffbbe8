// The shipped mining level (world and screens), run headless in a fresh data folder: boot, then
// the Level scene, driven through the same automation a QA script uses.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/store/KeyValueStore.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/DeveloperSettings.h"
#include "game/mining/LevelManager.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace miningtest {

// One running game over a data folder; a second game over the same folder is a restart.
class Game {
public:
    // `developer`: the developer shortcuts and panel (the Q key that breaks three blocks).
    explicit Game(const std::filesystem::path& dataDir, std::uint64_t seed = 7, bool developer = false)
        : Game([&] {
              app::Options options = testsupport::OfflineHeadless(dataDir, seed);
              options.developer = developer;
              return options;
          }()) {}
    explicit Game(const app::Options& options) {
        runtime = std::make_unique<app::Runtime>(options);
        automation = std::make_unique<app::Automation>(*runtime);
    }
    ~Game() {
        game::ABTestVariables::ResetProcessState();
        game::DeveloperSettings::enabled = false;
    }

    // Boots and runs until the level has played its first frames. The boot waits for the
    // outside services to answer (here: to fail to connect) on their own threads, so it may take
    // many simulated frames when the machine is busy.
    [[nodiscard]] bool StartLevel() {
        runtime->Start();
        for (int i = 0; i < 200'000 && !InLevel(); ++i) runtime->Frame();
        Frames(2);
        return InLevel();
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

    // What a QA script reads through the automation protocol.
    int Int(const char* key) {
        nlohmann::json v = Send({{"cmd", "prefs.get"}, {"key", key}})["value"];
        return v.is_number_integer() ? v.get<int>() : 0;
    }
    bool Active(const std::string& path) {
        nlohmann::json r = Send({{"cmd", "find"}, {"path", path}});
        return r["ok"] && r["object"]["activeInHierarchy"];
    }
    std::string Text(const std::string& path) {
        nlohmann::json r = Send({{"cmd", "find"}, {"path", path}});
        return r["ok"] && r["object"].contains("text") ? r["object"]["text"].get<std::string>() : std::string();
    }
    // The mediation's view: a rewarded ad has loaded and a request now would show it.
    bool RewardedAdReady() {
        const nlohmann::json reply = Send({{"cmd", "find"}, {"path", "LumoraSDK/LMMediationSdk"}});
        for (const nlohmann::json& c : reply["object"]["components"])
            if (c["type"] == "LMMediationSdk") return c.value("rewardedReady", false);
        return false;
    }
    // The next rewarded ad shown plays out as `outcome` ("watch_to_end", "close_early"), instead of
    // the stand-in's own chance of failing to display.
    void NextRewarded(const char* outcome) { Send({{"cmd", "ads"}, {"format", "rewarded"}, {"outcomes", {outcome}}}); }
    // Steps a quarter second at a time until `done`, for at most `seconds` of game time.
    template <class F>
    bool Within(double seconds, F done) {
        for (double t = 0; t < seconds; t += 0.25) {
            if (done()) return true;
            Send({{"cmd", "step"}, {"frames", 15}});
        }
        return done();
    }

    game::LevelManager& Level() { return *game::LevelManager::Instance(); }
    game::BlocksGroup& Group() { return *Level().CurrentBlocksGroup(); }
    game::ToolsController& Tools() { return *Level().GetToolsController(); }
    game::Tool& Slot(int i) { return *Tools().Tools()[static_cast<std::size_t>(i)].Get(); }
    game::PrefsValueManager& Wallet() { return *game::PrefsValueManager::Instance(); }
    engine::KeyValueStore& Store() { return runtime->Store(); }

    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

// The placements of every rewarded ad that paid, as the game-analytics record in the data folder
// tells: each one went through the ads manager with that name.
inline std::set<std::string> RewardedPlacements(const std::filesystem::path& dataDir) {
    std::set<std::string> out;
    std::ifstream in(dataDir / "gameanalytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("category", "") == "ads" && event.value("action", "") == "RewardReceived")
            out.insert(event.value("placement", ""));
    }
    return out;
}

}  // namespace miningtest
