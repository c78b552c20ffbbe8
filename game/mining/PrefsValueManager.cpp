/*
 * Keeps three counters in the key-value store and formats numbers for the wallet's label. A getter
 * reads the store, with 0 for a missing key; a setter writes and then raises its event, so a
 * listener that reads back in its handler gets the new number. The Add methods and TryTakeMoney go
 * through that getter and setter, which makes a change one read, one write and one event. The
 * abbreviation code uses no stored state and needs no instance.
 */
#include "game/mining/PrefsValueManager.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "game/mining/Money.h"

namespace game {

engine::Ref<PrefsValueManager> PrefsValueManager::instance_;

namespace {

engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }

}  // namespace

void PrefsValueManager::Awake() {
    // The check comes before the claim, so a second copy leaves instance_ pointing at the first
    // and returns before it marks itself to survive scene changes.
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
    // The count is widened to 64 bits before the minus, because the lowest 32-bit value has no
    // positive 32-bit counterpart. A count of 0 passes the check, rewrites the same balance and
    // still raises the event.
    SetMoney(money::Add(money, -std::int64_t{count}));
    return true;
}

void PrefsValueManager::AppendNumberAbbreviation(std::string& out, int number) {
    // The same text as the composite formats "{0:F1}B", "{0:F1}M", "{0:F1}K" and "{0}" give,
    // written directly: the wallet's label is redone on every strike. F1 rounds the float's exact
    // decimal value half away from zero; ten times a float is exact in a double (24 + 4 bits), so
    // std::round of that product is the same rounding.
    out.clear();
    struct Unit {
        int threshold;
        float divisor;
        char letter;
    };
    // Largest unit first: the loop stops at the first threshold reached, so with K in front
    // 2,000,000 would print as 2000.0K.
    static constexpr std::array<Unit, 3> kUnits{{
        {1'000'000'000, 1e9f, 'B'},
        {1'000'000, 1e6f, 'M'},
        {1'000, 1e3f, 'K'},
    }};
    char buffer[24];
    for (const Unit& unit : kUnits) {
        if (number >= unit.threshold) {
            const float value = static_cast<float>(number) / unit.divisor;  // from 1 up to 1000
            // 1,250 gives 1.25, then 12.5, which rounds to 13 tenths and prints as 1.3K. The unit
            // is chosen before the rounding, so 999,999 prints as 1000.0K, not 1.0M.
            const auto tenths = static_cast<std::int64_t>(std::round(static_cast<double>(value) * 10.0));
            char* end = std::to_chars(buffer, buffer + sizeof buffer, tenths / 10).ptr;
            *end++ = '.';
            *end++ = static_cast<char>('0' + tenths % 10);
            *end++ = unit.letter;
            out.append(buffer, end);
            return;
        }
    }
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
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
