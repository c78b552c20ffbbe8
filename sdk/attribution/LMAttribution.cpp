/*
 * Keeps the launch and rewarded-ad counters in the key-value store and turns them, together with
 * paid ad impressions, into attribution events. InitializeCallbacks() subscribes the handlers and
 * updates the counters, which may leave a retention token waiting. Initialize(), run by the LMMMP
 * start event, starts the SDK and then sends that token. From then on runCallback() reports
 * impressions, and attributionChangedDelegate() passes attribution results to analytics. The
 * started flag is shared by the whole process, while the counters belong to the instance and are
 * rebuilt from the store.
 */
#include "sdk/attribution/LMAttribution.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <utility>

#include "engine/core/Handle.h"
#include "engine/core/Time.h"
#include "engine/store/KeyValueStore.h"
#include "platform/attribution/AttributionSdk.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/attribution/AttributionDate.h"
#include "sdk/attribution/LMAttributionSettings.h"
#include "sdk/attribution/LMMMP.h"

namespace sdk {

namespace {

platform::AttributionSdk& Sdk() { return platform::AttributionSdk::Current(); }
engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }

}  // namespace

std::string LMAttribution::RetentionFlagKey(std::int32_t day) { return "AdjustTokenRet" + std::to_string(day); }

std::string LMAttribution::ModuleName() const { return Sdk().ProductName(); }

// Clears only the started flag; stored values and the counters of an existing module stay as they
// are.
void LMAttribution::ResetProcessState() {
    isInit = false;
}

void LMAttribution::InitializeCallbacks() {
    subscriptions.Add(LMMMP::Initialisation, [this] { Initialize(); });
    // Has to run before the start event arrives, because Initialize() sends the retention token
    // that is found here.
    InitializePlayerPrefs();
    // The handlers belong to this module and go with it, so a module made after an earlier one
    // was destroyed subscribes afresh: no process-wide "already subscribed" flag.
    for (const auto& [event, format] : LMMediation::RevenueSources()) {
        // The handler owns a std::string copy of the format, so it does not depend on the source
        // entry after the loop. The event's first argument is ignored.
        subscriptions.Add(*event, [this, format = std::string(format)](const std::string&, const LMadInfo& info) {
            runCallback(format, info);
        });
    }
}

void LMAttribution::InitializePlayerPrefs() {
    engine::KeyValueStore& store = Store();
    // The clock is read once, so both day counts and the stored date refer to the same moment.
    const engine::WallTicks now = engine::Time::LocalNow();
    const std::string nowText = FormatLaunchDate(now);
    const LMAttributionSettings& settings = LMAttributionSettings::settings();

    if (store.HasKey(dateFirstCo)) {
        const std::string stored = store.GetString(dateFirstCo);
        std::optional<engine::WallTicks> first = ParseLaunchDate(stored);
        if (!first) {
            // The unreadable text is left in the store, so the error returns at the next launch.
            // Counting from now gives 0 days, which matches no retention day.
            LogError("The first launch date '" + stored + "' cannot be read; counting from now");
            first = now;
        }
        daysSinceFirstConnection = WholeDaysBetween(*first, now);
        for (std::size_t i = 0; i < LMAttributionSettings::kRetentionDays.size(); ++i) {
            const std::int32_t day = LMAttributionSettings::kRetentionDays[i];
            // Only an exact match counts: a player who returns after 2 days and then after 4 gets
            // no event for day 3.
            if (daysSinceFirstConnection != day) continue;
            const std::string flag = RetentionFlagKey(day);
            // A flag already in the store means an earlier launch handled this day, for example
            // when the app is opened twice on it.
            if (store.HasKey(flag)) break;
            store.SetInt(flag, day);
            pendingRetentionToken_ = settings.retentionTokens[i];
            Log("Retention day " + std::to_string(day) + " reached");
            break;
        }
    } else {
        store.SetInt(kPlaytimeKey, 0);
        store.SetString(dateFirstCo, nowText);
        daysSinceFirstConnection = 0;
    }

    if (store.HasKey(kDateLastCoKey)) {
        const std::string stored = store.GetString(kDateLastCoKey);
        const std::optional<engine::WallTicks> last = ParseLaunchDate(stored);
        if (!last) LogError("The previous launch date '" + stored + "' cannot be read; counting from now");
        daysSinceLastConnection = WholeDaysBetween(last.value_or(now), now);
    } else {
        daysSinceLastConnection = 0;
    }
    // Written only after the old value was read above; the other way round,
    // daysSinceLastConnection would come out as 0 at every launch.
    store.SetString(kDateLastCoKey, nowText);

    // The first launch stores 0, the second 1, the third 2. Despite the member's name, nothing
    // here resets the count when the day changes.
    if (store.HasKey(kSessionCountKey)) {
        nbSessionToday = StoredCount(kSessionCountKey) + 1;
        store.SetInt(kSessionCountKey, nbSessionToday);
    } else {
        store.SetInt(kSessionCountKey, 0);
        nbSessionToday = 0;
    }
    // The reset does not create the key; the first rewarded impression does that in runCallback().
    if (store.HasKey(kRewardedCountKey)) store.SetInt(kRewardedCountKey, 0);
    nbRV = 0;
    store.SetInt(kSessionLengthKey, 0);
}

