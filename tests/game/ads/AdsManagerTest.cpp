// The ads manager on the mediation family over the local ad network, on the simulated clock:
// the interstitial timers, their gates and pause, rewarded requests and their analytics, the
// banner, and the button dimming.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/ui/Canvas.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/prefs/DataManager.h"
#include "framework/prefs/JsonManager.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/AdsManager.h"
#include "game/liveops/ButtonTransparencyBasedOnAdAvailability.h"
#include "game/mining/LevelManager.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "sdk/mediation/MediationTestSupport.h"

namespace {

using game::AdsManager;
using platform::AdFormat;
using platform::AdOutcome;
using Texts = std::vector<std::string>;

// Puts the ads manager on a simulated clock with a merge delay of 60 s and a forced delay of 75 s.
// Tests prepare gates and scripted ad outcomes first, then call StartGame, and then move time with
// At. Results are read from the interstitials list, the popup and the analytics file.
class AdsManagerTest : public mediationtest::MediationTest {
protected:
    AdsManagerTest() {
        game::ABTestVariables::IntDelay = 60;
        game::ABTestVariables::IntForceDelay = 75;
        // Ads without a scripted outcome are watched to the end, so a test scripts only the cases
        // that differ.
        network.SetUnscriptedViewer(platform::AdViewer::WatchToEnd);
        framework::AppCoreSettings::SetInstance(std::make_unique<framework::AppCoreSettings>());
        engine::GameObject::Create("JsonManager")->AddComponent<framework::JsonManager>();
        data = engine::GameObject::Create("DataManager")->AddComponent<framework::DataManager>();
        // An unfinished tutorial is one of the gates that refuse interstitials, so it is opened
        // here for the tests that are not about it.
        data->GetDataContainer().SetTutorialComplete(true);
        analytics.Initialize();
        platform::GameAnalytics::SetCurrent(&analytics);
        network.OnAdDisplayed.Add([this](AdFormat f, const std::string&, const platform::AdInfo&) {
            // The event fires for other formats too; only interstitial times are kept, so a
            // rewarded ad does not disturb the counts.
            if (f == AdFormat::Interstitial) interstitials.push_back(Now());
        });
    }
    ~AdsManagerTest() override {
        // The engine goes first, while the analytics and settings its objects may use still exist.
        // Left to the base class, it would outlive this fixture's members, analytics included.
        eng.reset();
        // The lookup made in LoadLevel captures this fixture, so it must not stay installed after
        // the test.
        AdsManager::SetInterstitialAdPopupLookup({});
        game::LevelManager::ResetProcessState();
        game::ABTestVariables::ResetProcessState();
        platform::GameAnalytics::SetCurrent(nullptr);
        framework::AppCoreSettings::SetInstance(nullptr);
    }

    // The SDK family up, consent over and the ads manager made: t = 0 is its first frame.
    void StartGame() {
        CreateFamily();
        EndConsent();
        ads = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();  // as the boot places it
        Frames(1);
        start = eng->RealTime();
    }
    // Seconds since the first frame after the manager was made. The clock moves only in whole
    // frames, so times are checked as ranges or with a tolerance.
    double Now() const { return eng->RealTime() - start; }
    // Runs frames until `t` seconds after the start.
    void At(double t) {
        while (Now() < t - 1e-9) eng->Frame();
    }
    // A mining level with the screens' interstitial notice plugged in.
    game::LevelManager* LoadLevel() {
        game::LevelManager* level = engine::GameObject::Create("LevelManager")->AddComponent<game::LevelManager>();
        popup = engine::GameObject::Create("InterstitialAdPopup");
        // Starts hidden, so a later active state can only come from the notice being shown.
        popup->SetActive(false);
        AdsManager::SetInterstitialAdPopupLookup([this](game::LevelManager&) { return popup.Get(); });
        return level;
    }
    // Also false in tests that never call LoadLevel, where the reference is empty.
    bool PopupShown() const { return popup && popup->ActiveSelf(); }
    // "Action AdType placement" of every ad event the game-analytics SDK wrote.
    Texts AdLines() const {
        // Reads the whole file anew on each call, so the result is everything since the start of
        // the test and not just what is new. Events of other categories are passed over.
        Texts out;
        std::ifstream in(analytics.Path());
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json j = nlohmann::json::parse(line);
            if (j["category"] != "ads") continue;
            EXPECT_EQ(j["network"], "app_lovin");
            out.push_back(j["action"].get<std::string>() + " " + j["adType"].get<std::string>() + " " +
                          j["placement"].get<std::string>());
        }
        return out;
    }

