/*
 * Stands in for an attribution service: it writes the calls it accepts as JSON lines and reports a
 * fixed attribution after a delay. The public calls check their input, build a line and pass it to
 * Write, which marks and logs it by whether the SDK has started. Start keeps the config and
 * schedules RaiseAttribution, which hands the result to the config's callback. When the
 * scheduler's host goes, the started flag and the config are reset, so Start has to be called
 * again.
 */
#include "platform/attribution/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace platform {

namespace {

// Null means that no SDK is installed. As a function-local static it is ready at the first call,
// whatever the order in which other statics are initialised.
AttributionSdk*& Installed() {
    static AttributionSdk* sdk = nullptr;
    return sdk;
}

// The ordered JSON type keeps fields as they were added, so each line begins with these two.
nlohmann::ordered_json Line(const char* call) {
    nlohmann::ordered_json line;
    line["ts"] = engine::Time::UnixSeconds();
    line["call"] = call;
    return line;
}

// 0 passes; -0.01, NaN and infinity do not. JSON has no number for the last two.
bool UsableRevenue(double revenue) { return std::isfinite(revenue) && revenue >= 0.0; }

}  // namespace

// SetCurrent(nullptr) brings the fallback back, with the state it had before.
AttributionSdk& AttributionSdk::Current() {
    static auto* fallback = new DesktopAttributionSdk();  // never destroyed: callers may outlive statics
    AttributionSdk* sdk = Installed();
    return sdk ? *sdk : *fallback;
}

void AttributionSdk::SetCurrent(AttributionSdk* sdk) { Installed() = sdk; }

Attribution DesktopAttributionSdk::DefaultAttribution() {
    Attribution a;
    a.trackerToken = "lc7q2x";
    a.network = "LocalNetwork";
    a.campaign = "launch_portrait";
    a.adgroup = "miners_merge";
    a.creative = "video_15s";
    // Built from the fields above so that it cannot drift from them:
    // "LocalNetwork::launch_portrait::miners_merge::video_15s".
    a.trackerName = a.network + "::" + a.campaign + "::" + a.adgroup + "::" + a.creative;
    return a;
}

DesktopAttributionSdk::DesktopAttributionSdk(std::filesystem::path file, Attribution attribution)
    : records_("Attribution", "attribution.jsonl", std::move(file)),
      attribution_(std::move(attribution)),
      // The engine that drove it ended: like the vendor's SDK when its process dies, the next
      // engine starts it afresh.
      scheduler_("~AttributionSdk", {.onHostGone = [this] {
                     // The attribution still pending was dropped with the timers just before this;
                     // clearing the config also lets go of its callback.
                     started_ = false;
                     config_ = {};
                 }}) {}

// Takes the line by value, so the mark for an early call goes into this copy. An empty result from
// Append ends the call before its message is logged.
void DesktopAttributionSdk::Write(nlohmann::ordered_json line, const std::string& what) {
    if (!started_) {
        line["beforeStart"] = true;
        if (records_.Append(line).empty()) return;
        engine::Log::Warningf("Attribution: {} before the SDK started (the vendor's SDK drops it).", what);
        return;
    }
    if (records_.Append(line).empty()) return;
    engine::Log::Infof("Attribution: {}.", what);
}

void DesktopAttributionSdk::Start(AttributionConfig config) {
    if (started_) {
        engine::Log::Error("Attribution: the SDK is already started; the second start is ignored.");
        return;
    }
    if (config.appToken.empty()) {
        engine::Log::Error("Attribution: the SDK needs an app token to start; it stays off.");
        return;
    }
    config_ = std::move(config);
    // Set before Write, or the start line itself would be marked as sent before the start.
    started_ = true;
    nlohmann::ordered_json line = Line("start");
    line["environment"] = config_.environment;
    line["logLevel"] = config_.logLevel;
    line["preinstallTracking"] = config_.preinstallTracking;
    line["sendInBackground"] = config_.sendInBackground;
    line["appTokenSet"] = true;
    Write(line, "started in the " + config_.environment + " environment");
    // The service answers after the first session reached it: on a later frame, never inside Start.
    scheduler_.Schedule(kAttributionDelaySeconds, [this] { RaiseAttribution(); });
}

// Runs from a timer. The scheduler is a member, so its timers go with this object and the captured
// pointer holds whenever this runs.
void DesktopAttributionSdk::RaiseAttribution() {
    nlohmann::ordered_json line = Line("attribution");
    line["trackerToken"] = attribution_.trackerToken;
    line["trackerName"] = attribution_.trackerName;
    line["network"] = attribution_.network;
    line["campaign"] = attribution_.campaign;
    line["adgroup"] = attribution_.adgroup;
    line["creative"] = attribution_.creative;
    Write(line, "attribution '" + attribution_.trackerName + "' reported");
    if (config_.onAttributionChanged) config_.onAttributionChanged(attribution_);
}

void DesktopAttributionSdk::TrackEvent(const AttributionEvent& event) {
    if (event.token.empty()) {
        engine::Log::Error("Attribution: an event needs a token; dropped.");
        return;
    }
    nlohmann::ordered_json line = Line("event");
    line["event"] = event.token;
    // The currency counts only with a revenue: a plain event is written without either field. A
    // revenue of 4.99 with an empty currency drops the whole event, not just the amount.
    if (event.revenue) {
        if (!UsableRevenue(*event.revenue) || event.currency.empty()) {
            engine::Log::Errorf("Attribution: the event '{}' has an unusable revenue or no currency; dropped.", event.token);
            return;
        }
        line["revenue"] = *event.revenue;
        line["currency"] = event.currency;
    }
    Write(line, "event '" + event.token + "' tracked");
}

void DesktopAttributionSdk::TrackAdRevenue(const AdRevenueRecord& record) {
    // Network, ad unit and placement are not checked and may be empty; they are written as they
    // come.
    if (record.source.empty() || record.currency.empty() || !UsableRevenue(record.revenue)) {
        engine::Log::Error("Attribution: an ad-revenue record needs a source, a currency and a revenue of 0 or more; dropped.");
        return;
    }
    nlohmann::ordered_json line = Line("adRevenue");
    line["source"] = record.source;
    line["revenue"] = record.revenue;
    line["currency"] = record.currency;
    line["network"] = record.network;
    line["adUnit"] = record.adUnit;
    line["placement"] = record.placement;
    Write(line, "ad revenue from '" + record.source + "' tracked");
}

}  // namespace platform
