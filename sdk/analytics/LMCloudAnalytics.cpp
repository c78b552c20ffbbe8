/*
 * Forwards analytics reports and ad revenue to the vendor's cloud analytics. Initialize asks the
 * vendor to check its dependencies, and only a good answer enables collection and sets isInit;
 * until then Ready drops the reports that come through the facade. Ad revenue takes a second path,
 * from the mediation events straight to runCallback.
 */
#include "sdk/analytics/LMCloudAnalytics.h"

#include "engine/core/Handle.h"
#include "platform/cloudanalytics/CloudAnalytics.h"

namespace sdk {

namespace {

platform::CloudAnalytics& Vendor() { return platform::CloudAnalytics::Current(); }

}  // namespace

void LMCloudAnalytics::ResetProcessState() {
    // Both flags outlive a module instance, so a new run in the same process would otherwise count
    // as started and get no revenue handlers.
    isInit = false;
    _subscribed = false;
    // The vendor SDK is process-wide as well.
    platform::CloudAnalytics::ResetFallback();
}

void LMCloudAnalytics::InitializeCallbacks() {
    // The facade subscriptions come first and are made for each instance; the flag below guards
    // only the revenue handlers, as a second set would report each impression twice.
    LMAnalyticsAbstract<LMCloudAnalytics>::InitializeCallbacks();
    if (_subscribed) {
        Log("Ad revenue handlers already subscribed; the duplicate subscription is ignored");
        return;
    }
    for (const auto& [event, format] : LMMediation::RevenueSources()) {
        // The handler owns a copy of the format text because it runs long after this loop has
        // ended.
        subscriptions.Add(*event, [this, format = std::string(format)](const std::string&, const LMadInfo& info) {
            runCallback(format, info);
        });
    }
    _subscribed = true;
}

// Does not ask Ready(), so an impression is passed on whatever the state of isInit.
void LMCloudAnalytics::runCallback(const std::string& format, const LMadInfo& adInfo) {
    Vendor().LogEvent(platform::cloudanalytics::kEventAdImpression, {{"ad_platform", std::string("AppLovin")},
                                                                     {"ad_source", adInfo.NetworkName},
                                                                     {"ad_unit_name", adInfo.AdUnitIdentifier},
                                                                     {"ad_format", format},
                                                                     {"currency", std::string("USD")},
                                                                     {"value", adInfo.Revenue}});
}

void LMCloudAnalytics::Initialize() {
    if (isInit) {
        LogWarning("Cloud Analytics is already initialized");
        return;
    }
    // The answer may come after the module is destroyed, so the callback holds a handle and not
    // this.
    engine::Ref<LMCloudAnalytics> self(this);
    Vendor().CheckAndFixDependencies([self](const std::string& status) {
        LMCloudAnalytics* module = self.Get();
        if (!module) return;  // gone before the answer: the next start asks again
        // Any other status leaves isInit false: reports keep being dropped, and a later Initialize
        // passes the guard above and asks again.
        if (status == platform::cloudanalytics::kDependencyAvailable) {
            Vendor().SetAnalyticsCollectionEnabled(true);
            isInit = true;
            module->Log("Cloud Analytics initialized");
        } else {
            module->LogError("Could not resolve all Cloud Analytics dependencies: " + status);
        }
    });
}

bool LMCloudAnalytics::Ready() const {
    if (isInit) return true;
    LogWarning("Cloud Analytics is not initialized; the report was dropped");
    return false;
}

void LMCloudAnalytics::ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                        std::int32_t score) {
    if (!Ready()) return;
    // The semicolons keep an empty part visible: "level_3", an empty sub-level and 120 give
    // "level_3;;120".
    Vendor().LogEvent(ToString(status), {{platform::cloudanalytics::kParameterLevelName,
                                          level + ";" + subLevel + ";" + std::to_string(score)}});
}

void LMCloudAnalytics::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!Ready()) return;
    Vendor().LogEvent("DesignEvent:" + eventId, {{platform::cloudanalytics::kParameterValue, static_cast<double>(eventValue)}});
}

// The custom fields are not forwarded; only the id and value are. The readiness check happens in
// DesignEventSimple.
void LMCloudAnalytics::DesignEventDictio(const std::string& eventId, const CustomFields&, float eventValue) {
    DesignEventSimple(eventId, eventValue);
}

void LMCloudAnalytics::AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) {
    if (!Ready()) return;
    // Action and type form the event name, for example "Show-RewardedVideo"; placement and network
    // travel as parameters.
    Vendor().LogEvent(std::string(ToString(adAction)) + "-" + ToString(adType),
                      {{"ad_Placement", adPlacement}, {"ad_Network", adSdkName}});
}

}  // namespace sdk