    testsupport::TempDir gaDir{"gravelorn-ga"};
    platform::FileGameAnalytics analytics{gaDir.Path() / "gameanalytics.jsonl"};
    framework::DataManager* data = nullptr;
    AdsManager* ads = nullptr;
    engine::Ref<engine::GameObject> popup;
    double start = 0.0;
    std::vector<double> interstitials;  // display times
};

TEST_F(AdsManagerTest, NothingShowsFor75SecondsThenAnInterstitialIsForcedAndBothDelaysRestart) {
    StartGame();
    LoadLevel();
    EXPECT_TRUE(ads->CantShowInterstitial()) << "the process starts blocked";
    // The forced delay ends at 75 s and brings up the notice; the ad follows about 0.4 s later, at
    // roughly 75.4 s.
    At(74.98);
    EXPECT_TRUE(interstitials.empty());
    EXPECT_FALSE(PopupShown());
    At(75.02);
    EXPECT_TRUE(PopupShown()) << "the notice first";
    EXPECT_TRUE(interstitials.empty());
    At(75.5);
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_GE(interstitials[0], 75.4);  // a few frames later at most: the waits end on frames
    EXPECT_LT(interstitials[0], 75.5);
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(ads->CantShowInterstitial()) << "blocked again from the display";
    EXPECT_EQ(AdLines(), Texts{"Show Interstitial show_delay"});

    At(interstitials[0] + 60.1);
    EXPECT_FALSE(ads->CantShowInterstitial());
    At(interstitials[0] + 75.5);
    ASSERT_EQ(interstitials.size(), 2u);
    // Both delays count from the display, not from the notice: 75 s of waiting plus 0.4 s of
    // notice give 75.4 s between two ads.
    EXPECT_NEAR(interstitials[1] - interstitials[0], 75.4, 0.1);
}

TEST_F(AdsManagerTest, AMergeAt30SecondsDoesNothingAndOneAt61ShowsTheNoticeThenTheAd) {
    StartGame();
    LoadLevel();
    At(30);
    // At 30 s the 60 s delay still blocks. The call is dropped and not remembered, so nothing
    // appears a second later either.
    ads->ShowInterstitial();
    EXPECT_FALSE(PopupShown());
    At(31);
    EXPECT_TRUE(interstitials.empty());

    At(61);
    ads->ShowInterstitial();
    EXPECT_TRUE(PopupShown());
    ads->ShowInterstitial();  // a second merge during the notice asks for no second ad
    // The notice began at 61 s and lasts about 0.4 s: no ad yet at 61.38 s, one by 61.45 s.
    At(61.38);
    EXPECT_TRUE(interstitials.empty());
    At(61.45);
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_FALSE(PopupShown());
    // Shown at about 61.4 s, the ad moves the next forced one to about 136.8 s. Without the
    // restart it would have come soon after 75 s.
    At(interstitials[0] + 74.9);
    EXPECT_EQ(interstitials.size(), 1u) << "the forced delay restarted from the display";
    At(interstitials[0] + 75.5);
    EXPECT_EQ(interstitials.size(), 2u);
}

TEST_F(AdsManagerTest, ThePauseHoldsOnlyTheForcedInterstitial) {
    StartGame();
    At(10);
    ads->PauseInterstitialDelay();
    At(80);
    EXPECT_TRUE(interstitials.empty()) << "the forced one waits";
    ads->ShowInterstitial();  // a merge still may
    At(80.5);
    ASSERT_EQ(interstitials.size(), 1u);
    // The ad at about 80.4 s restarted the forced delay, which therefore ran out near 155.4 s. By
    // 160 s it is overdue and only the pause holds it back.
    At(160);
    EXPECT_EQ(interstitials.size(), 1u) << "the restarted forced delay is held too";
    ads->ResumeInterstitialDelay();
    At(160.5);
    ASSERT_EQ(interstitials.size(), 2u);
    // An overdue ad does not wait another 75 s after the resume; it comes after the usual 0.4 s.
    // No level is loaded here, so that wait does not depend on a notice being there.
    EXPECT_NEAR(interstitials[1], 160.4, 0.1);
}

// One reason to refuse an interstitial: close sets it up and open removes it again. Both get the
// player data and the level, and use whichever they need.
struct GateCase {
    const char* name;
    std::function<void(framework::DataContainer&, game::LevelManager&)> close;  // before the start
    std::function<void(framework::DataContainer&, game::LevelManager&)> open;
};

