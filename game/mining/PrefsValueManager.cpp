#include "game/mining/PrefsValueManager.h"

#include <nlohmann/json.hpp>

#include <array>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "game/mining/Money.h"

namespace game {

engine::Ref<PrefsValueManager> PrefsValueManager::instance_;

namespace {

engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }

}  // namespace

void PrefsValueManager::Awake() {
    if (PrefsValueManager* existing = instance_.Get(); existing && existing != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

int PrefsValueManager::Money() const { return Store().GetInt(MONEY_PREFS_KEY, 0); }
void PrefsValueManager::SetMoney(int value) {
    Store().SetInt(MONEY_PREFS_KEY, value);
    OnMoneyCountChanged.Raise();
}

int PrefsValueManager::BlocksCount() const { return Store().GetInt(BLOCKS_COUNT_PREFS_KEY, 0); }
void PrefsValueManager::SetBlocksCount(int value) {
    Store().SetInt(BLOCKS_COUNT_PREFS_KEY, value);
    OnBlocksCountChanged.Raise();
}

int PrefsValueManager::GemsCount() const { return Store().GetInt(GEMS_COUNT_PREFS_KEY, 0); }
void PrefsValueManager::SetGemsCount(int value) {
    Store().SetInt(GEMS_COUNT_PREFS_KEY, value);
    OnGemsCountChanged.Raise();
}

void PrefsValueManager::AddMoney(std::int64_t delta) { SetMoney(money::Add(Money(), delta)); }
void PrefsValueManager::AddBlocksCount(std::int64_t delta) { SetBlocksCount(money::Add(BlocksCount(), delta)); }
void PrefsValueManager::AddGemsCount(std::int64_t delta) { SetGemsCount(money::Add(GemsCount(), delta)); }

bool PrefsValueManager::TryTakeMoney(int count) {
    const int money = Money();
    if (money < count) return false;
    SetMoney(money::Add(money, -std::int64_t{count}));
    return true;
}

void PrefsValueManager::AppendNumberAbbreviation(std::string& out, int number) {
    out.clear();
    struct Unit {
        int threshold;
        float divisor;
        const char* format;
    };
    static constexpr std::array<Unit, 3> kUnits{{
        {1'000'000'000, 1e9f, "{0:F1}B"},
        {1'000'000, 1e6f, "{0:F1}M"},
        {1'000, 1e3f, "{0:F1}K"},
    }};
    for (const Unit& unit : kUnits) {
        if (number >= unit.threshold) {
            const engine::FormatArg arg(static_cast<float>(number) / unit.divisor);
            engine::AppendComposite(out, unit.format, std::span<const engine::FormatArg>(&arg, 1));
            return;
        }
    }
    const engine::FormatArg arg(number);
    engine::AppendComposite(out, "{0}", std::span<const engine::FormatArg>(&arg, 1));
}

std::string PrefsValueManager::GetNumberAbbreviations(int number) {
    std::string out;
    AppendNumberAbbreviation(out, number);
    return out;
}

void PrefsValueManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["money"] = Money();
    out["blocksCount"] = BlocksCount();
    out["gemsCount"] = GemsCount();
}

}  // namespace game
