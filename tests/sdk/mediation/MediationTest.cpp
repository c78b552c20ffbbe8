/*
 * Runs the mediation modules against a local ad network and bidder on simulated time, and checks
 * what the static facade sdk::LMMediation reports back. The usual path is to build the modules,
 * end consent, script the next ad outcomes, call the facade, then run frames before reading the
 * status log, the recorded analytics events and the network's state. The outcome queue, the
 * consent flags and the facade are process-wide, so settings and outcomes have to be in place
 * before the load or show that uses them. Exact list comparisons are deliberate: an extra or
 * repeated event fails a test as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "sdk/mediation/MediationTestSupport.h"

namespace {

using mediationtest::MediationTest;
using mediationtest::StatusLog;
using platform::AdFormat;
using platform::AdOutcome;
using Texts = std::vector<std::string>;

TEST_F(MediationTest, TheFamilyStartsWhenTheConsentFlowEndsAndLoadsEveryFormat) {
    // The flags are static, so they can be set before any module exists; the start after consent
    // must then carry them to the network as user consent.
    sdk::LMTrackingAutorization::isATTCompliant = sdk::LMTrackingAutorization::isGDPRCompliant = true;
    sdk::LMTrackingAutorization::isCCPACompliant = sdk::LMTrackingAutorization::isCOPPACompliant = true;
    CreateFamily();
    // Far longer than the 0.5 s start and 1 s load together, so a network that is still idle here
    // is waiting for consent and not merely slow.
    Seconds(5);
    EXPECT_FALSE(network.IsInitialized()) << "nothing starts before consent";
    EXPECT_FALSE(mediation->IsRewardedAdReady());

    EndConsent();
    EXPECT_TRUE(log.Contains("[LM Mediation] Initialization started"));
    EXPECT_TRUE(log.Contains("Initializing LumoraAds"));
    EXPECT_TRUE(network.HasUserConsent());
    EXPECT_EQ(network.UserId(), engine::Device::UniqueIdentifier());
    // 96 frames: the SDK start takes 0.5 s and the loads 1 s, which makes 90 frames and leaves a
    // margin of 6.
    Seconds(1.6);
    EXPECT_TRUE(mediation->IsInterstitialReady());
    EXPECT_TRUE(mediation->IsRewardedAdReady());
    EXPECT_TRUE(mediation->IsBannerLoaded());
    EXPECT_FALSE(network.IsBannerVisible("test-banner")) << "shown only when asked";
    // The interstitial loads as well but leaves no event. The rewarded text ends in a space
    // because its placement is empty.
    EXPECT_EQ(adEvents, (Texts{"Loaded-RewardedVideo LocalNetwork ", "Loaded-Banner LocalNetwork default"}));
    // The same 86 letters that MediationIds puts into sdkKey, so a log line that printed the key
    // whole would be found.
    EXPECT_FALSE(log.Contains(std::string(86, 'K'))) << "the SDK key is a secret";
    EXPECT_FALSE(log.Contains("test-rewarded")) << "ad unit ids are secrets";

    EndConsent();  // the SDK starts once per process
    EXPECT_FALSE(log.Contains("already started"));
}

struct FinalCase {
    const char* name;
    AdOutcome outcome;
    const char* finalStatus;
};

// Joins the mediation fixture with a parameter, so each outcome runs in a fresh engine with
// cleared process state.
class RewardedFinalTest : public MediationTest, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(RewardedFinalTest, SucceededAtOnceThenExactlyOneFinalStatus) {
    StartLoaded();
    platform::AdNetwork::SetNextOutcomes(AdFormat::Rewarded, {GetParam().outcome});
    StatusLog statuses;
    // "succeeded" arrives inside this call and only means that an ad was ready; "success" or
    // "fail" follows when the ad resolves. Both carry the caller's own arguments, here an empty
    // string and 7.
    sdk::LMMediation::ShowRewarded(statuses.Callback(), "tnt_reward", "", 7);
    EXPECT_EQ(statuses.calls, Texts{"succeeded||7"});
    EXPECT_EQ(designEvents, Texts{"Rewarded:succeeded"});
    Seconds(20);
    EXPECT_EQ(statuses.calls, (Texts{"succeeded||7", std::string(GetParam().finalStatus) + "||7"}));
    // The request leaves the pending list with its final status, so a later ad cannot answer it a
    // second time.
    EXPECT_EQ(mediation->PendingRewardedCallbacks(), 0u);
    Seconds(2);  // the next ad loads; nothing more reaches this request
    EXPECT_EQ(statuses.calls.size(), 2u);
    EXPECT_TRUE(mediation->IsRewardedAdReady());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RewardedFinalTest,
                         ::testing::Values(FinalCase{"WatchedToTheEnd", AdOutcome::WatchToEnd, "success"},
                                           FinalCase{"ClosedEarly", AdOutcome::CloseEarly, "fail"},
                                           FinalCase{"FailedToDisplay", AdOutcome::FailToDisplay, "fail"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MediationTest, TwoRewardedRequestsBeforeTheFirstResolvesBothGetTheFinalOutcome) {
    StartLoaded();
    platform::AdNetwork::SetNextOutcomes(AdFormat::Rewarded, {AdOutcome::WatchToEnd});
    StatusLog first, second;
    sdk::LMMediation::ShowRewarded(first.Callback(), "UpgradeMiner", "a", 1);
    // No frame has run since the first call, so the ad still counts as ready. This request joins
    // the pending list instead of failing, and one impression later resolves both, each with its
    // own arguments.
    sdk::LMMediation::ShowRewarded(second.Callback(), "UpgradeSpeed", "b", 2);
    EXPECT_EQ(mediation->PendingRewardedCallbacks(), 2u);
    Seconds(17);
    EXPECT_EQ(first.calls, (Texts{"succeeded|a|1", "success|a|1"}));
    EXPECT_EQ(second.calls, (Texts{"succeeded|b|2", "success|b|2"}));
    EXPECT_EQ(network.ImpressionCount(), 1u) << "one ad for both";
}

TEST_F(MediationTest, ARequestWithoutAReadyAdFailsAtOnceAndEarlierRequestsKeepWaiting) {
    StartLoaded();
    platform::AdNetwork::SetNextOutcomes(AdFormat::Rewarded, {AdOutcome::WatchToEnd});
    StatusLog watching, late;
    sdk::LMMediation::ShowRewarded(watching.Callback(), "tnt_reward", "", 0);
    // This single frame is what separates this case from the one above: the ad is now displayed,
    // so the next request finds none ready.
    Frames(1);  // on screen: nothing ready any more
    sdk::LMMediation::ShowRewarded(late.Callback(), "tnt_reward", "", 0);
    EXPECT_EQ(late.calls, Texts{"fail||0"}) << "before the call returns";
    EXPECT_EQ(designEvents, (Texts{"Rewarded:succeeded", "RewardedNoAd:NoAdReady"}));
    Seconds(16);
    EXPECT_EQ(watching.calls, (Texts{"succeeded||0", "success||0"}));
    // The success of the ad being watched goes only to the request that was waiting for it, not to
    // the one already refused.
    EXPECT_EQ(late.calls.size(), 1u);
}

TEST_F(MediationTest, InterstitialReportsSuccessOnceWhenDisplayedAndLoadsTheNextWhenHidden) {
    StartLoaded();
    platform::AdNetwork::SetNextOutcomes(AdFormat::Interstitial, {AdOutcome::WatchToEnd});
    StatusLog statuses;
    sdk::LMMediation::ShowInterstial(statuses.Callback(), "show_delay", "", 0);
    // Unlike a rewarded request, an interstitial gives no immediate "succeeded"; its one status
    // comes a frame later with the display.
    EXPECT_TRUE(statuses.calls.empty()) << "the outcome comes with the display";
    Frames(1);
    EXPECT_EQ(statuses.calls, Texts{"success||0"});
    // StartLoaded cleared the load events, so the list holds just what this show caused.
    EXPECT_EQ(adEvents, Texts{"Show-Interstitial LocalNetwork show_delay"});
    EXPECT_GE(sdk::LMMediationSdk::TimeSinceLastAd(), 0.0f);
    Seconds(6.6);  // hidden at 5.5 s, reloaded 1 s later
    EXPECT_EQ(statuses.calls.size(), 1u);
    EXPECT_EQ(designEvents, Texts{"Interstitial:Dismissed"});
    EXPECT_TRUE(mediation->IsInterstitialReady());
}

TEST_F(MediationTest, LoadFailuresRetryAfterTwoFourAndEightSecondsAndASuccessResetsTheCount) {
    platform::AdNetworkSettings instant = mediationtest::NetworkSettings();
    // With no load time, a request is answered almost at once, so the gap between two answers is
    // the retry wait itself.
    instant.interstitial.loadSecondsMin = instant.interstitial.loadSecondsMax = 0.0f;
    network.SetSettings(instant);
    // Three failures give waits of 2, 4 and 8 s, the fill ends the series, and the last failure is
    // kept for the load that follows the show further down.
    platform::AdNetwork::SetNextOutcomes(
        AdFormat::Interstitial,
        {AdOutcome::FailToLoad, AdOutcome::FailToLoad, AdOutcome::FailToLoad, AdOutcome::Fill, AdOutcome::FailToLoad});
    // Times of loads and failures alike, in order. The listeners are added before the family
    // exists so that the first answer is not missed.
    std::vector<double> answers;
    network.OnAdLoaded.Add([&](AdFormat f, const std::string&, const platform::AdInfo&) {
        if (f == AdFormat::Interstitial) answers.push_back(eng->RealTime());
    });
    network.OnAdLoadFailed.Add([&](AdFormat f, const std::string&, const platform::AdError&) {
        if (f == AdFormat::Interstitial) answers.push_back(eng->RealTime());
    });
    CreateFamily();
    StatusLog waiting;
    EndConsent();
    // Just past the 0.5 s start, so the first load has already failed and its 2 s wait is running.
    Seconds(0.6);
    sdk::LMMediation::ShowInterstial(waiting.Callback(), "show_delay", "", 0);  // nothing ready yet
    // The answers fall at about 0.5, 2.5, 6.5 and 14.5 s, and this runs the clock to 16.6 s,
    // enough for the fourth.
    Seconds(16);
    ASSERT_EQ(answers.size(), 4u);
    const double frame = 1.0 / 60.0;
    // Waits end on frame boundaries, so two frames of slack are allowed.
    EXPECT_NEAR(answers[1] - answers[0], 2.0, 2 * frame);
    EXPECT_NEAR(answers[2] - answers[1], 4.0, 2 * frame);
    EXPECT_NEAR(answers[3] - answers[2], 8.0, 2 * frame);
    EXPECT_EQ(mediation->InterstitialRetryAttempt(), 0);
    // rfind from position 0 is a starts-with test, which leaves the placement at the end of the
    // text out of the comparison.
    EXPECT_EQ(std::count_if(adEvents.begin(), adEvents.end(),
                            [](const std::string& e) { return e.rfind("FailedShow-Interstitial Max", 0) == 0; }),
              3);
    EXPECT_EQ(waiting.calls, Texts{"fail||0"}) << "nothing was ready: answered at once";

    // After the success, the next failure waits 2 s again.
    StatusLog shown;
    sdk::LMMediation::ShowInterstial(shown.Callback(), "show_delay", "", 0);
    Frames(1);
    // This tap comes before the 5 s countdown is over and must not close the ad; the second tap,
    // after 5.1 s, does.
    network.TapClose();  // an interstitial closes once its countdown ended
    Seconds(5.1);
    network.TapClose();
    // Counted after the closing tap, so the two new answers are the scripted failure and its
    // retry. Without the reset the fourth failure in a row would wait 16 s, and the second answer
    // would not come within these 3 s.
    const std::size_t before = answers.size();
    Seconds(3);
    ASSERT_EQ(answers.size(), before + 2);
    EXPECT_NEAR(answers[before + 1] - answers[before], 2.0, 2 * frame);
}

// Needs no engine, since the delay depends on the attempt alone: 2 to the power of the attempt,
// held between 1 s and 64 s. The negative and the largest int show that values outside 0 to 6 are
// limited before they can overflow.
TEST(MediationRetry, TheWaitDoublesUpToItsCap) {
    struct Case {
        int attempt;
        double seconds;
    };
    for (const Case c : {Case{-1, 1}, Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 8}, Case{6, 64}, Case{7, 64},
                         Case{std::numeric_limits<int>::max(), 64}})
        EXPECT_EQ(sdk::LMMediationSdk::RetryDelaySeconds(c.attempt), c.seconds) << c.attempt;
}

TEST_F(MediationTest, ABannerAskedForBeforeItLoadedShowsWhenItLoads) {
    CreateFamily();
    EndConsent();
    sdk::LMMediation::ShowBanner();
    // Hiding only withdraws a banner that is showing. Before the load it leaves the request alone,
    // whereas the same call at the end of this test clears it.
    sdk::LMMediation::HideBanner();  // before it loaded: the show request stands
    EXPECT_TRUE(mediation->ShowBannerAsked());
    Seconds(1.6);
    EXPECT_TRUE(mediation->IsBannerShowing());
    EXPECT_TRUE(network.IsBannerVisible("test-banner"));
    // Exactly one show event, although the request and the load are separate moments that could
    // each report it.
    EXPECT_EQ(std::count(adEvents.begin(), adEvents.end(), "Show-Banner Max default"), 1);

    sdk::LMMediation::HideBanner();
    Frames(1);
    EXPECT_FALSE(network.IsBannerVisible("test-banner"));
    EXPECT_FALSE(mediation->ShowBannerAsked());
}

TEST_F(MediationTest, RevenueOfEveryImpressionReachesTheFacade) {
    StartLoaded();
    std::vector<sdk::LMadInfo> paid;
    sdk::LMMediation::OnRewardedAdRevenuePaidEvent.Add(
        [&](const std::string& unit, const sdk::LMadInfo& info) {
            EXPECT_EQ(unit, "test-rewarded");
            paid.push_back(info);
        });
    sdk::LMMediation::ShowRewarded(StatusLog().Callback(), "x", "", 0);
    Frames(1);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].AdFormat, "REWARDED");
    // The last value of the rewarded entry in NetworkSettings.
    EXPECT_DOUBLE_EQ(paid[0].Revenue, 0.03);
    EXPECT_TRUE(log.Contains("[LM Mediation] Rewarded Impression validated"));

    // The values are in field order, where the placement "pl" comes before the creative "cr"; the
    // text prints the creative first, so distinct values catch a swap.
    sdk::LMadInfo info{"u", "INTER", "net", "np", "pl", "cr", 0.012, "exact"};
    EXPECT_EQ(info.ToString(),
              "[AdInfo adUnitIdentifier: u, adFormat: INTER, networkName: net, networkPlacement: np, creativeIdentifier: cr, "
              "placement: pl, revenue: 0.012, revenuePrecision: exact]");
}

TEST_F(MediationTest, TheSdksConsentAnswerIsKeptOnTheConsentFacade) {
    platform::AdNetworkSettings applies = mediationtest::NetworkSettings();
    applies.consentDialogState = platform::ConsentDialogState::Applies;
    network.SetSettings(applies);
    CreateFamily();
    EndConsent();
    EXPECT_FALSE(sdk::LMTrackingAutorization::isGDPRApplied);
    // The answer comes with the end of the SDK's 0.5 s start, so the facade still holds false
    // right after consent.
    Seconds(0.6);
    EXPECT_TRUE(sdk::LMTrackingAutorization::isGDPRApplied);
}

// ---- Bidding ------------------------------------------------------------------------------------

TEST_F(MediationTest, WithTheBidderOwningTheStartAndNoSlotsTheFormatsStartAsWithoutIt) {
    // The fixture installs bidder settings without any ids, so the bidder module has nothing to
    // ask for and must still let the formats start.
    StartLoaded(/*withBidder=*/true);
    EXPECT_TRUE(mediation->IsBannerLoaded());
    EXPECT_EQ(bidder.RequestCount(), 0u);
    EXPECT_FALSE(bidder.IsInitialized()) << "no app id: the bidding SDK is not started";
}

