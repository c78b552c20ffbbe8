/*
 * Forwards the module's progression, design and ad reports to the game-analytics SDK, translating
 * the module's own enums and custom fields into the SDK's types on the way. Initialize()
 * configures the SDK and starts it if it is not running yet. Each report method first asks
 * Ready(), which looks at the process-wide isInit flag, so a report made before Initialize() is
 * logged and dropped, not queued.
 */
#include "sdk/analytics/LMGameEvents.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/Device.h"
#include "platform/ads/AdNetwork.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "sdk/analytics/LMGameEventsSettings.h"

namespace sdk {

namespace {

using platform::GAAdAction;
using platform::GAAdType;
using platform::GAProgressionStatus;

platform::GameAnalytics& Sdk() { return platform::GameAnalytics::Current(); }

// The three ToSdk overloads have no default label, so a compiler with switch warnings can point
// out a newly added enumerator. Until it is mapped, such a value reaches the return after the
// switch: Start here, Undefined in the other two.
GAProgressionStatus ToSdk(LevelStatus status) {
    switch (status) {
    case LevelStatus::Complete: return GAProgressionStatus::Complete;
    case LevelStatus::Fail: return GAProgressionStatus::Fail;
    case LevelStatus::Start: break;
    }
    return GAProgressionStatus::Start;
}

GAAdAction ToSdk(AdAction action) {
    switch (action) {
    case AdAction::Clicked: return GAAdAction::Clicked;
    case AdAction::FailedShow: return GAAdAction::FailedShow;
    case AdAction::Loaded: return GAAdAction::Loaded;
    case AdAction::Request: return GAAdAction::Request;
    case AdAction::RewardReceived: return GAAdAction::RewardReceived;
    case AdAction::Show: return GAAdAction::Show;
    case AdAction::Undefined: break;
    }
    return GAAdAction::Undefined;
}

GAAdType ToSdk(AdType type) {
    switch (type) {
    case AdType::Banner: return GAAdType::Banner;
    case AdType::Interstitial: return GAAdType::Interstitial;
    case AdType::OfferWall: return GAAdType::OfferWall;
    case AdType::Playable: return GAAdType::Playable;
    case AdType::RewardedVideo: return GAAdType::RewardedVideo;
    case AdType::Video: return GAAdType::Video;
    case AdType::Undefined: break;
    }
    return GAAdType::Undefined;
}

// Builds the custom fields of a design event as one JSON object, keyed by field name.
nlohmann::json ToJson(const CustomFields& fields) {
    // Starting from an explicit object makes an empty field list come out as {} and not as JSON
    // null, which is what a default-constructed json holds.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& field : fields) {
        const std::string& key = field.first;  // a plain name: clang 14 (the fuzz build) cannot capture a binding
        // The visitor is generic, so each value keeps the JSON type of the alternative it holds,
        // for example a number stays a number and is not turned into text.
        std::visit([&out, &key](const auto& v) { out[key] = v; }, field.second);
    }
    return out;
}

}  // namespace

void LMGameEvents::Initialize() {
    if (isInit) {
        LogWarning("GameAnalytics is already initialized");
        return;
    }
    // Set before the SDK calls below, so any later call, from this or another instance, stops at
    // the warning above. The flag says that this function has run, not that the SDK reported
    // success.
    isInit = true;
    // A phone build would check here that the SDK's scene object exists; the desktop SDK has none.
    platform::GameAnalytics& sdk = Sdk();
    const LMGameEventsSettings& settings = LMGameEventsSettings::settings();
    // Missing keys only cause a warning: configuration and start go ahead with the empty values.
    if (settings.gameKey.empty() || settings.secretKey.empty())
        LogWarning("No game key or secret key in LMGameEventsSettings; events are not attributed to an account");
    // Keys, build, log switches and the impression subscription are all applied before the start
    // below. They are applied as well when the game started the SDK earlier, since only the start
    // itself is conditional.
    sdk.ConfigureKeys(settings.gameKey, settings.secretKey);
    sdk.ConfigureBuild(engine::Device::Version());
    sdk.SetEnabledInfoLog(false);
    sdk.SetEnabledVerboseLog(false);
    sdk.SubscribeToAdImpressions(platform::AdNetwork::Current());
    // The game may have started the SDK already (a second start only warns there).
    if (!sdk.IsInitialized()) sdk.Initialize();
}

bool LMGameEvents::Ready() const {
    if (isInit) return true;
    LogWarning("GameAnalytics is not initialized; the report was dropped");
    return false;
}

void LMGameEvents::ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score) {
    if (!Ready()) return;
    // A score of -1 means "no score" and is passed as nullopt; 0 and other negative values are
    // sent as they are. The empty string fills the third level, which this module does not use.
    Sdk().AddProgressionEvent(ToSdk(status), level, subLevel, "", score == -1 ? std::nullopt : std::optional<int>(score));
}

void LMGameEvents::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!Ready()) return;
    Sdk().AddDesignEvent(eventId, eventValue);
}

void LMGameEvents::DesignEventDictio(const std::string& eventId, const CustomFields& customFields, float eventValue) {
    if (!Ready()) return;
    Sdk().AddDesignEvent(eventId, eventValue, ToJson(customFields));
}

void LMGameEvents::AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) {
    if (!Ready()) return;
    Sdk().AddAdEvent(ToSdk(adAction), ToSdk(adType), adSdkName, adPlacement);
}

}  // namespace sdk
