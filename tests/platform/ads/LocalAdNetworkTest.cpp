/*
 * Runs the local ad network through loading, showing, closing, refreshing and restarting on a
 * simulated clock, and compares the exact order of events it raises. A full-screen ad needs a
 * started SDK, then a load, then a show, and the display begins in a later frame than the call.
 * Scripted outcomes are taken from a queue per format before the settings decide, first by the
 * load and then by the show. The waits add up the fixture's fixed delays with a small margin, so
 * they depend on those settings.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "platform/ads/AdTestSupport.h"

namespace {

using platform::AdErrorCode;
using platform::AdFormat;
using platform::AdOutcome;
using adtest::AdNetworkTest;
using Events = std::vector<std::string>;

const std::string kInter = "inter-unit";
const std::string kRewarded = "rewarded-unit";
const std::string kBanner = "banner-unit";

// The load's 1 s latency counts from the SDK start and not from the call: 0.5 + 1 = 1.5 s. The
// checks fall at 0.55 s, 1.45 s and 1.55 s, on either side of both moments.
TEST_F(AdNetworkTest, StartsLaterAndLoadsAskedForMeanwhileWaitForIt) {
    network.InitializeSdk();
    EXPECT_TRUE(network.LoadAd(AdFormat::Interstitial, kInter));
    EXPECT_TRUE(recorder.events.empty()) << "nothing is answered inside the call";
    EXPECT_FALSE(network.IsInitialized());
    Seconds(0.55);
    EXPECT_EQ(recorder.Take(), Events{"initialized"});
    Seconds(0.9);  // 1.45 s: start (0.5 s) plus latency (1 s) not yet over
    EXPECT_TRUE(recorder.events.empty());
    Seconds(0.1);
    EXPECT_EQ(recorder.Take(), Events{"loaded:interstitial"});
    EXPECT_TRUE(network.IsAdReady(AdFormat::Interstitial, kInter));
    EXPECT_FALSE(network.IsAdReady(AdFormat::Rewarded, kInter)) << "a unit serves one format";
}

TEST_F(AdNetworkTest, RefusedAndFailedLoads) {
    EXPECT_FALSE(network.LoadAd(AdFormat::Interstitial, "")) << "an empty unit is refused at once";
    EXPECT_FALSE(network.LoadAd(AdFormat::Banner, kBanner)) << "banners load through CreateBanner";

    // Without a started SDK there is no latency to wait out, so two frames are enough for the
    // failure.
    network.LoadAd(AdFormat::Rewarded, kRewarded);  // before the SDK was started
    Frames(2);
    EXPECT_EQ(recorder.Take(), Events{"loadFailed:rewarded"});
    EXPECT_EQ(recorder.lastError, AdErrorCode::NotInitialized);

    // Replaces the fixture's valid key before the SDK starts. The start goes through, and the bad
    // key surfaces as an error on the load.
    network.SetSdkKey("not-a-key");
    Start();
    network.LoadAd(AdFormat::Rewarded, kRewarded);
    Seconds(1.1);
    EXPECT_EQ(recorder.Take(), Events{"loadFailed:rewarded"});
    EXPECT_EQ(recorder.lastError, AdErrorCode::InvalidSdkKey);
    EXPECT_FALSE(log.Contains("not-a-key")) << "the key is a secret";
}

TEST_F(AdNetworkTest, ScriptedLoadOutcomesComeFirstThenTheSettingsDecide) {
    Start();
    platform::AdNetwork::SetNextOutcomes(AdFormat::Interstitial, {AdOutcome::FailToLoad, AdOutcome::FailToLoad});
    // The first two loads use up the two scripted failures; the third finds the queue empty and
    // gets the settings' certain fill. Each waits 1.1 s so that its answer arrives before the next
    // load is asked for.
    for (int i = 0; i < 3; ++i) {
        network.LoadAd(AdFormat::Interstitial, kInter);
        Seconds(1.1);
    }
    EXPECT_EQ(recorder.Take(), (Events{"loadFailed:interstitial", "loadFailed:interstitial", "loaded:interstitial"}));
    EXPECT_EQ(recorder.lastError, AdErrorCode::NoFill);
    EXPECT_TRUE(platform::AdNetwork::PendingOutcomes(AdFormat::Interstitial).empty());
}

TEST_F(AdNetworkTest, InterstitialClosesOnlyOnceItsCountdownEnded) {
    network.SetView(&view);
    Start();
    network.LoadAd(AdFormat::Interstitial, kInter);
    Seconds(1.1);
    recorder.Take();

    // The call only asks for the display; the events and the view's content come with the next
    // frame.
    network.ShowAd(AdFormat::Interstitial, kInter, "show_delay");
    EXPECT_TRUE(recorder.events.empty());
    Frames(1);
    EXPECT_EQ(recorder.Take(), (Events{"displayed:interstitial", "revenue:interstitial"}));
    EXPECT_DOUBLE_EQ(recorder.revenue, 0.012);
    EXPECT_TRUE(view.fullScreen);
    EXPECT_EQ(view.content.format, AdFormat::Interstitial);
    EXPECT_EQ(view.countdown.secondsLeft, 5);
    EXPECT_FALSE(network.IsAdReady(AdFormat::Interstitial, kInter)) << "a shown ad is used up";

    // 2.1 s into the 5 s countdown leaves 2.9 s, which the view is shown rounded up as 3. The
    // close tap is ignored at this point, while the tap on the ad itself counts.
    Seconds(2.1);
    view.TapClose();
    network.TapAd();
    EXPECT_EQ(recorder.Take(), Events{"clicked:interstitial"}) << "no close button yet";
    EXPECT_EQ(view.countdown.secondsLeft, 3);
    EXPECT_FALSE(view.countdown.closeEnabled);

    // Brings the total to 5.1 s, just past the countdown. The close then takes effect inside the
    // tap call, with no frame in between.
    Seconds(3.0);
    EXPECT_TRUE(view.countdown.closeEnabled);
    view.TapClose();
    EXPECT_EQ(recorder.Take(), Events{"hidden:interstitial"});
    EXPECT_FALSE(view.fullScreen);
    EXPECT_FALSE(network.IsFullScreenAdOnScreen());
}

struct RewardedCase {
    const char* name;
    AdOutcome outcome;
    // Counted from the display. For the failed display nothing gets hidden, and the value merely
    // sets how long the test watches.
    double secondsToHidden;
    Events events;
};

class RewardedOutcomeTest : public AdNetworkTest, public ::testing::WithParamInterface<RewardedCase> {};

// Checks shortly before and shortly after the expected close, so an ad that closes too soon or too
// late is caught, along with the order of its events.
TEST_P(RewardedOutcomeTest, PaysOnlyWhenWatchedToTheEnd) {
    const RewardedCase& c = GetParam();
    Start();
    network.LoadAd(AdFormat::Rewarded, kRewarded);
    Seconds(1.1);
    recorder.Take();
    // Queued after the load, so the load is decided by the settings and the show finds this
    // outcome first.
    platform::AdNetwork::SetNextOutcomes(AdFormat::Rewarded, {c.outcome});
    network.ShowAd(AdFormat::Rewarded, kRewarded, "");
    Frames(1);
    // For WatchToEnd this stops at about 15.4 s, and the 0.2 s below leads to 15.6 s, around the
    // close at 15.5 s.
    Seconds(c.secondsToHidden - 0.1);
    // rfind with position 0 tests for the prefix "hidden"; the empty() check has to come first
    // because back() needs an element.
    EXPECT_TRUE(recorder.events.empty() || recorder.events.back().rfind("hidden", 0) != 0);
    Seconds(0.2);
    EXPECT_EQ(recorder.Take(), c.events);
}

// The times follow from the fixture's settings: 15.5 s is the 15 s ad plus the 0.5 s automatic
// close, and 1.0 s is closeEarlyAfterSeconds. The lambda turns each case's name into the test's
// suffix, so names must be unique and valid in an identifier.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedOutcomeTest,
    ::testing::Values(
        RewardedCase{"WatchToEnd", AdOutcome::WatchToEnd, 15.5,
                     {"displayed:rewarded", "revenue:rewarded", "reward", "hidden:rewarded"}},
        RewardedCase{"CloseEarly", AdOutcome::CloseEarly, 1.0, {"displayed:rewarded", "revenue:rewarded", "hidden:rewarded"}},
        RewardedCase{"FailToDisplay", AdOutcome::FailToDisplay, 0.2, {"displayFailed:rewarded"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdNetworkTest, AShowInTheSameFrameIsTheSameDisplayAndAnotherAdMustWait) {
    Start();
    network.LoadAd(AdFormat::Rewarded, kRewarded);
    network.LoadAd(AdFormat::Interstitial, kInter);
    Seconds(1.1);
    recorder.Take();

    network.ShowAd(AdFormat::Rewarded, kRewarded, "");
    EXPECT_TRUE(network.IsAdReady(AdFormat::Rewarded, kRewarded)) << "ready until the display starts";
    // Repeating the show before the display starts adds neither a second display nor an error,
    // whereas the interstitial below is turned down with AlreadyShowing.
    network.ShowAd(AdFormat::Rewarded, kRewarded, "");
    network.ShowAd(AdFormat::Interstitial, kInter, "");
    Frames(1);
    EXPECT_EQ(recorder.Take(), (Events{"displayed:rewarded", "revenue:rewarded", "displayFailed:interstitial"}));
    EXPECT_EQ(recorder.lastError, AdErrorCode::AlreadyShowing);

    // The rewarded ad is still on screen here, yet the answer is NotReady and not AlreadyShowing,
    // because its unit has no loaded ad left.
    network.ShowAd(AdFormat::Rewarded, kRewarded, "");  // used up
    Frames(1);
    EXPECT_EQ(recorder.Take(), Events{"displayFailed:rewarded"});
    EXPECT_EQ(recorder.lastError, AdErrorCode::NotReady);
    network.TapClose();  // a rewarded ad may be closed at any time, without pay
    EXPECT_EQ(recorder.Take(), Events{"hidden:rewarded"});
}

TEST_F(AdNetworkTest, AdsRunOnTheRealClock) {
    // Replaces the fixture's person, who would leave the ad open; this viewer lets it run out and
    // close without a tap.
    network.SetUnscriptedViewer(platform::AdViewer::WatchToEnd);
    Start();
    // Game time stands still from here on, so a load or countdown that ran on it would never
    // finish.
    eng->SetTimeScale(0.0f);
    network.LoadAd(AdFormat::Rewarded, kRewarded);
    Seconds(1.1);
    network.ShowAd(AdFormat::Rewarded, kRewarded, "");
    // Longer than the 15.5 s that the ad and its automatic close take.
    Seconds(16.1);
    EXPECT_EQ(recorder.Take(),
              (Events{"loaded:rewarded", "displayed:rewarded", "revenue:rewarded", "reward", "hidden:rewarded"}));
}

// Hears the application's focus, as any game component does.
class FocusProbe final : public engine::Component {
public:
    void OnApplicationFocus(bool focused) override { heard.push_back(focused); }
    std::vector<bool> heard;
};

// A full-screen ad is another activity over the game: focus goes and game time stands still
// until it closes, while the ad's own countdown runs on real time; a display that fails never
// covers the game.
TEST_F(AdNetworkTest, AFullScreenAdCoversTheGameUntilItCloses) {
    // Has to exist before the ad shows, since it must hear the focus go as well as return.
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<FocusProbe>();
    network.SetView(&view);
    Start();
    network.LoadAd(AdFormat::Interstitial, kInter);
    Seconds(1.1);
    network.ShowAd(AdFormat::Interstitial, kInter, "show_delay");
    Frames(1);
    ASSERT_TRUE(network.IsFullScreenAdOnScreen());
    EXPECT_TRUE(eng->IsCovered());
    EXPECT_EQ(probe->heard, std::vector<bool>{false});
    const double gameAtShow = eng->GameTime();
    const double realAtShow = eng->RealTime();
    // Passes the 5 s countdown, so that the tap below is accepted.
    Seconds(6.0);
    EXPECT_DOUBLE_EQ(eng->GameTime(), gameAtShow) << "the level behind the ad does not play on";
    EXPECT_NEAR(eng->RealTime() - realAtShow, 6.0, 0.02);
    view.TapClose();
    EXPECT_FALSE(eng->IsCovered());
    EXPECT_EQ(probe->heard, (std::vector<bool>{false, true}));
    Seconds(1.0);
    EXPECT_NEAR(eng->GameTime() - gameAtShow, 1.0, 0.02) << "game time resumes where it stopped";

    // The load takes Fill and the show takes FailToDisplay. With the failure alone in the queue,
    // the load would meet it first.
    platform::AdNetwork::SetNextOutcomes(AdFormat::Interstitial, {AdOutcome::Fill, AdOutcome::FailToDisplay});
    network.LoadAd(AdFormat::Interstitial, kInter);
    Seconds(1.1);
    network.ShowAd(AdFormat::Interstitial, kInter, "show_delay");
    Frames(2);
    EXPECT_FALSE(eng->IsCovered());
    // The two entries are the loss and return of focus from the first ad.
    EXPECT_EQ(probe->heard.size(), 2u) << "a failed display leaves the focus alone";
}

// ShowBanner before the load is remembered as a wish. Each time a shown banner gets a creative it
// counts as an impression, which is why "revenue" follows "loaded".
TEST_F(AdNetworkTest, BannerAskedForBeforeItLoadedShowsWhenItLoadsAndRefreshesWhileShown) {
    network.SetView(&view);
    Start();
    ASSERT_TRUE(network.CreateBanner(kBanner, platform::BannerPosition::BottomCenter, {0, 0, 0, 1}));
    network.ShowBanner(kBanner);
    EXPECT_FALSE(view.banner);
    Seconds(1.1);
    EXPECT_EQ(recorder.Take(), (Events{"loaded:banner", "revenue:banner"}));
    EXPECT_TRUE(view.banner);
    EXPECT_EQ(view.position, platform::BannerPosition::BottomCenter);
    EXPECT_TRUE(network.IsBannerVisible(kBanner));

    // The refresh starts 30 s after the first load and needs another 1 s to load; the next one is
    // not due before this wait ends.
    Seconds(31.1);  // refresh after 30 s: a new load and impression
    EXPECT_EQ(recorder.Take(), (Events{"loaded:banner", "revenue:banner"}));
    network.TapBanner();
    EXPECT_EQ(recorder.Take(), (Events{"clicked:banner", "expanded:banner"}));

    network.HideBanner(kBanner);
    EXPECT_FALSE(view.banner);
    // Covers two refresh intervals of 30 s, so a timer still running would have left an event.
    Seconds(62);
    EXPECT_TRUE(recorder.events.empty()) << "a hidden banner does not refresh";
    // The creative was kept while hidden, so showing it pays again without a new "loaded".
    network.ShowBanner(kBanner);
    Frames(1);
    EXPECT_EQ(recorder.Take(), Events{"revenue:banner"}) << "the loaded creative shows again";
}

TEST_F(AdNetworkTest, BannerRetriesAFailedLoadByItself) {
    Start();
    platform::AdNetwork::SetNextOutcomes(AdFormat::Banner, {AdOutcome::FailToLoad});
    network.CreateBanner(kBanner, platform::BannerPosition::BottomCenter, {0, 0, 0, 1});
    network.ShowBanner(kBanner);
    Seconds(1.1);
    EXPECT_EQ(recorder.Take(), Events{"loadFailed:banner"});
    // The load failed at about 1 s, so the retry begins near 11 s. At 11.1 s its own load is still
    // under way and has raised nothing.
    Seconds(10.0);
    EXPECT_TRUE(recorder.events.empty());
    Seconds(1.1);  // retry after 10 s, then the 1 s load
    EXPECT_EQ(recorder.Take(), (Events{"loaded:banner", "revenue:banner"}));
}

// The network outlives the engine here. It must drop its started state, its loaded ads and the ad
// on screen, and then work again on a new engine with the recorder still subscribed.
TEST_F(AdNetworkTest, AnEndingEngineTakesTheNetworksInFlightWorkWithIt) {
    Start();
    network.LoadAd(AdFormat::Interstitial, kInter);
    Seconds(1.1);
    network.ShowAd(AdFormat::Interstitial, kInter, "");
    Frames(1);
    recorder.Take();

    // Done as a separate step so that the old engine is gone before the new one is constructed;
    // the assignment alone would build the new one first.
    eng.reset();
    eng = std::make_unique<engine::Engine>(std::make_unique<engine::SimulatedClock>(1.0 / 60.0));
    EXPECT_FALSE(network.IsInitialized());
    EXPECT_FALSE(network.IsFullScreenAdOnScreen());
    EXPECT_FALSE(network.IsAdReady(AdFormat::Interstitial, kInter));
    network.SetSdkKey(adtest::ValidSdkKey());
    // The Take inside Start also discards whatever was recorded while the old engine ended.
    Start();
    network.LoadAd(AdFormat::Interstitial, kInter);
    Seconds(1.1);
    EXPECT_EQ(recorder.Take(), Events{"loaded:interstitial"});
}

// The network's state is readable through a game object named "~AdNetwork", whose first component
// writes it as JSON. The name, the component's position and the keys are what automation relies
// on.
TEST_F(AdNetworkTest, TheHostObjectShowsTheStateToAutomation) {
    Start();
    engine::GameObject* host = eng->Find("~AdNetwork");
    ASSERT_NE(host, nullptr);
    nlohmann::json out;
    host->ComponentAt(0)->Inspect(out);
    EXPECT_EQ(out["sdkStarted"], true);
    EXPECT_TRUE(out["fullScreen"].is_null());
}

// Each outcome's text must parse back to the same value, since scripts send these names. Parsing
// ignores case and accepts a hyphen or a space for the underscore, but a partial name such as
// "watch" gives nullopt.
TEST(AdTypes, NamesReadBackAndVariantsParse) {
    for (AdOutcome o : {AdOutcome::Fill, AdOutcome::FailToLoad, AdOutcome::FailToDisplay, AdOutcome::WatchToEnd, AdOutcome::CloseEarly})
        EXPECT_EQ(platform::ParseAdOutcome(platform::ToString(o)), o);
    EXPECT_EQ(platform::ParseAdOutcome("Watch-To-End"), AdOutcome::WatchToEnd);
    EXPECT_EQ(platform::ParseAdOutcome("close early"), AdOutcome::CloseEarly);
    EXPECT_EQ(platform::ParseAdOutcome("watch"), std::nullopt);
    // "RV" is accepted as a short form of the rewarded format.
    EXPECT_EQ(platform::ParseAdFormat("RV"), AdFormat::Rewarded);
    EXPECT_EQ(platform::ParseAdFormat("Interstitial"), AdFormat::Interstitial);
    EXPECT_EQ(platform::ParseAdFormat("video"), std::nullopt);
}

}  // namespace
