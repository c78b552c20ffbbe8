// The wallet's arithmetic, the prices, the number abbreviations and the income labels, on a store
// of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>

#include "engine/core/Format.h"
#include "engine/store/KeyValueStore.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/Money.h"
#include "game/mining/PrefsValueManager.h"
#include "game/screens/EarnedMoneyViewController.h"
#include "support/EngineFixture.h"

namespace {

// Checks the wallet and the text and prices built on it by comparing each result with a value
// worked out independently. The Wallet fixture makes its own store the process-wide current one
// before it creates the manager, so a test can read the same amounts through the manager or
// straight from the store. The two label tests run a writer over dense number ranges against the
// general formatter. The price test has no fixture and swaps the store by hand.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

class Wallet : public testsupport::EngineTest {
protected:
    // The former current store is remembered before the swap, and the swap comes before the
    // manager is created, so what the manager keeps lands in this fixture's store.
    Wallet() {
        previous_ = &engine::KeyValueStore::Current();
        engine::KeyValueStore::SetCurrent(&store);
        wallet = engine::GameObject::Create("PrefsValueManager")->AddComponent<game::PrefsValueManager>();
    }
    // This body runs before the member store is destroyed, so the process-wide pointer is moved
    // off it while it still exists.
    ~Wallet() override {
        game::PrefsValueManager::ResetProcessState();
        engine::KeyValueStore::SetCurrent(previous_);
    }
    engine::KeyValueStore store;
    game::PrefsValueManager* wallet = nullptr;

private:
    engine::KeyValueStore* previous_ = nullptr;
};

TEST_F(Wallet, EveryChangeSaturatesAtTheThirtyTwoBitLimits) {
    struct Case {
        int start;
        // The change is 64 bits wide so that a case can pass an amount no int holds, such as five
        // times kMax.
        std::int64_t delta;
        int expected;
    };
    // The first and fourth rows pass a limit by exactly one: (kMax - 10) + 11 is kMax + 1. The
    // third sums to 3,000,000,000, above 2,147,483,647. The fifth starts at kMax so that even the
    // lowest 64-bit change gives a sum that still fits in 64 bits.
    const Case cases[] = {
        {kMax - 10, 11, kMax},
        {kMax, std::int64_t{kMax} * 5, kMax},
        {1'000'000'000, 2'000'000'000, kMax},
        {kMin + 5, -6, kMin},
        {kMax, std::numeric_limits<std::int64_t>::min(), kMin},
        {100, -30, 70},
    };
    game::PrefsValueManager& w = *wallet;
    struct Value {
        const char* key;
        std::function<int()> get;
        std::function<void(int)> set;
        std::function<void(std::int64_t)> add;
    };
    const Value values[] = {
        {"Money", [&] { return w.Money(); }, [&](int v) { w.SetMoney(v); }, [&](std::int64_t d) { w.AddMoney(d); }},
        {"GemsCount", [&] { return w.GemsCount(); }, [&](int v) { w.SetGemsCount(v); },
         [&](std::int64_t d) { w.AddGemsCount(d); }},
        {"BlocksCount", [&] { return w.BlocksCount(); }, [&](int v) { w.SetBlocksCount(v); },
         [&](std::int64_t d) { w.AddBlocksCount(d); }},
    };
    for (const Value& v : values) {
        for (const Case& c : cases) {
            v.set(c.start);
            v.add(c.delta);
            EXPECT_EQ(v.get(), c.expected) << v.key << " " << c.start << " + " << c.delta;
            // Reading the store by key shows that the limited value was saved, not just returned
            // by the getter.
            EXPECT_EQ(store.GetInt(v.key), c.expected) << "stored under " << v.key;
        }
    }
}

TEST_F(Wallet, TakingMoneyNeedsEnoughAndRaisesTheEventOnlyOnSuccess) {
    int raised = 0;
    wallet->OnMoneyCountChanged.Add([&] { ++raised; });
    wallet->SetMoney(9);
    // Setting the balance may raise the event too, so the count starts again here and covers the
    // takings alone.
    raised = 0;
    EXPECT_FALSE(wallet->TryTakeMoney(10));
    EXPECT_EQ(wallet->Money(), 9);
    EXPECT_EQ(raised, 0);
    // Taking the whole balance is allowed: 9 from 9 leaves 0.
    EXPECT_TRUE(wallet->TryTakeMoney(9));
    EXPECT_EQ(wallet->Money(), 0);
    EXPECT_EQ(raised, 1);
    // A store edited from outside is read as it is: nothing is cached.
    store.SetInt("Money", 500);
    // The manager last left 0 here, so this succeeds only if it reads the 500 from the store
    // again.
    EXPECT_TRUE(wallet->TryTakeMoney(200));
    EXPECT_EQ(store.GetInt("Money"), 300);
}

TEST_F(Wallet, FloatFormulasTruncateTowardZeroAndClampWhatDoesNotFit) {
    EXPECT_EQ(game::money::Truncate(2.99f), 2);
    EXPECT_EQ(game::money::Truncate(-2.99f), -2);
    // C++ leaves the conversion of NaN to an integer undefined, so it needs an answer of its own,
    // 0.
    EXPECT_EQ(game::money::Truncate(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(game::money::TruncateToInt(1e30f), kMax);
    EXPECT_EQ(game::money::TruncateToInt(-1e30f), kMin);
}

TEST(Abbreviations, FollowTheThresholds) {
    // The unit is chosen before rounding: 999,999 is below a million, so it becomes 999.999
    // thousand and rounds up to 1000.0K. Negative numbers are below every threshold and are
    // written in full.
    const std::pair<int, const char*> cases[] = {
        {999, "999"},         {1'000, "1.0K"},     {1'500'000, "1.5M"}, {-5'000, "-5000"},
        {999'999, "1000.0K"}, {kMax, "2.1B"},      {0, "0"},            {12'345, "12.3K"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(game::PrefsValueManager::GetNumberAbbreviations(number), text) << number;
}

// The label is written without the composite formatter; it must read exactly as "{0:F1}B",
// "{0:F1}M", "{0:F1}K" and "{0}" would have it, halves and carries (999,950 → "1000.0K") included.
TEST(Abbreviations, ReadAsTheCompositeFormats) {
    const auto composite = [](int number) {
        std::string out;
        const auto append = [&](const char* format, engine::FormatArg arg) {
            engine::AppendComposite(out, format, std::span<const engine::FormatArg>(&arg, 1));
        };
        if (number >= 1'000'000'000) append("{0:F1}B", static_cast<float>(number) / 1e9f);
        else if (number >= 1'000'000) append("{0:F1}M", static_cast<float>(number) / 1e6f);
        else if (number >= 1'000) append("{0:F1}K", static_cast<float>(number) / 1e3f);
        else append("{0}", number);
        return out;
    };
    std::string text;
    // The counters are 64 bits wide because the loop over the halves steps past the int range
    // before it ends. A failed ASSERT leaves only this lambda, so the loops carry on.
    const auto check = [&](std::int64_t wide) {
        const int number = static_cast<int>(std::clamp<std::int64_t>(wide, kMin, kMax));
        game::PrefsValueManager::AppendNumberAbbreviation(text, number);
        ASSERT_EQ(text, composite(number)) << number;
    };
    for (std::int64_t n = -2'000; n <= 1'100'000; ++n) check(n);
    // Around every tenth's half of the larger units, where the rounding is decided.
    for (std::int64_t half = 1'050'000; half < kMax; half += 100'000)
        for (std::int64_t d = -3; d <= 3; ++d) check(half + d);
    // Near two billion floats are 128 apart, so 2,049,999,999 and 2,050,000,000 turn into the same
    // float and must read alike.
    for (int at : {999'999'999, 1'000'000'000, 1'000'000'001, 2'049'999'999, 2'050'000'000, kMax, kMin, kMin + 1})
        check(at);
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 200'000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        check(static_cast<std::int64_t>(seed >> 33));  // 0 .. 2^31 − 1
    }
}

// The floating income's label, also written without the formatter for whole numbers: the same
// text as "$" + the general format, for every float kind a strike could pass.
TEST(IncomeLabels, ReadAsTheGeneralFormat) {
    std::string text;
    const auto check = [&](float count) {
        text.clear();
        game::EarnedMoneyView::AppendLabel(text, count);
        ASSERT_EQ(text, "$" + engine::FormatValue(count)) << count;
    };
    for (int n = 0; n <= 1'100'000; ++n) check(static_cast<float>(n));
    // Adding 1.0f is exact here because floats hold every whole number up to 16,777,216.
    for (float at = 9'999'000.0f; at <= 10'001'000.0f; at += 1.0f) check(at);
    // 2.1474836e9f is stored as 2^31, one more than the largest int, so it cannot go through an
    // int.
    for (float at : {-0.0f, -1.0f, -78.0f, 0.5f, 77.75f, 1e-6f, 16'777'216.0f, 2.1474836e9f, 1e30f,
                     std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        check(at);
}

TEST(Prices, FollowTheCountersAndNeverWrap) {
    engine::KeyValueStore store;
    engine::KeyValueStore* previous = &engine::KeyValueStore::Current();
    engine::KeyValueStore::SetCurrent(&store);
    game::LevelSettings settings;
    // The n-th tool costs 4 + 8 × (n − 1); speed and earning levels cost 10 × k and 20 × k.
    const int tools[] = {4, 12, 20, 28};
    // Each counter holds what is already bought and the price is for the next one: with 2 bought,
    // the tool costs 4 + 8 × 2 = 20, speed 30 and earning 60.
    for (int bought = 0; bought < 4; ++bought) {
        settings.SetToolLevel(bought);
        settings.SetSpeedLevel(bought);
        settings.SetEarnedLevel(bought);
        EXPECT_EQ(settings.GetCostByBoughtToolCount(), tools[bought]);
        EXPECT_EQ(settings.GetSpeedUpgradeCost(), 10 * (bought + 1));
        EXPECT_EQ(settings.GetEarningUpgradeCost(), 20 * (bought + 1));
    }
    settings.SetToolLevel(kMax);
    settings.SetSpeedLevel(kMax);
    EXPECT_EQ(settings.GetCostByBoughtToolCount(), kMax);
    EXPECT_EQ(settings.GetSpeedUpgradeCost(), kMax);
    // Each speed upgrade adds 1 % of the base speed.
    settings.SetSpeedLevel(50);
    EXPECT_FLOAT_EQ(settings.ToolDefaultMineSpeed(), 0.6f * 1.5f);
    EXPECT_FLOAT_EQ(settings.ToolAccelerationMineSpeed(), 1.5f * 1.5f);
    // The local store dies at the end of this test. The checks above are all EXPECT, so a failed
    // one does not skip this line.
    engine::KeyValueStore::SetCurrent(previous);
}

}  // namespace