TEST_F(MediationTest, BidsGoToTheAdUnitsAsLocalExtraParametersBeforeTheyLoad) {
    auto slots = std::make_unique<sdk::LMBidderSettings>();
    slots->androidAppId = "app";
    slots->androidBannerSlotId = "banner-slot";
    slots->androidInterstitialSlotId = "inter-slot";
    slots->androidRewardedVideoSlotId = "rewarded-slot";
    slots->enableTesting = true;
    // Replaces the fixture's empty settings, and does so before CreateFamily so that the modules
    // find the slots.
    sdk::LMSettingsAsset<sdk::LMBidderSettings>::Set(std::move(slots));
    CreateFamily(/*withBidder=*/true);
    EndConsent();
    EXPECT_TRUE(bidder.IsInitialized());
    EXPECT_TRUE(bidder.IsTestMode());
    EXPECT_EQ(bidder.MediationNetwork(), "Local Mediation");
    // One request per format, made as soon as consent ends and without a frame in between.
    EXPECT_EQ(bidder.RequestCount(), 3u);
    EXPECT_FALSE(mediation->IsBannerLoaded());
    Seconds(0.6);  // bids answer after 0.5 s, then the formats load (1 s)
    // The bid names the size asked for and the price, 0.02 in the fixture's bidder settings.
    EXPECT_EQ(network.LocalExtraParameter("test-rewarded", sdk::LMBidderWithMediation::kBidResponseKey),
              "local-bid:320x480:0.0200");
    EXPECT_EQ(network.LocalExtraParameter("test-banner", sdk::LMBidderWithMediation::kBidResponseKey),
              "local-bid:320x50:0.0200");
    EXPECT_FALSE(network.LocalExtraParameter("test-inter", sdk::LMBidderWithMediation::kBidResponseKey).empty());
    EXPECT_TRUE(log.Contains("Ad Rewarded Request - succeded"));
    Seconds(1.1);
    EXPECT_TRUE(mediation->IsInterstitialReady());
    EXPECT_TRUE(mediation->IsRewardedAdReady());
    EXPECT_TRUE(mediation->IsBannerLoaded());

    // With the first value at 0 instead of 1 the bidder answers "No bid", so the banner's next
    // request takes the error path.
    bidder.SetSettings(platform::BidderSettings{0.0f, 0.5f, 0.5f, 0.02});
    sdk::LMMediation::Initialize();  // a later start: no second interstitial or rewarded bid
    Seconds(0.6);
    // Three from the first start and one from the second.
    EXPECT_EQ(bidder.RequestCount(), 4u) << "only the banner asks again";
    EXPECT_EQ(network.LocalExtraParameter("test-banner", sdk::LMBidderWithMediation::kBidErrorKey), "No bid");
}

}  // namespace
