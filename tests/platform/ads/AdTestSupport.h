// A local ad network with fixed, certain settings on the test engine, and a record of its events.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdView.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/ads/ScreenAdView.h"
#include "support/EngineFixture.h"

namespace adtest {

// 86 characters of the URL-safe alphabet, like an account key.
inline std::string ValidSdkKey() { return std::string(80, 'k') + "-_0aZ9"; }

// The numbers make an ad's whole timeline predictable: the SDK starts after 0.5 s and a load
// answers 1 s after that. Tests add these up, so changing a value here shifts their waits. A
// full-screen ad watched to its end, for example, closes 15 + 0.5 s after a rewarded display.
inline platform::AdNetworkSettings CertainSettings() {
    platform::AdNetworkSettings s;
    s.sdkStartSeconds = 0.5f;
    // The 5 s countdown and the 0.012 revenue are asserted literally by the interstitial test.
    s.interstitial = {1.0f, 1.0f, 1.0f, 0.0f, 5.0f, 0.012};
    s.rewarded = {1.0f, 1.0f, 1.0f, 0.0f, 15.0f, 0.03};
    s.banner = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.001};
    s.bannerRefreshSeconds = 30.0f;
    s.bannerRetrySeconds = 10.0f;
    // A person closes nothing by themselves, so an unscripted full-screen ad stays up until the
    // test taps it.
    s.unscriptedViewer = platform::AdViewer::Person;
    s.closeEarlyAfterSeconds = 1.0f;
    s.autoCloseSeconds = 0.5f;
    return s;
}

// Every event of a network as "event:format" texts, in order.
class EventRecorder {
public:
    // The handlers capture this and are not removed again, so a recorder must stay at one address
    // and must outlive whatever the network still raises.
    explicit EventRecorder(platform::AdNetwork& n) {
        using platform::AdFormat;
        using platform::AdInfo;
        n.OnSdkInitialized.Add([this](const platform::SdkConfiguration&) { events.push_back("initialized"); });
        n.OnAdLoaded.Add([this](AdFormat f, const std::string&, const AdInfo&) { Push("loaded", f); });
        n.OnAdLoadFailed.Add([this](AdFormat f, const std::string&, const platform::AdError& e) {
            Push("loadFailed", f);
            lastError = e.code;
        });
        n.OnAdDisplayed.Add([this](AdFormat f, const std::string&, const AdInfo&) { Push("displayed", f); });
        n.OnAdDisplayFailed.Add([this](AdFormat f, const std::string&, const platform::AdError& e, const AdInfo&) {
            Push("displayFailed", f);
            lastError = e.code;
        });
        n.OnAdHidden.Add([this](AdFormat f, const std::string&, const AdInfo&) { Push("hidden", f); });
        n.OnAdClicked.Add([this](AdFormat f, const std::string&, const AdInfo&) { Push("clicked", f); });
        n.OnAdExpanded.Add([this](AdFormat f, const std::string&, const AdInfo&) { Push("expanded", f); });
        n.OnRewardReceived.Add([this](const std::string&, const platform::AdReward&, const AdInfo&) {
            events.push_back("reward");
        });
        n.OnAdRevenuePaid.Add([this](AdFormat f, const std::string&, const AdInfo& info) {
            Push("revenue", f);
            revenue += info.revenue;
        });
    }
    // Gives texts such as "loaded:interstitial". The SDK start and the reward carry no format and
    // are pushed bare, as "initialized" and "reward".
    void Push(const char* what, platform::AdFormat f) { events.push_back(std::string(what) + ":" + std::string(platform::ToString(f))); }
    // Hands over the events and leaves the list empty, so each check covers just what happened
    // since the previous Take. lastError and revenue are not reset.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    // Holds the code of the latest load or display failure. It begins as NoFill, so read it
    // together with the event list.
    platform::AdErrorCode lastError = platform::AdErrorCode::NoFill;
    double revenue = 0.0;
};

// A view that keeps what the network put on screen.
class RecordingView final : public platform::AdView {
public:
    void ShowFullScreen(const platform::FullScreenAdContent& c) override {
        fullScreen = true;
        content = c;
    }
    void UpdateFullScreen(const platform::AdCountdown& c) override { countdown = c; }
    // Clears just the flag; content and countdown keep their last values for later checks.
    void HideFullScreen() override { fullScreen = false; }
    void ShowBanner(platform::BannerPosition p, const glm::vec4&, float, const std::string&) override {
        banner = true;
        position = p;
    }
    void HideBanner() override { banner = false; }
    // Sends the tap even while countdown.closeEnabled is false, which lets a test show that the
    // network itself turns down an early close.
    void TapClose() { listener_->OnAdCloseTapped(); }

    bool fullScreen = false, banner = false;
    platform::FullScreenAdContent content;
    platform::AdCountdown countdown;
    platform::BannerPosition position = platform::BannerPosition::TopCenter;
};

class AdNetworkTest : public testsupport::EngineTest {
protected:
    // The scripted outcomes are static and would leak from one test into the next, so they are
    // cleared both here and in the destructor.
    AdNetworkTest() {
        engine::Random::Seed(7);
        platform::AdNetwork::ClearNextOutcomes();
        network.SetView(nullptr);
        network.SetSdkKey(ValidSdkKey());
    }
    ~AdNetworkTest() override {
        platform::AdNetwork::ClearNextOutcomes();
        // Ends the engine while the network, recorder and views still exist; the members are
        // destroyed after this body, and the base class's engine would otherwise go last.
        eng.reset();
    }
    // Runs frames for `seconds` of the simulated clock (60 frames a second).
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0))); }
    void Start() {
        network.InitializeSdk();
        // 0.6 s is 36 frames, past the 0.5 s SDK start. The Take below then drops "initialized",
        // so tests begin with an empty record.
        Seconds(0.6);
        recorder.Take();
    }

    // Views before the network: it may touch its view until it is gone.
    RecordingView view;
    platform::ScreenAdView screenView;
    platform::LocalAdNetwork network{CertainSettings()};
    EventRecorder recorder{network};
};

}  // namespace adtest
