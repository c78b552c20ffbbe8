// platform/ads/LocalAdNetwork.h — the desktop stand-in for the ad-mediation SDK.
//
// It behaves like a real SDK to its callers (see AdNetwork.h for the contract): the SDK starts
// after a delay; loads take a random latency and fill at the settings' rate (or as scripted);
// a shown ad opens a full-screen screen with a countdown and a close button and covers the game
// (it loses focus and its game time stands still until the ad closes); a rewarded ad pays
// when its countdown ends and may be closed early without pay; an interstitial's close button
// takes taps once its countdown ended; the banner strip sits at the bottom, refreshes while
// shown and retries failed loads by itself; every impression raises OnAdRevenuePaid.
//
// Time: everything runs on the real clock (the game's time scale does not slow ads down),
// driven by a persistent object "~AdNetwork" (RealTimeScheduler) made on first need; the
// automation `find` reads the network's state there. Answers never come inside the call that
// caused them: at the earliest in the next frame. When the engine that drives it ends, the
// network forgets its in-flight work and the SDK start, as a real SDK does when its process dies.
//
// Viewer: who closes a full-screen ad. A scripted show outcome decides for that ad; otherwise
// `unscriptedViewer` of the settings: Person waits for taps (TapClose, or the view's close
// button), WatchToEnd and CloseEarly act by themselves.
//
// Randomness (fill, latency, display failures) comes from the engine's seeded generator.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/ads/AdView.h"
#include "platform/ads/RealTimeScheduler.h"

namespace platform {

class LocalAdNetwork final : public AdNetwork, private AdViewListener {
public:
    explicit LocalAdNetwork(AdNetworkSettings settings = AdNetworkSettings::Load());
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // ---- AdNetwork ----------------------------------------------------------------------------
    std::string ProductName() const override { return settings_.productName; }
    void SetHasUserConsent(bool consent) override { hasUserConsent_ = consent; }
    void SetIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
    void SetDoNotSell(bool doNotSell) override { doNotSell_ = doNotSell; }
    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void SetUserId(const std::string& userId) override { userId_ = userId; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return sdk_ == SdkState::Started; }

    bool LoadAd(AdFormat format, const std::string& adUnitId) override;
    bool IsAdReady(AdFormat format, const std::string& adUnitId) const override;
    void ShowAd(AdFormat format, const std::string& adUnitId, const std::string& placement) override;

    bool CreateBanner(const std::string& adUnitId, BannerPosition position, const glm::vec4& background) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;

    void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;

    // ---- The stand-in's own controls ----------------------------------------------------------
    const AdNetworkSettings& Settings() const { return settings_; }
    void SetSettings(AdNetworkSettings settings) { settings_ = std::move(settings); }
    void SetUnscriptedViewer(AdViewer viewer) { settings_.unscriptedViewer = viewer; }
    // nullptr: nothing on screen (headless logic). The caller keeps ownership. Without a call,
    // the screen-UI view (ScreenAdView) is made on first use.
    void SetView(AdView* view);

    // The viewer's taps, as the view reports them (tests and automation may call them too).
    void TapClose() { OnAdCloseTapped(); }
    void TapAd() { OnAdBodyTapped(); }
    void TapBanner() { OnBannerTapped(); }

    // ---- Inspection ---------------------------------------------------------------------------
    bool IsFullScreenAdOnScreen() const;
    std::optional<AdFormat> FullScreenFormat() const;  // the ad on screen (or about to be)
    double FullScreenSecondsLeft() const;               // 0 when none
    bool IsBannerVisible(const std::string& adUnitId) const;  // shown and loaded
    bool IsBannerLoaded(const std::string& adUnitId) const;
    bool IsAnyBannerOnScreen() const { return !visibleBanner_.empty(); }
    std::string LocalExtraParameter(const std::string& adUnitId, const std::string& key) const;
    bool HasUserConsent() const { return hasUserConsent_; }
    bool IsAgeRestrictedUser() const { return ageRestricted_; }
    bool DoNotSell() const { return doNotSell_; }
    const std::string& UserId() const { return userId_; }
    bool HasValidSdkKey() const;
    std::uint64_t ImpressionCount() const { return impressions_; }

private:
    enum class SdkState { NotStarted, Starting, Started };
    static void SetGameCovered(bool covered);

    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        bool loading = false;
        std::optional<AdInfo> loaded;  // the creative that is ready to show
        std::uint64_t generation = 0;  // bumps when a load starts; stale answers are dropped
    };
    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        glm::vec4 background{0.f, 0.f, 0.f, 1.f};
        bool wantVisible = false;
        bool loading = false;
        std::optional<AdInfo> creative;
        std::uint64_t generation = 0;         // loads
        std::uint64_t refreshGeneration = 0;  // refresh timers; bumps when hidden
    };
    struct Showing {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        AdInfo info;
        bool onScreen = false;  // false: the display starts next frame
        double countdownEnd = 0.0;
        bool countdownDone = false;
        std::optional<double> autoCloseAt;
    };
    void OnAdCloseTapped() override;
    void OnAdBodyTapped() override;
    void OnBannerTapped() override;

    void Schedule(double delaySeconds, std::function<void()> run) { scheduler_.Schedule(delaySeconds, std::move(run)); }
    double Now() const { return scheduler_.Now(); }
    void ForgetInFlightWork();
    void InspectState(nlohmann::json& out) const;
    AdView* View();
    AdInfo MakeCreative(AdFormat format, const std::string& adUnitId);
    double LoadLatency(AdFormat format) const;
    double StartWait() const;  // until the SDK has started, 0 once it has

    void FinishLoad(const std::string& adUnitId, std::uint64_t generation);
    void StartDisplay();
    void CloseFullScreen();
    void UpdateFullScreen();

    void LoadBanner(const std::string& adUnitId);
    void FinishBannerLoad(const std::string& adUnitId, std::uint64_t generation);
    void BannerImpression(const std::string& adUnitId);
    void ScheduleBannerRefresh(const std::string& adUnitId);

    AdNetworkSettings settings_;
    bool hasUserConsent_ = false, ageRestricted_ = false, doNotSell_ = false;
    std::string sdkKey_, userId_;
    SdkState sdk_ = SdkState::NotStarted;
    double sdkStartedAt_ = 0.0;

    std::map<std::string, Unit> units_;
    std::map<std::string, Banner> banners_;
    std::map<std::string, std::map<std::string, std::string>> extras_;  // by ad unit
    std::optional<Showing> showing_;
    std::uint64_t creatives_ = 0, impressions_ = 0;

    bool viewChosen_ = false;
    AdView* view_ = nullptr;
    std::unique_ptr<AdView> ownedView_;
    std::string visibleBanner_;  // the unit whose strip the view shows, "" when none
    RealTimeScheduler scheduler_;  // last: its host goes before the state it drives
};

}  // namespace platform