// Limits a stored count so that callers can add 1 without overflow: -5 is used as 0, and
// 2,000,000,000 as 1,000,000,000. The store is not corrected here; callers write back the
// increased value.
std::int32_t LMAttribution::StoredCount(const char* key) const {
    const int stored = Store().GetInt(key, 0);
    if (stored >= 0 && stored <= kMaxStoredCount) return stored;
    const std::int32_t used = stored < 0 ? 0 : kMaxStoredCount;
    LogError(fmt::format("Saved value '{}' is {}, outside 0..{}; counting on from {}", key, stored, kMaxStoredCount, used));
    return used;
}

void LMAttribution::Initialize() {
    if (isInit) {
        LogWarning("The attribution SDK is already started");
        return;
    }
    isInit = true;
    Log("Initiallization started");
    const LMAttributionSettings& settings = LMAttributionSettings::settings();
    // The SDK keeps the callback beyond this call, so it holds a Ref and not a bare this. Get() is
    // tested before use, and an attribution that arrives after the module is gone is ignored.
    engine::Ref<LMAttribution> self(this);
    Sdk().Start({
        .appToken = settings.AppToken,
        .environment = settings.environment,
        .logLevel = settings.logLevel,
        .preinstallTracking = true,
        .sendInBackground = settings.sendInBackground,
        .onAttributionChanged =
            [self](const platform::Attribution& attribution) {
                if (LMAttribution* module = self.Get()) module->attributionChangedDelegate(attribution);
            },
    });
    // Must stay after Start(). The exchange empties the member as it hands the token over, so it
    // is sent once, and the empty check keeps launches without a retention event from logging a
    // missing token.
    if (!pendingRetentionToken_.empty()) SendEvent(std::exchange(pendingRetentionToken_, {}), false);
}

// An empty token is logged and not sent. Without withZeroRevenue, the event's revenue and currency
// keep their defaults instead of an explicit 0 USD.
void LMAttribution::SendEvent(const std::string& token, bool withZeroRevenue) const {
    if (token.empty()) {
        LogError("An event token is missing from the attribution settings; nothing was sent");
        return;
    }
    platform::AttributionEvent event{.token = token};
    if (withZeroRevenue) {
        event.revenue = 0.0;
        event.currency = "USD";
    }
    Sdk().TrackEvent(event);
}

void LMAttribution::runCallback(const std::string& format, const LMadInfo& adInfo) {
    const LMAttributionSettings& settings = LMAttributionSettings::settings();
    if (format == "INTER") {
        SendEvent(settings.interstitialImpressionToken, true);
    } else if (format == "REWARDED") {
        engine::KeyValueStore& store = Store();
        // Counts on from the store, which was reset at launch if the key existed, and writes the
        // result back at once so that store and member agree.
        nbRV = StoredCount(kRewardedCountKey) + 1;
        store.SetInt(kRewardedCountKey, nbRV);
        SendEvent(settings.rewardedImpressionToken, true);
        for (std::size_t i = 0; i < settings.nbRV.size(); ++i) {
            // Thresholds are compared for equality, so each fires as the count reaches it: with
            // the defaults, the 5th ad sends nbRVToken[0] and the 6th sends nothing. If two
            // thresholds are equal, the break lets only the first one send.
            if (nbRV != settings.nbRV[i]) continue;
            SendEvent(settings.nbRVToken[i], false);
            break;
        }
    }
    // Runs for every format, including those without an event above. It is the only report here
    // that carries the impression's actual revenue, since the impression events are sent with 0.
    Sdk().TrackAdRevenue({.source = kAdRevenueSource,
                          .revenue = adInfo.Revenue,
                          .currency = "USD",
                          .network = adInfo.NetworkName,
                          .adUnit = adInfo.AdUnitIdentifier,
                          .placement = adInfo.Placement});
}

void LMAttribution::attributionChangedDelegate(const platform::Attribution& attribution) {
    Log("Attribution changed");
    LMAnalytics::NewDesignEvent("NetworkAttribution:" + attribution.trackerName, 0.0f);
}

void LMAttribution::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["daysSinceFirstConnection"] = daysSinceFirstConnection;
    out["daysSinceLastConnection"] = daysSinceLastConnection;
    out["nbSessionToday"] = nbSessionToday;
    out["nbRV"] = nbRV;
    // This is the process-wide flag, unlike the counters above, which belong to this instance.
    out["started"] = isInit;
}

}  // namespace sdk
