// The mining level's offline panel, on the shipped level run headless: the device's link is
// faked through the automation `net` command, as QA does.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkReachability.h"
#include "game/mining/Tool.h"
#include "tests/game/mining/MiningTestSupport.h"
#include "sdk/remoteconfig/RemoteConfigCache.h"

namespace {

// Switches the faked link around a running level and checks two results: whether the panel is
// active and how many tool slots accept touches. The override belongs to the process and not to
// the level, so the destructor clears it for the tests that follow.
class NoInternet : public ::testing::Test {
protected:
    ~NoInternet() override { engine::DeviceNetwork::SetOverride(std::nullopt); }

    void SetLink(bool connected) { ASSERT_TRUE(game.Send({{"cmd", "net"}, {"set", connected}})["ok"]); }
    bool PanelShown() {
        engine::GameObject* panel = game.runtime->Engine().Find("UI/NoInternetPanel");
        // A panel that is not found reads as hidden.
        return panel && panel->ActiveSelf();
    }
    // How many of the row's slots take touches.
    int Touchable() {
        int n = 0;
        for (const auto& tool : game.Tools().Tools()) n += tool && tool->IsInteractable() ? 1 : 0;
        return n;
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    // Declared after the folder it is built from, so it is also destroyed before that folder.
    miningtest::Game game{dir.Path()};
};

TEST_F(NoInternet, LosingTheLinkShowsThePanelWithinTwoFramesAndLocksEveryMinerUntilItReturns) {
    ASSERT_TRUE(game.StartLevel());
    const int slots = static_cast<int>(game.Tools().Tools().size());
    // Without slots the later comparisons would hold as 0 == 0.
    ASSERT_GT(slots, 0);
    EXPECT_EQ(Touchable(), slots);
    EXPECT_FALSE(PanelShown());

    SetLink(false);
    game.Frames(2);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Touchable(), 0);
    game.Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}});
    EXPECT_EQ(game.Wallet().Money(), 4) << "the panel takes the taps: nothing was bought";

    SetLink(true);
    game.Frames(2);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Touchable(), slots);
}

TEST_F(NoInternet, StartingOfflineShowsThePanelAtTheFirstCheckWithoutLockingTheMiners) {
    SetLink(false);
    ASSERT_TRUE(game.StartLevel());
    // No extra frames are stepped: the check made during StartLevel is enough.
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Touchable(), static_cast<int>(game.Tools().Tools().size())) << "the state did not change";
}

TEST_F(NoInternet, WithTheSwitchOffThePanelNeverShows) {
    // What the last remote answer said, cached: the offline start runs on it.
    std::ofstream(sdk::RemoteConfigCache::CachePath())
        << R"({"base":{"type":"CONFIG","name":"base","params":{"show_no_internet":false}}})";
    // The cache file has to be written before the level starts, because the switch is taken from
    // it during the start.
    ASSERT_TRUE(game.StartLevel());
    ASSERT_FALSE(game::ABTestVariables::ShowNoInternet);
    SetLink(false);
    // Twice the two frames in which the panel appears when the switch is on.
    game.Frames(4);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Touchable(), static_cast<int>(game.Tools().Tools().size()));
}

}  // namespace