class InterstitialGateTest : public AdsManagerTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(InterstitialGateTest, ARefusedCallChangesNothingSoTheNextMergeTriesAgain) {
    // The level is made before StartGame because close needs it, and close must run before the
    // start so that scripted load failures are in place for the very first load.
    game::LevelManager* level = LoadLevel();
    GetParam().close(data->GetDataContainer(), *level);
    StartGame();
    At(61);
    ads->ShowInterstitial();
    EXPECT_FALSE(PopupShown());
    // The 60 s have passed and the refused call did not start them again; otherwise this would be
    // true until 121 s.
    EXPECT_FALSE(ads->CantShowInterstitial());
    At(76);  // the forced one is refused as well
    EXPECT_TRUE(interstitials.empty());
    GetParam().open(data->GetDataContainer(), *level);
    At(70 + 10);
    // Opening the gate brings no ad by itself. Had the forced one kept trying, it would have shown
    // between 76 s and 80 s and blocked this merge.
    ads->ShowInterstitial();
    EXPECT_TRUE(PopupShown());
    At(80.5);
    EXPECT_EQ(interstitials.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, InterstitialGateTest,
    ::testing::Values(
        GateCase{"BonusLevel", [](auto&, game::LevelManager& l) { l.CurrentLevelType = game::LevelType::Bonus; },
                 [](auto&, game::LevelManager& l) { l.CurrentLevelType = game::LevelType::Default; }},
        GateCase{"TutorialNotComplete",
                 [](auto& d, auto&) { d.SetTutorialComplete(false); },
                 [](auto& d, auto&) { d.SetTutorialComplete(true); }},
        GateCase{"NoInterstitialReady",
                 [](auto&, auto&) {
                     // Seven failures outlast the test: the sixth falls at 68.5 s and the next try
                     // would come 64 s later, at about 132.5 s.
                     platform::AdNetwork::SetNextOutcomes(AdFormat::Interstitial, std::vector<AdOutcome>(7, AdOutcome::FailToLoad));
                 },
                 // The sixth failure (68.5 s) waits 64 s to retry; load one now instead.
                 [](auto&, auto&) {
                     platform::AdNetwork::ClearNextOutcomes();
                     // Asked for at 76 s, which leaves 4 s for the load to finish before the merge
                     // at 80 s. The script is cleared first, or the seventh failure would hit this
                     // load.
                     sdk::LMSingleton<sdk::LMMediationSdk>::Instance()->LoadInterstitial();
                 }}),
    [](const auto& p) { return std::string(p.param.name); });

// A scripted course of one rewarded request and what it must cause: how often each callback runs,
// and the analytics lines in order.
struct RewardedCase {
    const char* name;
    std::vector<AdOutcome> outcomes;
    int completed, skipped;
    Texts lines;
};

class RewardedRequestTest : public AdsManagerTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedRequestTest, TheScreenHearsTheOutcomeOnceAndAnalyticsGetsIt) {
    const RewardedCase& c = GetParam();
    // Scripted before StartGame, since the first rewarded ad is loaded right after the start.
    platform::AdNetwork::SetNextOutcomes(AdFormat::Rewarded, c.outcomes);
    StartGame();
    At(2);
    int completed = 0, skipped = 0;
    ads->ShowRewardAd([&] { ++completed; }, game::AdPlacement::FinishRewardMultiplier, [&] { ++skipped; });
    // Long enough for the 15 s countdown of an ad begun at 2 s and its closing.
    At(20);
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(AdLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedRequestTest,
    ::testing::Values(
        RewardedCase{"WatchedToTheEnd", {AdOutcome::Fill, AdOutcome::WatchToEnd}, 1, 0,
                     {"Show RewardedVideo finish_reward_multiplier", "RewardReceived RewardedVideo finish_reward_multiplier"}},
        RewardedCase{"ClosedEarly", {AdOutcome::Fill, AdOutcome::CloseEarly}, 0, 1,
                     {"Show RewardedVideo finish_reward_multiplier", "FailedShow RewardedVideo finish_reward_multiplier"}},
        RewardedCase{"FailedToDisplay", {AdOutcome::Fill, AdOutcome::FailToDisplay}, 0, 1,
                     {"Show RewardedVideo finish_reward_multiplier", "FailedShow RewardedVideo finish_reward_multiplier"}},
        RewardedCase{"NoneLoaded", {AdOutcome::FailToLoad, AdOutcome::FailToLoad}, 0, 1,
                     {"Show RewardedVideo finish_reward_multiplier", "FailedShow RewardedVideo finish_reward_multiplier"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsManagerTest, WithoutAReadyAdTheSkipRunsBeforeTheRequestReturns) {
    platform::AdNetwork::SetNextOutcomes(AdFormat::Rewarded, {AdOutcome::FailToLoad});
    StartGame();
    At(1.6);
    EXPECT_FALSE(ads->IsRewardAdReady());
    int skipped = 0, completed = 0;
    ads->ShowRewardAd([&] { ++completed; }, game::AdPlacement::Tnt, [&] { ++skipped; });
    // Checked without running a frame: the callback has to be called inside ShowRewardAd, so
    // callers must be ready for it before that call returns.
    EXPECT_EQ(skipped, 1);
    ads->ShowRewardAd([&] { ++completed; }, game::AdPlacement::UpgradeMiner);  // no onSkipped: nothing
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(AdLines(), (Texts{"Show RewardedVideo tnt_reward", "FailedShow RewardedVideo tnt_reward",
                                "Show RewardedVideo UpgradeMiner", "FailedShow RewardedVideo UpgradeMiner"}));
}

TEST_F(AdsManagerTest, EveryPlacementOfTheGameCanBeRequested) {
    namespace P = game::AdPlacement;
    const std::vector<std::string> placements = {P::UpgradeMiner,     P::UpgradeSpeed,        P::UpgradeEarning,
                                                 P::UpgradeToolLevel, P::Boost,               P::FinishRewardMultiplier,
                                                 P::MoreKeys,         P::ChestsDoubleReward,  P::OfflineTripleReward,
                                                 P::NewSkinReward("Miner2"), P::Tnt};
    EXPECT_EQ(P::NewSkinReward("Miner2"), "new_skin_reward_Miner2");
    StartGame();
    At(2);
    Texts expected;
    int completed = 0;
    for (const std::string& placement : placements) {
        // Also proves that the next ad was loaded after the previous one was used up.
        ASSERT_TRUE(ads->IsRewardAdReady()) << placement;
        ads->ShowRewardAd([&] { ++completed; }, placement);
        // The eleven requests take about 187 s, far beyond 75 s. No forced interstitial line gets
        // in between, because each rewarded ad restarts that delay.
        At(Now() + 17.0);  // 15 s countdown, the close, the next load
        expected.push_back("Show RewardedVideo " + placement);
        expected.push_back("RewardReceived RewardedVideo " + placement);
    }
    EXPECT_EQ(completed, static_cast<int>(placements.size()));
    EXPECT_EQ(AdLines(), expected);
    EXPECT_TRUE(std::find(adEvents.begin(), adEvents.end(), "RewardReceived-RewardedVideo LocalNetwork tnt_reward") !=
                adEvents.end())
        << "the facade got the placement too";
}

TEST_F(AdsManagerTest, EveryRewardedStatusRestartsBothDelays) {
    platform::AdNetwork::SetNextOutcomes(AdFormat::Rewarded, {AdOutcome::CloseEarly});
    StartGame();
    At(50);
    // The later status counts: from 51 s the merge delay runs to 111 s and the forced one to 126
    // s.
    ads->ShowRewardAd([] {}, game::AdPlacement::Boost);  // "succeeded" at once, "fail" at 51 s
    EXPECT_TRUE(ads->CantShowInterstitial());
    At(76);
    EXPECT_TRUE(interstitials.empty()) << "the forced delay restarted too";
    At(105);
    // Without a restart the block would have ended at 60 s and this call would show an ad. At 105
    // s it is refused, and at 111.2 s the same call succeeds.
    ads->ShowInterstitial();
    At(106);
    EXPECT_TRUE(interstitials.empty());
    At(111.2);
    ads->ShowInterstitial();
    At(111.7);
    EXPECT_EQ(interstitials.size(), 1u);
}

TEST_F(AdsManagerTest, TheBannerIsShownOnceAtStartAsSoonAsItLoads) {
    StartGame();
    // The wish to show the banner is recorded before any banner is loaded, and the load then makes
    // it visible without a second request.
    EXPECT_TRUE(mediation->ShowBannerAsked());
    EXPECT_FALSE(network.IsBannerVisible("test-banner"));
    At(1.6);
    EXPECT_TRUE(network.IsBannerVisible("test-banner"));
}

TEST_F(AdsManagerTest, RewardButtonsAreDimmedWhileNoRewardedAdIsLoaded) {
    engine::GameObject* button = engine::GameObject::Create("RewardButton");
    auto* group = button->AddComponent<engine::CanvasGroup>();
    // Added before the ads manager exists, so the component has to cope with starting first.
    button->AddComponent<game::ButtonTransparencyBasedOnAdAvailability>();
    StartGame();
    Frames(1);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    At(1.6);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    ads->ShowRewardAd([] {}, game::AdPlacement::Tnt);
    Frames(2);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f) << "the ad on screen is used up";
    // Dimming changes only the look. The button still takes clicks, and a request without an ad
    // ends in the skip callback.
    EXPECT_TRUE(group->interactable);
}

TEST_F(AdsManagerTest, OneManagerLivesForTheProcess) {
    StartGame();
    engine::GameObject* second = engine::GameObject::Create("AdsManager2");
    second->AddComponent<AdsManager>();
    // The whole second object goes, not just its component, and it does so within AddComponent.
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(AdsManager::Instance(), ads);
    EXPECT_EQ(ads->gameObject()->GetScene(), &eng->PersistentScene());
}

}  // namespace
