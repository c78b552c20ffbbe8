/*
 * Plays the part of an ad SDK on the local machine: it starts up, loads creatives, runs one
 * full-screen ad at a time and keeps a banner strip. Calls record their state in units_, showing_
 * or banners_ and schedule the rest, and results come back as raised events. Scheduled work looks
 * its entry up again when it runs, since the entry may have gone or moved on, and generation
 * numbers tell old work from new. The SDK key must be set and InitializeSdk called before loads
 * can succeed. Scripted outcomes take precedence over the random rates and the configured viewer.
 */
#include "platform/ads/LocalAdNetwork.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "platform/ads/ScreenAdView.h"

namespace platform {

namespace {

// The ends are settled without a draw, so a rate of 0 or 1 gives a certain result.
bool Chance(float rate) {
    if (rate >= 1.0f) return true;
    if (rate <= 0.0f) return false;
    return engine::Random::Value() < rate;
}

const char* FormatCode(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::Interstitial: break;
    }
    return "INTER";
}

// The key a real account would hold: 86 characters of the URL-safe Base64 alphabet.
bool LooksLikeSdkKey(const std::string& key) {
    if (key.size() != 86) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

}  // namespace

// The three hooks advance the ad on screen, reset the network and report its state.
LocalAdNetwork::LocalAdNetwork(AdNetworkSettings settings)
    : settings_(std::move(settings)),
      scheduler_("~AdNetwork", RealTimeScheduler::Hooks{[this] { UpdateFullScreen(); }, [this] { ForgetInFlightWork(); },
                                                        [this](nlohmann::json& out) { InspectState(out); }}) {}

LocalAdNetwork::~LocalAdNetwork() = default;

// ---- Time ------------------------------------------------------------------------------------

// A full-screen ad is another activity over the game, as on a phone: the game loses focus and
// its game time stands still until the ad closes.
void LocalAdNetwork::SetGameCovered(bool covered) {
    // The check lets the network run where no engine exists.
    if (engine::Engine::Exists()) engine::Engine::Current().SetCovered(covered);
}

// Puts the network back to its state before start-up, so InitializeSdk may be called again.
// Settings, the view and the impression and creative counters are kept.
void LocalAdNetwork::ForgetInFlightWork() {
    // The screen is restored first, because these tests read showing_ and visibleBanner_, which
    // are cleared below.
    if (showing_ && showing_->onScreen) SetGameCovered(false);
    // Uses view_ rather than View(), which could build a screen view just to hide things on it.
    if (AdView* view = view_) {
        if (showing_ && showing_->onScreen) view->HideFullScreen();
        if (!visibleBanner_.empty()) view->HideBanner();
    }
    units_.clear();
    banners_.clear();
    extras_.clear();
    showing_.reset();
    visibleBanner_.clear();
    sdk_ = SdkState::NotStarted;
    hasUserConsent_ = ageRestricted_ = doNotSell_ = false;
    sdkKey_.clear();
    userId_.clear();
}

void LocalAdNetwork::InspectState(nlohmann::json& out) const {
    out["sdkStarted"] = IsInitialized();
    // This is already set while an accepted ad waits for StartDisplay; the on-screen flag below
    // tells the two stages apart.
    const std::optional<AdFormat> format = FullScreenFormat();
    out["fullScreen"] = format ? nlohmann::json(std::string(ToString(*format))) : nlohmann::json();
    out["fullScreenOnScreen"] = IsFullScreenAdOnScreen();
    out["secondsLeft"] = FullScreenSecondsLeft();
    out["bannerOnScreen"] = IsAnyBannerOnScreen();
    out["impressions"] = impressions_;
}

// Seconds until a start in progress completes. If the SDK will be up at 10.5 and it is now 10.2, a
// load waits 0.3 on top of its own latency.
double LocalAdNetwork::StartWait() const {
    return sdk_ == SdkState::Starting ? std::max(0.0, sdkStartedAt_ - Now()) : 0.0;
}

// Draws between the two bounds, or returns the minimum when the maximum is not above it.
double LocalAdNetwork::LoadLatency(AdFormat format) const {
    const AdFormatSettings& s = settings_.For(format);
    return s.loadSecondsMax > s.loadSecondsMin ? engine::Random::Range(s.loadSecondsMin, s.loadSecondsMax) : s.loadSecondsMin;
}

// Builds the screen view on first use. viewChosen_ is remembered separately from the pointer, so a
// null result is not tried again.
AdView* LocalAdNetwork::View() {
    if (!viewChosen_) {
        viewChosen_ = true;
        ownedView_ = MakeScreenAdView();
        view_ = ownedView_.get();
        if (view_) view_->SetListener(this);
    }
    return view_;
}

// Passing null keeps the network without a view, since viewChosen_ stops View() from making one.
// The given view is not owned and must outlive its use here.
void LocalAdNetwork::SetView(AdView* view) {
    viewChosen_ = true;
    ownedView_.reset();
    view_ = view;
    if (view_) view_->SetListener(this);
}

AdInfo LocalAdNetwork::MakeCreative(AdFormat format, const std::string& adUnitId) {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = FormatCode(format);
    info.networkName = settings_.networkName;
    info.networkPlacement = "local-" + std::string(ToString(format));
    // The counter is shared by all formats and goes up before use, so the first creative is
    // "local-creative-1".
    info.creativeIdentifier = "local-creative-" + std::to_string(++creatives_);
    info.revenue = settings_.For(format).revenueUsd;
    info.revenuePrecision = "exact";
    return info;
}

bool LocalAdNetwork::HasValidSdkKey() const { return LooksLikeSdkKey(sdkKey_); }

// ---- Start-up --------------------------------------------------------------------------------

void LocalAdNetwork::InitializeSdk() {
    // This also refuses a second call while the first start is still in progress.
    if (sdk_ != SdkState::NotStarted) {
        engine::Log::Warning("Ad network: the SDK was already started.");
        return;
    }
    if (!scheduler_.EnsureHost()) return;
    // A bad key does not stop the start: OnSdkInitialized is still raised, and later loads fail
    // with InvalidSdkKey.
    if (!HasValidSdkKey()) engine::Log::Error("Ad network: the SDK key is missing or malformed; no ad will load.");
    sdk_ = SdkState::Starting;
    sdkStartedAt_ = Now() + settings_.sdkStartSeconds;
    Schedule(settings_.sdkStartSeconds, [this] {
        // Set before the event, so a listener that loads an ad from it waits only for the load
        // latency.
        sdk_ = SdkState::Started;
        SdkConfiguration configuration{settings_.consentDialogState, settings_.countryCode};
        OnSdkInitialized.Raise(configuration);
    });
}

// ---- Interstitial and rewarded ----------------------------------------------------------------

bool LocalAdNetwork::LoadAd(AdFormat format, const std::string& adUnitId) {
    if (format == AdFormat::Banner) {
        engine::Log::Error("Ad network: banners load through CreateBanner.");
        return false;
    }
    if (adUnitId.empty() || !scheduler_.EnsureHost()) return false;
    // The first load fixes the format of an ad unit; asking later for another format is refused.
    auto [it, inserted] = units_.try_emplace(adUnitId);
    Unit& unit = it->second;
    if (inserted) {
        unit.format = format;
    } else if (unit.format != format) {
        // Ad unit ids are account settings: never in the log.
        engine::Log::Errorf("Ad network: a {} ad unit was asked for a {} ad.", ToString(unit.format), ToString(format));
        return false;
    }
    if (unit.loading) return true;  // the load in flight answers
    if (unit.loaded) {
        // Already loaded: the SDK reports the same creative again.
        Schedule(0.0, [this, format, adUnitId] {
            auto found = units_.find(adUnitId);
            // The creative may have been used up by a show since this was scheduled, in which case
            // there is nothing to report.
            if (found == units_.end() || !found->second.loaded) return;
            const AdInfo info = *found->second.loaded;
            OnAdLoaded.Raise(format, adUnitId, info);
        });
        return true;
    }
    unit.loading = true;
    const std::uint64_t generation = ++unit.generation;
    // Before InitializeSdk there is no start to wait for, so the load is answered with no delay
    // and fails in FinishLoad if the SDK has still not started.
    const double delay = sdk_ == SdkState::NotStarted ? 0.0 : StartWait() + LoadLatency(format);
    Schedule(delay, [this, adUnitId, generation] { FinishLoad(adUnitId, generation); });
    return true;
}

void LocalAdNetwork::FinishLoad(const std::string& adUnitId, std::uint64_t generation) {
    auto it = units_.find(adUnitId);
    // Drops an answer whose unit was forgotten or which belongs to an earlier load.
    if (it == units_.end() || it->second.generation != generation) return;
    Unit& unit = it->second;
    const AdFormat format = unit.format;
    // Cleared before any event, so a listener may call LoadAd again from the failure event and
    // start a new load.
    unit.loading = false;
    if (sdk_ != SdkState::Started) {
        OnAdLoadFailed.Raise(format, adUnitId, AdError{AdErrorCode::NotInitialized, "The SDK has not been started"});
        return;
    }
    if (!HasValidSdkKey()) {
        OnAdLoadFailed.Raise(format, adUnitId, AdError{AdErrorCode::InvalidSdkKey, "Invalid SDK key"});
        return;
    }
    // Taken only after the start-up and key checks, so those failures do not use up a scripted
    // outcome.
    const std::optional<AdOutcome> scripted = TakeNextLoadOutcome(format);
    const bool fill = scripted ? *scripted == AdOutcome::Fill : Chance(settings_.For(format).fillRate);
    if (!fill) {
        OnAdLoadFailed.Raise(format, adUnitId, AdError{AdErrorCode::NoFill, "No fill"});
        return;
    }
    unit.loaded = MakeCreative(format, adUnitId);
    // The event gets a copy, because a listener may change the unit while it is being raised.
    const AdInfo info = *unit.loaded;
    OnAdLoaded.Raise(format, adUnitId, info);
}

bool LocalAdNetwork::IsAdReady(AdFormat format, const std::string& adUnitId) const {
    auto it = units_.find(adUnitId);
    return it != units_.end() && it->second.format == format && it->second.loaded.has_value();
}

// Reserves the single full-screen slot and schedules StartDisplay. Refusals for readiness or a
// busy slot arrive as OnAdDisplayFailed through the scheduler, while a repeat of the same waiting
// show is ignored without an event.
void LocalAdNetwork::ShowAd(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    if (format == AdFormat::Banner) {
        engine::Log::Error("Ad network: banners show through ShowBanner.");
        return;
    }
    if (!scheduler_.EnsureHost()) return;
    if (showing_ && !showing_->onScreen && showing_->format == format && showing_->adUnitId == adUnitId) {
        engine::Log::Info("Ad network: that ad is already about to be shown.");
        return;
    }
    auto failLater = [&](AdErrorCode code, const char* message) {
        AdInfo info;
        info.adUnitIdentifier = adUnitId;
        info.adFormat = FormatCode(format);
        info.placement = placement;
        Schedule(0.0, [this, format, adUnitId, info, error = AdError{code, message}] {
            OnAdDisplayFailed.Raise(format, adUnitId, error, info);
        });
    };
    // Readiness is tested before the busy slot. Showing the unit that is already on screen
    // therefore reports NotReady, unless it has loaded again, because its creative was used up.
    if (!IsAdReady(format, adUnitId)) {
        failLater(AdErrorCode::NotReady, "The ad is not ready");
        return;
    }
    if (showing_) {
        failLater(AdErrorCode::AlreadyShowing, "Another ad is on screen");
        return;
    }
    Showing showing;
    showing.format = format;
    showing.adUnitId = adUnitId;
    // IsAdReady has just confirmed that the unit exists and holds a creative. The placement goes
    // into this copy only.
    showing.info = *units_[adUnitId].loaded;
    showing.info.placement = placement;
    // Setting the slot now, with onScreen still false, makes a show of another ready ad fail
    // before this one appears.
    showing_ = std::move(showing);
    Schedule(0.0, [this] { StartDisplay(); });
}

// Turns the reserved slot into an ad on screen, or frees it again when the display fails.
// Identifier and info are copied first because listeners may change showing_.
void LocalAdNetwork::StartDisplay() {
    if (!showing_ || showing_->onScreen) return;
    const AdFormat format = showing_->format;
    const std::string adUnitId = showing_->adUnitId;
    const AdInfo info = showing_->info;
    units_[adUnitId].loaded.reset();  // consumed, shown or not

    const std::optional<AdOutcome> scripted = TakeNextShowOutcome(format);
    const bool fails = scripted ? *scripted == AdOutcome::FailToDisplay : Chance(settings_.For(format).displayFailureRate);
    if (fails) {
        // The slot is freed before the event, so a listener can show another loaded ad at once.
        showing_.reset();
        OnAdDisplayFailed.Raise(format, adUnitId, AdError{AdErrorCode::DisplayFailed, "The ad failed to display"}, info);
        return;
    }
    AdViewer viewer = settings_.unscriptedViewer;
    // A script overrides the configured viewer. FailToDisplay has already returned, so anything
    // other than CloseEarly here means watching to the end.
    if (scripted) viewer = *scripted == AdOutcome::CloseEarly ? AdViewer::CloseEarly : AdViewer::WatchToEnd;

    const double now = Now();
    const double countdown = settings_.For(format).countdownSeconds;
    showing_->onScreen = true;
    showing_->countdownEnd = now + countdown;
    if (viewer == AdViewer::WatchToEnd) {
        // With a countdown of 30 and an auto-close delay of 1, an ad shown at 100 finishes its
        // countdown at 130 and closes at 131. For AdViewer::Person autoCloseAt stays unset and the
        // ad waits for a tap.
        showing_->autoCloseAt = showing_->countdownEnd + settings_.autoCloseSeconds;
    } else if (viewer == AdViewer::CloseEarly) {
        // A rewarded ad can be closed at any time; an interstitial only once its countdown ended.
        showing_->autoCloseAt = format == AdFormat::Rewarded
                                    ? now + std::min<double>(settings_.closeEarlyAfterSeconds, countdown * 0.5)
                                    : showing_->countdownEnd;
    }
    ++impressions_;
    SetGameCovered(true);
    if (AdView* view = View()) view->ShowFullScreen(FullScreenAdContent{format, info.networkName, info.creativeIdentifier});
    // Display is reported before revenue. Either listener may change the slot, which is why
    // UpdateFullScreen checks it again.
    OnAdDisplayed.Raise(format, adUnitId, info);
    OnAdRevenuePaid.Raise(format, adUnitId, info);
    UpdateFullScreen();
}

// Advances the ad on screen by one step: it ends the countdown, pays the reward, refreshes the
// view and then closes if the time has come. That order lets an ad whose countdown and closing
// time fall in the same step still pay before it closes.
void LocalAdNetwork::UpdateFullScreen() {
    if (!showing_ || !showing_->onScreen) return;
    const double now = Now();
    if (!showing_->countdownDone && now >= showing_->countdownEnd) {
        // Set before the reward event, so the reward is raised once per showing.
        showing_->countdownDone = true;
        if (showing_->format == AdFormat::Rewarded) {
            const std::string adUnitId = showing_->adUnitId;
            const AdInfo info = showing_->info;
            OnRewardReceived.Raise(adUnitId, AdReward{"reward", 1}, info);
            // The listener may have closed the ad, leaving nothing to update.
            if (!showing_ || !showing_->onScreen) return;
        }
    }
    if (AdView* view = View()) {
        AdCountdown countdown;
        // Rounding up keeps the display from reading 0 too soon: 4.2 seconds left shows as 5.
        countdown.secondsLeft = static_cast<int>(std::ceil(std::max(0.0, showing_->countdownEnd - now)));
        // A rewarded ad can be closed from the start, at the cost of the reward; an interstitial
        // must run its countdown out.
        countdown.closeEnabled = showing_->format == AdFormat::Rewarded || showing_->countdownDone;
        countdown.rewardEarned = showing_->format == AdFormat::Rewarded && showing_->countdownDone;
        view->UpdateFullScreen(countdown);
    }
    if (showing_->autoCloseAt && now >= *showing_->autoCloseAt) CloseFullScreen();
}

// Shared by taps and automatic closing. A rewarded ad closed before its countdown ends raises
// OnAdHidden with no reward before it.
void LocalAdNetwork::CloseFullScreen() {
    if (!showing_ || !showing_->onScreen) return;
    if (showing_->format == AdFormat::Interstitial && !showing_->countdownDone) return;  // no close button yet
    const AdFormat format = showing_->format;
    const std::string adUnitId = showing_->adUnitId;
    const AdInfo info = showing_->info;
    // State, view and game focus are all restored before OnAdHidden, so a listener finds the slot
    // free and may show the next ad.
    showing_.reset();
    if (AdView* view = View()) view->HideFullScreen();
    SetGameCovered(false);
    OnAdHidden.Raise(format, adUnitId, info);
}

void LocalAdNetwork::OnAdCloseTapped() { CloseFullScreen(); }

// A tap on the body reports a click and leaves the ad open.
void LocalAdNetwork::OnAdBodyTapped() {
    if (!showing_ || !showing_->onScreen) return;
    const AdFormat format = showing_->format;
    const std::string adUnitId = showing_->adUnitId;
    const AdInfo info = showing_->info;
    OnAdClicked.Raise(format, adUnitId, info);
}

bool LocalAdNetwork::IsFullScreenAdOnScreen() const { return showing_ && showing_->onScreen; }

std::optional<AdFormat> LocalAdNetwork::FullScreenFormat() const {
    return showing_ ? std::optional<AdFormat>(showing_->format) : std::nullopt;
}

// An ad that is accepted but not displayed yet gives 0, since its countdown has not begun.
double LocalAdNetwork::FullScreenSecondsLeft() const {
    if (!showing_ || !showing_->onScreen) return 0.0;
    return std::max(0.0, showing_->countdownEnd - Now());
}

// ---- Banner ----------------------------------------------------------------------------------

bool LocalAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition position, const glm::vec4& background) {
    if (adUnitId.empty() || !scheduler_.EnsureHost()) return false;
    // Creates the entry or reuses it. A repeated call changes position and background, which reach
    // the view at the next impression.
    Banner& banner = banners_[adUnitId];
    banner.position = position;
    banner.background = background;
    // Loading begins here, whether or not the banner has been asked to show.
    if (!banner.creative && !banner.loading) LoadBanner(adUnitId);
    return true;
}

