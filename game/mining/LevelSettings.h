// game/mining/LevelSettings.h — the game's tuning record and the persisted upgrade counters.
//
// Contents: ToolsUpgrades (the miner templates by level), LevelSettings (tuning values, the levels
// in play order, the skins, the counters ToolLevel / SpeedLevel / EarnedLevel and the prices that
// follow from them), from_json for the tuning values of assets/LevelSettings.json.
//
// The counters live in the key-value store and are read and written on every access. Prices are
// 32-bit integers; they saturate at the 32-bit limit instead of wrapping (a counter pushed very
// high by a saved game or the automation must never turn a price negative).
//
// One record is shared by every load of the mining scene in a process, like an editor asset:
// CurrentSkin and CurrentVisualVariation live in it, in memory only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "game/mining/SkinInfo.h"

namespace engine {
class GameObject;
}

namespace game {

class BlocksGroup;

struct ToolsUpgrades {
    // Miner templates; index 0 is level 1.
    std::vector<engine::Ref<engine::GameObject>> tools;
    const std::vector<engine::Ref<engine::GameObject>>& Tools() const { return tools; }
};

class LevelSettings {
public:
    static constexpr std::string_view TOOL_LEVEL_PREFS_KEY = "ToolLevel";
    static constexpr std::string_view SPEED_LEVEL_PREFS_KEY = "SpeedLevel";
    static constexpr std::string_view EARNED_LEVEL_PREFS_KEY = "EarnedLevel";
    // The name of the skin the player chose last, so the choice outlives the process.
    static constexpr std::string_view SELECTED_SKIN_PREFS_KEY = "SelectedSkin";

    // ---- Run-time choices (memory only) ----
    int CurrentVisualVariation = 0;
    std::shared_ptr<SkinInfo> CurrentSkin;
    // Makes `skin` the current one and saves its name.
    void SelectSkin(std::shared_ptr<SkinInfo> skin);
    // The saved choice among both lists, or nullptr (none saved, or no longer listed).
    std::shared_ptr<SkinInfo> SavedSkin() const;

    // ---- Tuning (assets/LevelSettings.json) ----
    float basePlatformHealth = 100.0f;
    float bonusPlatformHealth = 10.0f;
    int moneyForBrokenBlock = 30;
    float toolDefaultMineSpeed = 0.6f;
    float toolAccelerationMineSpeed = 1.5f;
    float toolAccelerationDuration = 0.2f;
    int speedBaseCost = 10;
    int earningBaseCost = 20;
    int toolBaseCost = 4;
    int extraCostPerBoughtTool = 8;
    int minMoneyChestPrize = 500;
    int maxMoneyChestPrize = 3000;
    int chestBestPrizeMoneyMultiplier = 3;

    // ---- Editor content (content/mining) ----
    std::shared_ptr<ToolsUpgrades> toolsUpgrades;
    std::vector<engine::Ref<BlocksGroup>> levels;  // templates, in play order
    std::vector<std::shared_ptr<SkinInfo>> defaultSkins;
    std::vector<std::shared_ptr<SkinInfo>> legendarySkins;

    float BasePlatformHealth() const { return basePlatformHealth; }
    float BonusPlatformHealth() const { return bonusPlatformHealth; }
    int MoneyForBrokenBlock() const { return moneyForBrokenBlock; }
    float ToolAccelerationDuration() const { return toolAccelerationDuration; }
    int SpeedBaseCost() const { return speedBaseCost; }
    int EarningBaseCost() const { return earningBaseCost; }
    int ToolBaseCost() const { return toolBaseCost; }
    int MinMoneyChestPrize() const { return minMoneyChestPrize; }
    int MaxMoneyChestPrize() const { return maxMoneyChestPrize; }
    int ChestBestPrizeMoneyMultiplier() const { return chestBestPrizeMoneyMultiplier; }
    const std::vector<engine::Ref<BlocksGroup>>& Levels() const { return levels; }
    const std::vector<std::shared_ptr<SkinInfo>>& DefaultSkins() const { return defaultSkins; }
    const std::vector<std::shared_ptr<SkinInfo>>& LegendarySkins() const { return legendarySkins; }
    // The miner templates (empty when no ToolsUpgrades is set).
    const std::vector<engine::Ref<engine::GameObject>>& Tools() const;

    // Base speeds raised by 1 % per speed upgrade: speed × (SpeedLevel / 100 + 1), in float.
    float ToolDefaultMineSpeed() const;
    float ToolAccelerationMineSpeed() const;

    // ---- Persisted counters ----
    int ToolLevel() const;
    void SetToolLevel(int value);
    int SpeedLevel() const;
    void SetSpeedLevel(int value);
    int EarnedLevel() const;
    void SetEarnedLevel(int value);

    // ---- Prices ----
    // toolBaseCost + extraCostPerBoughtTool × ToolLevel: the next tool.
    int GetCostByBoughtToolCount() const;
    // speedBaseCost × (SpeedLevel + 1) and earningBaseCost × (EarnedLevel + 1).
    int GetSpeedUpgradeCost() const;
    int GetEarningUpgradeCost() const;
};

// Reads the tuning values; absent fields keep the defaults above.
void from_json(const nlohmann::json& json, LevelSettings& settings);

}  // namespace game
