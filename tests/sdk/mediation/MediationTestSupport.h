// The mediation family on a local ad network and bidder with certain settings, the consent end
// raised by hand, and records of status callbacks and analytics events.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "platform/ads/LocalAdBidder.h"
#include "platform/ads/LocalAdNetwork.h"
#include "sdk/SdkTestSupport.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/mediation/LMBidderWithMediation.h"
#include "sdk/mediation/LMMediation.h"
#include "sdk/mediation/LMMediationManager.h"
#include "sdk/mediation/LMMediationSdk.h"
#include "sdk/mediation/LMMediationSettings.h"
#include "sdk/mediation/MediationModules.h"

namespace mediationtest {

// Fixed times make every wait in the tests countable in frames: 0.5 s for the SDK start, then 1 s
// for a load. The last number of each format is the revenue of one impression.
inline platform::AdNetworkSettings NetworkSettings() {
    platform::AdNetworkSettings s;
    s.sdkStartSeconds = 0.5f;
    s.interstitial = {1.0f, 1.0f, 1.0f, 0.0f, 5.0f, 0.012};
    s.rewarded = {1.0f, 1.0f, 1.0f, 0.0f, 15.0f, 0.03};
    s.banner = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.001};
    // An ad without a scripted outcome is left to a person, so a test closes it itself with
    // TapClose.
    s.unscriptedViewer = platform::AdViewer::Person;
    return s;
}

// Only the Android ids are filled in; tests use the same strings to ask the network about a unit.
inline std::unique_ptr<sdk::LMMediationSettings> MediationIds() {
    auto ids = std::make_unique<sdk::LMMediationSettings>();
    ids->sdkKey = std::string(86, 'K');
    ids->androidInterstitialAdUnitId = "test-inter";
    ids->androidRewardedAdUnitId = "test-rewarded";
    ids->androidBannerAdUnitId = "test-banner";
    return ids;
}

// "status|argString|argInt" for every call.
struct StatusLog {
    // The callback points back at this log, so the log has to stay alive and in place until the
    // last status has arrived.
    sdk::StatusCallback Callback() {
        return [this](const std::string& status, const std::string& argString, std::int32_t argInt) {
            calls.push_back(status + "|" + argString + "|" + std::to_string(argInt));
        };
    }
    std::vector<std::string> calls;
};

// Owns the network and bidder that the modules reach through process-wide pointers. The
// constructor clears what an earlier test left behind and the destructor clears it again, so tests
// do not depend on their order.
class MediationTest : public sdktest::SdkTest {
protected:
    MediationTest() {
        sdk::ResetMediationProcessState();
        platform::AdNetwork::ClearNextOutcomes();
        // A fixed seed, so random draws repeat from run to run.
        engine::Random::Seed(3);
        network.SetView(nullptr);
        platform::AdNetwork::SetCurrent(&network);
        platform::AdBidder::SetCurrent(&bidder);
        sdk::LMSettingsAsset<sdk::LMMediationSettings>::Set(MediationIds());
        // Settings with no ids, which keep the bidder idle until a test installs its own.
        sdk::LMSettingsAsset<sdk::LMBidderSettings>::Set(std::make_unique<sdk::LMBidderSettings>());
        // Records "action-type network placement", for example "Show-Interstitial LocalNetwork
        // show_delay". The parameter has a trailing underscore to keep it apart from the member
        // network.
        sdk::LMAnalytics::AdEvent.Add([this](sdk::AdAction a, sdk::AdType t, const std::string& network_, const std::string& placement) {
            adEvents.push_back(std::string(sdk::ToString(a)) + "-" + sdk::ToString(t) + " " + network_ + " " + placement);
        });
        sdk::LMAnalytics::DesignEventSimple.Add([this](const std::string& id, float) { designEvents.push_back(id); });
    }
    ~MediationTest() override {
        // The base class owns eng and is destroyed after this class's members, so without this
        // line the engine would outlive network and bidder.
        eng.reset();  // the modules go before the network they listen to
        sdk::ResetMediationProcessState();
        sdk::LMAnalytics::ResetProcessState();
        platform::AdNetwork::ClearNextOutcomes();
        platform::AdNetwork::SetCurrent(nullptr);
        platform::AdBidder::SetCurrent(nullptr);
        sdk::LMSettingsAsset<sdk::LMMediationSettings>::Set(nullptr);
        sdk::LMSettingsAsset<sdk::LMBidderSettings>::Set(nullptr);
    }

    template <class T>
    T* AddModule(const char* name) {
        return engine::GameObject::Create(name)->AddComponent<T>();
    }
    // The manager and the mediation module, optionally the bidding module made last.
    void CreateFamily(bool withBidder = false) {
        AddModule<sdk::LMMediationManager>("LMMediationManager");
        mediation = AddModule<sdk::LMMediationSdk>("LMMediationSdk");
        if (withBidder) AddModule<sdk::LMBidderWithMediation>("LMBidderWithMediation");
        Frames(1);
    }
    void EndConsent() { sdk::LMTrackingAutorization::Initialized(); }
    // Rounds to the nearest frame, so a product that falls just under a whole number does not lose
    // one; 1.6 s gives 96 frames.
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0))); }
    // Family created, consent ended, every format loaded.
    void StartLoaded(bool withBidder = false) {
        CreateFamily(withBidder);
        EndConsent();
        Seconds(1.6);
        // A failed ASSERT leaves only this helper, and the test that called it carries on. The
        // banner is not checked here, so tests that need it check it themselves.
        ASSERT_TRUE(mediation->IsInterstitialReady());
        ASSERT_TRUE(mediation->IsRewardedAdReady());
        // Drops the load events, so that tests can compare whole lists from their first request
        // on.
        adEvents.clear();
        designEvents.clear();
    }

    platform::LocalAdNetwork network{NetworkSettings()};
    platform::LocalAdBidder bidder{platform::BidderSettings{1.0f, 0.5f, 0.5f, 0.02}};
    // Null until CreateFamily has run; the module itself goes away with the engine.
    sdk::LMMediationSdk* mediation = nullptr;
    std::vector<std::string> adEvents, designEvents;
};

}  // namespace mediationtest