// Starts a first load, a retry or a refresh. The old creative is left in place until
// FinishBannerLoad replaces it.
void LocalAdNetwork::LoadBanner(const std::string& adUnitId) {
    Banner& banner = banners_[adUnitId];
    banner.loading = true;
    const std::uint64_t generation = ++banner.generation;
    const double delay = sdk_ == SdkState::NotStarted ? 0.0 : StartWait() + LoadLatency(AdFormat::Banner);
    Schedule(delay, [this, adUnitId, generation] { FinishBannerLoad(adUnitId, generation); });
}

// Ends a load with either a creative or an error. An error schedules a retry; a success on a
// wanted banner counts an impression and schedules the next refresh.
void LocalAdNetwork::FinishBannerLoad(const std::string& adUnitId, std::uint64_t generation) {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end() || it->second.generation != generation) return;
    Banner& banner = it->second;
    banner.loading = false;

    std::optional<AdError> error;
    if (sdk_ != SdkState::Started) {
        error = AdError{AdErrorCode::NotInitialized, "The SDK has not been started"};
    } else if (!HasValidSdkKey()) {
        error = AdError{AdErrorCode::InvalidSdkKey, "Invalid SDK key"};
    } else {
        const std::optional<AdOutcome> scripted = TakeNextLoadOutcome(AdFormat::Banner);
        const bool fill = scripted ? *scripted == AdOutcome::Fill : Chance(settings_.banner.fillRate);
        if (!fill) error = AdError{AdErrorCode::NoFill, "No fill"};
    }
    if (error) {
        // Banners retry by themselves; a refresh that failed keeps the old creative on screen.
        Schedule(settings_.bannerRetrySeconds, [this, adUnitId, generation] {
            auto found = banners_.find(adUnitId);
            // The retry is skipped if another load has begun since, for example through
            // CreateBanner, because that load raised the generation.
            if (found != banners_.end() && found->second.generation == generation && !found->second.loading)
                LoadBanner(adUnitId);
        });
        OnAdLoadFailed.Raise(AdFormat::Banner, adUnitId, *error);
        return;
    }
    banner.creative = MakeCreative(AdFormat::Banner, adUnitId);
    const AdInfo info = *banner.creative;
    // Read before the event on purpose. If a listener calls ShowBanner from OnAdLoaded, ShowBanner
    // schedules its own impression, and reading the flag afterwards would count the same creative
    // twice.
    const bool visible = banner.wantVisible;
    OnAdLoaded.Raise(AdFormat::Banner, adUnitId, info);
    if (visible) {
        BannerImpression(adUnitId);
        ScheduleBannerRefresh(adUnitId);
    }
}

