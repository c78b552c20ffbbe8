/*
 * Runs one mining level from loading to payout. Awake claims the single instance, settles the skin
 * and creates the level from its template; Start then prepares the wallet and reports the start.
 * Win pays out, tells its listeners and only then raises the completed-level count. That count
 * picks the template and names the progression events, so it has to stay unchanged until the win
 * is otherwise handled.
 */
#include "game/mining/LevelManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/CameraController.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Money.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/ToolsController.h"

namespace game {

namespace {

// Straight to the game-analytics SDK (not through the publisher SDK's facade): "Level{0}" with
// the number of completed levels, so the first level's name ends in 0.
void SendProgression(platform::GAProgressionStatus status) {
    // Start and Complete carry the same name for one play because the count rises only near the
    // end of Win.
    platform::GameAnalytics::Current().AddProgressionEvent(status,
                                                           engine::FormatComposite("Level{0}", {CompletedLevels()}));
}

}  // namespace

engine::Ref<LevelManager> LevelManager::instance_;

ToolsController* LevelManager::GetToolsController() const { return toolsController.Get(); }
BonusTool* LevelManager::GetBonusTool() const { return bonusTool.Get(); }
CameraController* LevelManager::GetCameraController() const { return cameraController.Get(); }
BlocksGroup* LevelManager::CurrentBlocksGroup() const { return currentBlocksGroup_.Get(); }

PrefsValueManager* LevelManager::prefsValueManager() { return PrefsValueManager::Instance(); }

std::string LevelManager::GetNumberAbbreviations(int number) { return PrefsValueManager::GetNumberAbbreviations(number); }

void LevelManager::Awake() {
    // A second manager removes its own object and returns before loading, so it never creates
    // another level.
    if (LevelManager* existing = instance_.Get(); existing && existing != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    if (!settings) {
        engine::Log::Error("LevelManager: no level settings are set; the level cannot start.");
        return;
    }
    SelectSkin();
    LoadLevel();
}

void LevelManager::SelectSkin() {
    LevelSettings& s = *settings;
    if (framework::DataContainer* data = Data(); data && data->FirstLoad()) {
        // Cleared first because the settings object may still hold a skin in memory. If no default
        // is available, the saved choice below gets its turn.
        s.CurrentSkin = nullptr;
        for (const auto& skin : s.defaultSkins) {
            if (skin && skin->IsAvailable()) {
                s.CurrentSkin = skin;
                break;
            }
        }
        data->SetFirstLoad(false);
    }
    // A new process starts from the saved choice (the settings hold the current one in memory).
    if (!s.CurrentSkin) s.CurrentSkin = s.SavedSkin();
    // Covers a missing saved skin and one that is no longer available. The fallback is the first
    // default, taken without asking whether it is available.
    if (!s.CurrentSkin || !s.CurrentSkin->IsAvailable()) {
        if (s.defaultSkins.empty()) {
            engine::Log::Error("LevelManager: the level settings list no default skin.");
            s.CurrentSkin = nullptr;
        } else {
            s.CurrentSkin = s.defaultSkins[0];
        }
    }
}

void LevelManager::LoadLevel() {
    BlocksGroup* level = testLevelEnable ? testLevel.Get() : nullptr;
    if (!level) {
        const auto& levels = settings->levels;
        if (levels.empty()) {
            engine::Log::Error("LevelManager: the level list is empty; there is nothing to play.");
            return;
        }
        const int count = static_cast<int>(levels.size());
        // Levels repeat once the list is used up: with 10 levels, 12 completed gives index 2. The
        // added count keeps a negative remainder in range, so -1 gives 9.
        const int index = ((CompletedLevels() % count) + count) % count;
        level = levels[static_cast<std::size_t>(index)].Get();
        if (!level) {
            engine::Log::Errorf("LevelManager: level template {} is missing.", index);
            return;
        }
    }
    // The copy's creation reads the level type, so it is set first.
    CurrentLevelType = level->isBonusLevel ? LevelType::Bonus : LevelType::Default;
    BlocksGroup* copy = engine::Instantiate(level);
    if (!copy) return;
    // Templates are registered under folder-like names ("Mining/Level01"); the copy takes the last
    // part, so automation paths to it ("Level01/Keys/Key1") stay plain.
    if (const std::string& name = copy->gameObject()->Name(); name.find('/') != std::string::npos)
        copy->gameObject()->SetName(name.substr(name.rfind('/') + 1));
    // The template's own placement is dropped. The camera's follow routine steers toward x = 0 and
    // z = 0, so the stack has to stand at the origin.
    copy->transform().SetPosition(glm::vec3(0.0f));
    copy->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Assigned only after the copy exists, so code that runs during its creation still gets null
    // from CurrentBlocksGroup().
    currentBlocksGroup_ = copy;
}

void LevelManager::Start() {
    if (!settings) return;
    PrefsValueManager* wallet = PrefsValueManager::Instance();
    if (!wallet) {
        engine::Log::Error("LevelManager: the wallet does not exist.");
    } else if (wallet->Money() < settings->toolBaseCost) {
        // Raises the balance to the cost rather than adding it: 20 held with a cost of 50 becomes
        // 50.
        wallet->SetMoney(settings->toolBaseCost);  // a first tool is always affordable
    }
    if (CurrentLevelType == LevelType::Bonus) {
        // A bonus level is won as soon as its blocks end. A default level is not hooked up here,
        // since its blocks are followed by the boss finish.
        if (BlocksGroup* group = CurrentBlocksGroup()) group->OnBlocksEnded.Add(this, &LevelManager::Win);
        if (wallet) wallet->SetGemsCount(0);
    }
    SendProgression(platform::GAProgressionStatus::Start);
}

void LevelManager::Win() {
    // Set before anything is paid or raised, so a repeated call, even from an OnWin listener,
    // cannot pay or count the level twice.
    if (won_) return;
    won_ = true;
    SendProgression(platform::GAProgressionStatus::Complete);  // before the level is counted

    PrefsValueManager* wallet = PrefsValueManager::Instance();
    if (wallet) {
        // Copied before the wallet's gems are reset, so the payout and the OnWin listeners can
        // still read the number.
        CollectedGems = wallet->GemsCount();
        wallet->SetGemsCount(0);
        const MultiplierPlate* plate = BossMultiplier();
        // With no plate the multiplier is 1.
        const float m = plate ? plate->multiplier : 1.0f;
        if (ABTestVariables::GemsEnabled) {
            const int earned = settings ? settings->EarnedLevel() : 0;
            const float factor = static_cast<float>(std::int64_t{earned} + 1);
            // A multiplier of 3 with 20 gems and an earned level of 4 pays 3 × 20 × 5 = 300. The
            // sum is widened to 64 bits so that adding 1 cannot overflow.
            wallet->AddMoney(money::Truncate((m * static_cast<float>(CollectedGems)) * factor));
        } else {
            // The whole wallet is the basis: the plate multiplies the money held at the win.
            EarnedMoney = wallet->Money();
            const float basis = static_cast<float>(EarnedMoney);
            // Only the difference is added, as the basis is already in the wallet: 200 held at
            // ×2.5 adds 300 and ends at 500, while ×1 adds nothing.
            wallet->AddMoney(money::Truncate(m * basis - basis));
        }
    } else {
        engine::Log::Error("LevelManager: the wallet does not exist; the win pays nothing.");
    }

    // Listeners run after the payout but before the level count rises, so they see the new balance
    // together with the old count.
    OnWin.Raise();

    if (framework::DataContainer* data = Data()) data->SetLevel(money::Add(data->Level(), 1));
    Haptic(framework::TapticType::NotificationSuccess);
    PlaySfx(&framework::SFXManager::WinClip);
}

void LevelManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["levelType"] = CurrentLevelType == LevelType::Bonus ? "Bonus" : "Default";
    out["incomeEffect"] = IncomeEffect;
    out["speedEffect"] = SpeedEffect;
    out["earnedMoney"] = EarnedMoney;
    out["collectedGems"] = CollectedGems;
    out["won"] = won_;
    // The key is left out when there is no plate, which keeps that case apart from a real
    // multiplier of 1.
    if (const MultiplierPlate* plate = BossMultiplier()) out["bossMultiplier"] = plate->multiplier;
}

}  // namespace game
