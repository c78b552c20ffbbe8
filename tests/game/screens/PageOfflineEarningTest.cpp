// The offline-earnings popup on a small canvas: the stored moment of leaving, the offer, the once
// per launch rule and the keeper that holds the moment current while the game runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/mining/PrefsValueManager.h"
#include "game/screens/PageOfflineEarning.h"
#include "uikit/UikitTestSupport.h"

namespace {

using game::LastTimeInGame::PREFS_LAST_TIME_STRING;

// Follows the stored moment of leaving from its text form to the money it pays. LeftMinutesAgo
// backdates that moment, LoadPage builds the popup and runs its evaluation, and Claim pays into
// the stored wallet; the moment must be set before the page loads. Evaluation happens once per
// launch, so a test that needs another launch resets the page's process state. The table here
// covers the parser: the largest signed 64-bit value is accepted, one more is refused, and so are
// signs, spaces, separators and exponents.
TEST(LastTimeInGame, OnlyPlainDecimalDigitsOfA64BitNumberAreATime) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> ticks;
    };
    for (const Case& c : {Case{"639000000000000000", 639000000000000000}, Case{"0", 0},
                          Case{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                          Case{"9223372036854775808", std::nullopt}, Case{"", std::nullopt}, Case{"-5", std::nullopt},
                          Case{"+5", std::nullopt}, Case{" 5", std::nullopt}, Case{"5 ", std::nullopt},
                          Case{"1,000", std::nullopt}, Case{"12a", std::nullopt}, Case{"1e9", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(game::LastTimeInGame::Parse(c.text), c.ticks);
    }
}

// Keeps the page, the keeper and the wallet manager from carrying process-wide state between
// tests, and supplies the wallet object that a claim pays into.
class OfflineEarningTest : public uikittest::UikitTest {
protected:
    OfflineEarningTest() {
        game::PageOfflineEarning::ResetProcessState();
        game::LastTimeInGameKeeper::ResetProcessState();
        game::PrefsValueManager::ResetProcessState();
        engine::GameObject::Create("Wallet")->AddComponent<game::PrefsValueManager>();
    }
    ~OfflineEarningTest() override {
        // The engine goes first, so its objects are gone before their shared state is cleared.
        // Leaving the scene stores the moment, and such teardown work should not follow the
        // resets.
        eng.reset();
        game::PageOfflineEarning::ResetProcessState();
        game::LastTimeInGameKeeper::ResetProcessState();
        game::PrefsValueManager::ResetProcessState();
    }

    // The popup as the level builds it; it evaluates before its first frame.
    game::PageOfflineEarning* LoadPage() {
        engine::GameObject* root = Element("OfflineEarning")->gameObject();
        engine::GameObject* bg = Element("Dim", root)->gameObject();
        engine::GameObject* popup = Element("Popup", bg)->gameObject();
        auto* amount = Element("Amount", popup)->gameObject()->AddComponent<engine::Text>();
        auto* claim = Element("Claim", popup)->gameObject()->AddComponent<engine::CanvasGroup>();
        auto* page = root->AddComponent<game::PageOfflineEarning>();
        page->bg = bg;
        page->popup = popup;
        page->earnedMoneyDisplay = amount;
        page->claimButton = claim;
        Frames(1);
        return page;
    }
    // The game was left `minutes` ago.
    void LeftMinutesAgo(double minutes) {
        const engine::WallTicks now = eng->Clock().LocalNow();
        // Ticks are counted back from the local wall clock. Negative minutes give a moment in the
        // future, which is how a clock that was set back is played.
        store.SetString(PREFS_LAST_TIME_STRING,
                        std::to_string(now - static_cast<engine::WallTicks>(minutes * 60.0 * engine::kTicksPerSecond)));
    }
    // The parser refuses a minus sign, so -1 can stand for a missing or unreadable value without
    // matching a real time.
    engine::WallTicks Stored() { return game::LastTimeInGame::Read().value_or(-1); }
    int Money() { return store.GetInt("Money"); }
};

TEST_F(OfflineEarningTest, TheOfferIsFivePerMinuteFromFiveMinutesUpToTwentyFiveThousand) {
    game::PageOfflineEarning* page = LoadPage();
    struct Case {
        double minutes;
        int offer;
    };
    // Five per minute with the fraction dropped: 4999.9 * 5 = 24999.5 gives 24999, and 14400 * 5 =
    // 72000 is held at 25000. The 1e300 case would not fit an int if it were converted before the
    // limit, and a NaN has to come out as 0.
    for (const Case& c : {Case{-30.0, 0}, Case{0.0, 0}, Case{4.0 + 59.0 / 60.0, 0}, Case{5.0, 25}, Case{120.0, 600},
                          Case{4999.9, 24999}, Case{5000.0, 25000}, Case{14400.0, 25000}, Case{1e300, 25000},
                          Case{std::nan(""), 0}}) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(page->OfferFor(c.minutes), c.offer);
    }
}

TEST_F(OfflineEarningTest, FiveMinutesAwayOffersTwentyFiveAndThePlainClaimPaysIt) {
    LeftMinutesAgo(5.0);
    store.SetInt("Money", 40);
    game::PageOfflineEarning* page = LoadPage();
    ASSERT_TRUE(page->IsShown());
    EXPECT_EQ(page->earnedMoneyDisplay->GetText(), "25");
    EXPECT_FALSE(page->claimButton->gameObject()->ActiveSelf()) << "the plain claim comes after a second";
    Seconds(1.1);
    EXPECT_TRUE(page->claimButton->gameObject()->ActiveSelf());
    // Moves the wall clock without running frames, so the moment stored by the claim differs from
    // one stored earlier.
    simClock->AdvanceWall(3.0);
    page->Claim();
    EXPECT_EQ(Money(), 65);
    EXPECT_FALSE(page->IsShown());
    EXPECT_EQ(Stored(), eng->Clock().LocalNow()) << "claiming stores the moment";
    page->Claim();
    EXPECT_EQ(Money(), 65) << "a closed popup pays nothing";
}

TEST_F(OfflineEarningTest, OnlyTheFirstLoadOfALaunchEvaluatesAndOnlyAfterEnoughTimeAway) {
    struct Case {
        const char* name;
        double minutesAway;
        bool firstShows;
    };
    for (const Case& c : {Case{"four minutes 59", 4.0 + 59.0 / 60.0, false}, Case{"an hour", 60.0, true}}) {
        SCOPED_TRACE(c.name);
        game::PageOfflineEarning::ResetProcessState();  // a new launch
        LeftMinutesAgo(c.minutesAway);
        game::PageOfflineEarning* first = LoadPage();
        EXPECT_EQ(first->IsShown(), c.firstShows);
        engine::Destroy(first->gameObject());
        Frames(1);
        // Written after the first page is gone, because leaving the scene stores the current
        // moment and would overwrite it. Ten hours would offer 3000, so a hidden popup shows that
        // the once-per-launch rule held.
        LeftMinutesAgo(600.0);  // even a long absence later in the same launch
        game::PageOfflineEarning* second = LoadPage();
        EXPECT_FALSE(second->IsShown()) << "at most once per launch";
        engine::Destroy(second->gameObject());
        Frames(1);
    }
}

TEST_F(OfflineEarningTest, FirstInstallABackwardClockAndADamagedValuePayNothingAndSayWhy) {
    game::PageOfflineEarning* fresh = LoadPage();
    EXPECT_FALSE(fresh->IsShown()) << "no stored time: no absence";
    engine::Destroy(fresh->gameObject());
    Frames(1);
    EXPECT_NE(Stored(), -1) << "leaving the scene stores the moment";

    game::PageOfflineEarning::ResetProcessState();
    // Resetting the launch state comes first, otherwise the page would stay hidden for having
    // evaluated already and the clock would not be tested.
    LeftMinutesAgo(-90.0);  // the device clock was set back an hour and a half
    EXPECT_FALSE(LoadPage()->IsShown());
    EXPECT_TRUE(log.Contains("the clock is 90.0 minutes behind")) << log.All();

    game::PageOfflineEarning::ResetProcessState();
    store.SetString(PREFS_LAST_TIME_STRING, "yesterday");
    EXPECT_FALSE(LoadPage()->IsShown());
    EXPECT_TRUE(log.Contains("\"LastTimeInGame\" is not a time")) << log.All();
}

TEST_F(OfflineEarningTest, TheKeeperHoldsTheMomentCurrentWhileTheGamePlays) {
    LoadPage();
    const engine::WallTicks start = eng->Clock().LocalNow();
    Seconds(59.0);
    // An empty store reads as -1, which also lies before the start.
    EXPECT_LT(Stored(), start) << "not stored in the first minute";
    Seconds(1.5);
    // About 60.5 s have passed, so the store made at the minute mark is at least 59 s past the
    // start.
    EXPECT_GE(Stored(), start + 59 * engine::kTicksPerSecond) << "stored once a minute";
    Seconds(20.0);
    // Only some 20 s have gone by since the last periodic store, so an exact match with the
    // present moment must come from the focus event. The pause and quit checks below use shorter
    // gaps for the same reason.
    eng->SendApplicationFocus(false);
    EXPECT_EQ(Stored(), eng->Clock().LocalNow()) << "losing focus stores it";
    Seconds(5.0);
    eng->SendApplicationPause(true);
    EXPECT_EQ(Stored(), eng->Clock().LocalNow()) << "going to the background stores it";
    Seconds(5.0);
    eng->SendApplicationQuit();
    EXPECT_EQ(Stored(), eng->Clock().LocalNow()) << "quitting stores it";
}

}  // namespace