// Puts the banner in the strip, counts it and reports revenue; it does nothing if the banner was
// hidden or has no creative. There is one strip, so the banner shown last takes over
// visibleBanner_.
void LocalAdNetwork::BannerImpression(const std::string& adUnitId) {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end() || !it->second.wantVisible || !it->second.creative) return;
    const Banner& banner = it->second;
    const AdInfo info = *banner.creative;
    visibleBanner_ = adUnitId;
    if (AdView* view = View()) view->ShowBanner(banner.position, banner.background, settings_.bannerHeight, info.creativeIdentifier);
    ++impressions_;
    OnAdRevenuePaid.Raise(AdFormat::Banner, adUnitId, info);
}

void LocalAdNetwork::ScheduleBannerRefresh(const std::string& adUnitId) {
    // A refresh time of 0 or less turns refreshing off.
    if (settings_.bannerRefreshSeconds <= 0.0f) return;
    const std::uint64_t refresh = banners_[adUnitId].refreshGeneration;
    Schedule(settings_.bannerRefreshSeconds, [this, adUnitId, refresh] {
        auto found = banners_.find(adUnitId);
        if (found == banners_.end()) return;
        const Banner& banner = found->second;
        // A successful refresh ends in FinishBannerLoad, which schedules the following one. Hiding
        // the banner breaks this chain, because HideBanner changes both wantVisible and
        // refreshGeneration.
        if (banner.wantVisible && banner.refreshGeneration == refresh && !banner.loading) LoadBanner(adUnitId);
    });
}

