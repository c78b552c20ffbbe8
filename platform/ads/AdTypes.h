// platform/ads/AdTypes.h — the values an ad network and its callers exchange: formats, scripted
// outcomes, impression data, errors, rewards and the SDK's start-up answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class AdFormat : std::int32_t { Interstitial = 0, Rewarded = 1, Banner = 2 };

// What the next load or display of a format does, when a test or the automation protocol chose
// it (AdNetwork::SetNextOutcomes). Fill and FailToLoad answer loads; the other three answer shows.
enum class AdOutcome : std::int32_t {
    Fill = 0,           // the load succeeds
    FailToLoad = 1,     // the load fails (no fill)
    FailToDisplay = 2,  // the show fails before anything is on screen
    WatchToEnd = 3,     // the viewer watches the countdown out (a rewarded ad pays), then closes
    CloseEarly = 4,     // the viewer closes as soon as the close button allows
};
bool IsLoadOutcome(AdOutcome outcome);

// Where the viewer's behaviour comes from when no outcome is scripted.
enum class AdViewer : std::int32_t {
    Person = 0,      // wait for taps on the ad screen (windowed play)
    WatchToEnd = 1,  // watch every ad to its end and close it (headless runs)
    CloseEarly = 2,  // close every ad as soon as allowed
};

enum class BannerPosition : std::int32_t { TopCenter = 0, BottomCenter = 1 };

// Whether data-protection consent rules apply to the player, as the SDK learnt at start-up.
enum class ConsentDialogState : std::int32_t { Unknown = 0, Applies = 1, DoesNotApply = 2 };

// "interstitial", "rewarded", "banner"; parsing ignores case and also takes "inter" and "rv".
std::string_view ToString(AdFormat format);
std::optional<AdFormat> ParseAdFormat(std::string_view text);
// "fill", "fail_to_load", "fail_to_display", "watch_to_end", "close_early"; parsing ignores case
// and takes '-' or ' ' for '_'.
std::string_view ToString(AdOutcome outcome);
std::optional<AdOutcome> ParseAdOutcome(std::string_view text);
std::string_view ToString(AdViewer viewer);
std::optional<AdViewer> ParseAdViewer(std::string_view text);
std::string_view ToString(ConsentDialogState state);

// One impression (or loaded creative): what revenue listeners receive.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "INTER", "REWARDED", "BANNER"
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    double revenue = 0.0;  // USD for this impression
    std::string revenuePrecision;  // "exact" or "estimated"
};

enum class AdErrorCode : std::int32_t {
    NoFill = 204,
    NotInitialized = -5,
    InvalidSdkKey = -7,
    InvalidAdUnit = -8,
    NotReady = -23,
    AlreadyShowing = -24,
    DisplayFailed = -4205,
};

struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// What the SDK reports once it has started.
struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
    std::string countryCode;
};

}  // namespace platform
