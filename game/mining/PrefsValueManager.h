// game/mining/PrefsValueManager.h — the wallet: money, gems and building blocks.
//
// Each value is a 32-bit integer in the key-value store, read on every get and written on every
// set (nothing is cached); every set raises the matching event, also when the value does not
// change. Every change saturates at the 32-bit limits: Add* and TryTakeMoney never wrap, so a
// wallet pushed past 2,147,483,647 by rewards stays there.
//
// One per process: the first created claims Instance and survives scene changes; later copies
// destroy their own object. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace game {

class PrefsValueManager : public engine::Component {
public:
    static constexpr const char* MONEY_PREFS_KEY = "Money";
    static constexpr const char* BLOCKS_COUNT_PREFS_KEY = "BlocksCount";
    static constexpr const char* GEMS_COUNT_PREFS_KEY = "GemsCount";

    static PrefsValueManager* Instance() { return instance_.Get(); }

    int Money() const;
    void SetMoney(int value);
    int BlocksCount() const;
    void SetBlocksCount(int value);
    int GemsCount() const;
    void SetGemsCount(int value);

    // Saturating changes: the store's current value plus `delta`, clamped to 32 bits.
    void AddMoney(std::int64_t delta);
    void AddBlocksCount(std::int64_t delta);
    void AddGemsCount(std::int64_t delta);

    // False (nothing changes) when Money < count; else takes it and raises OnMoneyCountChanged.
    bool TryTakeMoney(int count);

    engine::Event<> OnMoneyCountChanged;
    engine::Event<> OnBlocksCountChanged;
    engine::Event<> OnGemsCountChanged;

    // "{0:F1}B", "{0:F1}M", "{0:F1}K" from 1e9, 1e6 and 1e3 (one decimal, rounded); below 1,000
    // and for negative numbers the integer's own text.
    static std::string GetNumberAbbreviations(int number);
    // The same into `out` (cleared first), reusing its capacity.
    static void AppendNumberAbbreviation(std::string& out, int number);

    void Inspect(nlohmann::json& out) const override;

    // Drops the process-wide instance (tests run several games in one process).
    static void ResetProcessState() { instance_.Reset(); }

protected:
    void Awake() override;

private:
    static engine::Ref<PrefsValueManager> instance_;
};

}  // namespace game