void LocalAdNetwork::ShowBanner(const std::string& adUnitId) {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end()) {
        engine::Log::Warning("Ad network: ShowBanner for a banner that was never created.");
        return;
    }
    Banner& banner = it->second;
    // A repeated call adds no impression and no second refresh timer.
    if (banner.wantVisible) return;
    banner.wantVisible = true;
    if (!banner.creative) return;  // it appears when it loads
    // If show, hide and show are called in a row starting at 0, the first task holds 0 and the
    // second 1. The count is then 1, so only the second makes an impression.
    const std::uint64_t refresh = banner.refreshGeneration;
    Schedule(0.0, [this, adUnitId, refresh] {
        auto found = banners_.find(adUnitId);
        if (found == banners_.end() || found->second.refreshGeneration != refresh) return;
        BannerImpression(adUnitId);
        ScheduleBannerRefresh(adUnitId);
    });
}

void LocalAdNetwork::HideBanner(const std::string& adUnitId) {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end()) return;
    it->second.wantVisible = false;
    // Makes waiting show and refresh tasks stale, even if the banner is shown again before they
    // run.
    ++it->second.refreshGeneration;
    // Another banner may hold the strip by now, and hiding this one must leave it alone.
    if (visibleBanner_ == adUnitId) {
        visibleBanner_.clear();
        if (AdView* view = View()) view->HideBanner();
    }
}

