/*
 * Turns stored upgrade counters into the speeds and prices the game shows, and keeps the chosen
 * skin's name beside them. Results are computed afresh on each call, so a raised counter shows in
 * the next price or speed with no refresh step. Setters store the value as given; the range is
 * applied when a counter is read.
 */
#include "game/mining/LevelSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "framework/prefs/StoredNumbers.h"
#include "game/mining/Money.h"

namespace game {

namespace {

// Looked up on each call instead of being cached, so the code follows whichever store is current
// at that moment.
engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }

// speed × (level / 100 + 1): the integer converted to float, then divided by 100.
float RaiseByLevel(float speed, int level) { return speed * (static_cast<float>(level) / 100.0f + 1.0f); }

// An upgrade counter as the game may use it: never negative (a negative earning level would pay
// negative money, a negative tool level would make prices negative).
int StoredCount(std::string_view key) {
    // An unset counter reads as 0. The upper bound also matters to the price formulas, which
    // multiply this count by a base cost.
    return framework::ClampStored(key, Store().GetInt(key, 0), 0, framework::kMaxStoredCount);
}

}  // namespace

int SkinInfo::AdsViewed() const {
    return framework::ClampStored(adsViewedKey_, Store().GetInt(adsViewedKey_, 0), 0, framework::kMaxStoredCount);
}
void SkinInfo::SetAdsViewed(int value) { Store().SetInt(adsViewedKey_, value); }

const std::vector<engine::Ref<engine::GameObject>>& LevelSettings::Tools() const {
    // The method returns a reference, so the empty result needs a lifetime beyond the call; a
    // temporary would dangle.
    static const std::vector<engine::Ref<engine::GameObject>> kNone;
    return toolsUpgrades ? toolsUpgrades->Tools() : kNone;
}

// For example, a base speed of 0.6 at SpeedLevel 50 gives 0.6 × 1.5 = 0.9.
float LevelSettings::ToolDefaultMineSpeed() const { return RaiseByLevel(toolDefaultMineSpeed, SpeedLevel()); }
float LevelSettings::ToolAccelerationMineSpeed() const { return RaiseByLevel(toolAccelerationMineSpeed, SpeedLevel()); }

void LevelSettings::SelectSkin(std::shared_ptr<SkinInfo> skin) {
    // The name is saved before the move empties the pointer. A null skin clears CurrentSkin but
    // leaves the saved name, so SavedSkin can still find the earlier choice.
    if (skin) Store().SetString(SELECTED_SKIN_PREFS_KEY, skin->Name());
    CurrentSkin = std::move(skin);
}

std::shared_ptr<SkinInfo> LevelSettings::SavedSkin() const {
    const std::string name = Store().GetString(SELECTED_SKIN_PREFS_KEY, "");
    if (name.empty()) return nullptr;
    // Default skins are searched first, so they win if a legendary skin has the same name.
    for (const auto* list : {&defaultSkins, &legendarySkins})
        for (const auto& skin : *list)
            if (skin && skin->Name() == name) return skin;
    return nullptr;
}

int LevelSettings::ToolLevel() const { return StoredCount(TOOL_LEVEL_PREFS_KEY); }
void LevelSettings::SetToolLevel(int value) { Store().SetInt(TOOL_LEVEL_PREFS_KEY, value); }
int LevelSettings::SpeedLevel() const { return StoredCount(SPEED_LEVEL_PREFS_KEY); }
void LevelSettings::SetSpeedLevel(int value) { Store().SetInt(SPEED_LEVEL_PREFS_KEY, value); }
int LevelSettings::EarnedLevel() const { return StoredCount(EARNED_LEVEL_PREFS_KEY); }
void LevelSettings::SetEarnedLevel(int value) { Store().SetInt(EARNED_LEVEL_PREFS_KEY, value); }

int LevelSettings::GetCostByBoughtToolCount() const {
    // With the default costs and ToolLevel 3 this is 4 + 8 × 3 = 28. The product is formed in 64
    // bits before Add saturates the sum.
    return money::Add(toolBaseCost, std::int64_t{extraCostPerBoughtTool} * ToolLevel());
}
int LevelSettings::GetSpeedUpgradeCost() const {
    // The 1 is added in 64 bits, so even the highest counter cannot overflow before Saturate. With
    // base cost 10, level 4 costs 50.
    return money::Saturate(std::int64_t{speedBaseCost} * (std::int64_t{SpeedLevel()} + 1));
}
int LevelSettings::GetEarningUpgradeCost() const {
    return money::Saturate(std::int64_t{earningBaseCost} * (std::int64_t{EarnedLevel()} + 1));
}

// Each field's present value serves as its default, so a partial record can be layered over one
// already loaded. A value of the wrong type throws, and the fields read before it stay changed.
void from_json(const nlohmann::json& json, LevelSettings& s) {
    s.basePlatformHealth = json.value("basePlatformHealth", s.basePlatformHealth);
    s.bonusPlatformHealth = json.value("bonusPlatformHealth", s.bonusPlatformHealth);
    s.moneyForBrokenBlock = json.value("moneyForBrokenBlock", s.moneyForBrokenBlock);
    s.toolDefaultMineSpeed = json.value("toolDefaultMineSpeed", s.toolDefaultMineSpeed);
    s.toolAccelerationMineSpeed = json.value("toolAccelerationMineSpeed", s.toolAccelerationMineSpeed);
    s.toolAccelerationDuration = json.value("toolAccelerationDuration", s.toolAccelerationDuration);
    s.speedBaseCost = json.value("speedBaseCost", s.speedBaseCost);
    s.earningBaseCost = json.value("earningBaseCost", s.earningBaseCost);
    s.toolBaseCost = json.value("toolBaseCost", s.toolBaseCost);
    s.extraCostPerBoughtTool = json.value("extraCostPerBoughtTool", s.extraCostPerBoughtTool);
    s.minMoneyChestPrize = json.value("minMoneyChestPrize", s.minMoneyChestPrize);
    s.maxMoneyChestPrize = json.value("maxMoneyChestPrize", s.maxMoneyChestPrize);
    s.chestBestPrizeMoneyMultiplier = json.value("chestBestPrizeMoneyMultiplier", s.chestBestPrizeMoneyMultiplier);
}

}  // namespace game
