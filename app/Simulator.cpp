#include "app/Simulator.h"

#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/mining/LevelHooks.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningTapArea.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "game/screens/PageBoss.h"
#include "game/screens/PageWin.h"
#include "game/screens/UIManger.h"
#include "game/screens/UpgradeButton.h"
#include "framework/prefs/DataManager.h"

namespace app {

namespace {

using nlohmann::json;

// Merges the first two miners of one level it finds, as a double tap on one of them would.
bool mergeOnePair(game::ToolsController& tools) {
    const auto& slots = tools.Tools();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        game::Tool* a = slots[i].Get();
        if (!a || a->IsEmpty()) continue;
        for (std::size_t j = i + 1; j < slots.size(); ++j) {
            game::Tool* b = slots[j].Get();
            if (b && !b->IsEmpty() && b->Level() == a->Level()) {
                b->TryMerge();
                return true;
            }
        }
    }
    return false;
}

std::string minerLevels(game::ToolsController& tools) {
    std::string out;
    for (const auto& slot : tools.Tools()) {
        if (!out.empty()) out += ' ';
        game::Tool* t = slot.Get();
        out += (t && !t->IsEmpty()) ? std::to_string(t->Level()) : "-";
    }
    return out;
}

}  // namespace

int RunSimulation(const Options& options, const SimulationOptions& sim) {
    Runtime runtime(options);
    Automation automation(runtime);
    engine::Engine& e = runtime.Engine();
    // Interstitials come whether or not the player wants ads; it sits them out to the end.
    automation.Handle({{"cmd", "ads"}, {"viewer", "watch_to_end"}});
    runtime.Start();

    std::ofstream csv(sim.csv);
    if (!csv) {
        engine::Log::Errorf("Simulation: cannot write {}", sim.csv.string());
        return 2;
    }
    csv << "level,seconds,money_at_win,miner_levels,boss_multiplier\n";

    const int framesPerTap = std::max(1, static_cast<int>(60.0 / sim.tapsPerSecond));
    for (int won = 0; won < sim.levels; ++won) {
        // Into the next level (the boot, or the win page's next button, loads it).
        for (int i = 0; i < 6000 && !(game::LevelManager::Instance() && e.ActiveScene().Name() == "Level"); ++i) e.Frame();
        game::LevelManager* level = game::LevelManager::Instance();
        if (!level) {
            engine::Log::Error("Simulation: the mining level never started.");
            return 1;
        }
        const double start = e.GameTime();
        auto* data = framework::DataManager::Instance();
        const int levelNumber = (data ? data->GetDataContainer().Level() : won) + 1;
        bool finished = false, advanced = false;
        int moneyAtWin = 0;
        float multiplier = 1.0f;
        std::string miners;
        while (e.GameTime() - start < sim.maxSecondsPerLevel) {
            level = game::LevelManager::Instance();
            if (!level) break;
            auto* ui = dynamic_cast<game::UIManger*>(level->UI());
            game::ToolsController* tools = level->GetToolsController();
            if (ui && ui->pageWin && ui->pageWin->IsOpen()) {
                if (!finished) {
                    finished = true;
                    moneyAtWin = game::PrefsValueManager::Instance() ? game::PrefsValueManager::Instance()->Money() : 0;
                    multiplier = level->BossMultiplier() ? level->BossMultiplier()->multiplier : 1.0f;
                    miners = tools ? minerLevels(*tools) : "";
                }
                const char* claim = sim.watchAds ? "UI/WinPage/Panel/WheelPanel/ClaimWithRewardButton" : "UI/WinPage/Panel/ClaimButton";
                automation.Handle({{"cmd", "tap"}, {"path", claim}});
                automation.Handle({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/NextButton"}});
                e.RunFrames(framesPerTap);
                if (e.ActiveScene().Name() != "Level" || game::LevelManager::Instance() != level) {
                    advanced = true;
                    break;
                }
                continue;
            }
            if (ui && ui->pageBonusLevel && ui->pageBonusLevel->IsOpen()) {
                automation.Handle({{"cmd", "tap"}, {"path", "UI/BonusPage/StartButton"}});
                game::MiningTapArea::Tap();  // a bonus level is mined by tapping alone
                e.RunFrames(framesPerTap);
                continue;
            }
            if (ui && ui->pageBoss && ui->pageBoss->IsOpen()) {
                automation.Handle({{"cmd", "tap"}, {"path", "UI/BossPage/TapArea"}});
                e.RunFrames(framesPerTap);
                continue;
            }
            if (tools) {
                if (engine::GameObject* buy = e.Find("UI/HUD/BuyButton"))
                    if (auto* button = buy->GetComponent<game::UpgradeButton>(); button && button->CanUpgrade() && !button->IsOfferingAd())
                        button->TryUpgrade();
                mergeOnePair(*tools);
                game::MiningTapArea::Tap();  // a tap on the play area
            }
            e.RunFrames(framesPerTap);
            if (game::LevelManager::Instance() != level) {
                advanced = true;
                break;
            }
        }
        if (!finished || !advanced) {
            engine::Log::Errorf("Simulation: level {} was not {} within {} s.", levelNumber, finished ? "left" : "won",
                                sim.maxSecondsPerLevel);
            return 1;
        }
        csv << fmt::format("{},{:.1f},{},{},{:.1f}\n", levelNumber, e.GameTime() - start, moneyAtWin, miners, multiplier);
        csv.flush();
    }
    return 0;
}

}  // namespace app