void LocalAdNetwork::OnBannerTapped() {
    // With no banner in the strip the identifier is empty, and CreateBanner accepts no empty
    // identifier, so nothing is found.
    auto it = banners_.find(visibleBanner_);
    if (it == banners_.end() || !it->second.creative) return;
    // Copied because a listener that hides the banner clears visibleBanner_ between the two
    // events.
    const std::string adUnitId = visibleBanner_;
    const AdInfo info = *it->second.creative;
    OnAdClicked.Raise(AdFormat::Banner, adUnitId, info);
    OnAdExpanded.Raise(AdFormat::Banner, adUnitId, info);
}

// Being wanted and loaded is not enough: the banner must also be the one that holds the strip.
bool LocalAdNetwork::IsBannerVisible(const std::string& adUnitId) const {
    auto it = banners_.find(adUnitId);
    return it != banners_.end() && it->second.wantVisible && it->second.creative && visibleBanner_ == adUnitId;
}

bool LocalAdNetwork::IsBannerLoaded(const std::string& adUnitId) const {
    auto it = banners_.find(adUnitId);
    return it != banners_.end() && it->second.creative.has_value();
}

// ---- Extras ----------------------------------------------------------------------------------

void LocalAdNetwork::SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) {
    // Stores the value whether or not the ad unit is known yet; a second value for the same key
    // replaces the first.
    extras_[adUnitId][key] = value;
}

// An unknown unit or key gives an empty string, the same as a stored empty value, and adds no
// entry.
std::string LocalAdNetwork::LocalExtraParameter(const std::string& adUnitId, const std::string& key) const {
    auto it = extras_.find(adUnitId);
    if (it == extras_.end()) return {};
    auto found = it->second.find(key);
    return found == it->second.end() ? std::string{} : found->second;
}

}  // namespace platform
