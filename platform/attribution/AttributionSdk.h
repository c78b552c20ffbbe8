// platform/attribution/AttributionSdk.h — the attribution (mobile measurement) SDK, as far as the
// game and the publisher SDK use it: configure and start it, send event tokens (with or without
// a revenue), send ad-revenue records, and hear once what brought the player (the attribution).
//
// AttributionSdk is the narrow interface a phone build implements with the vendor's SDK.
// DesktopAttributionSdk is the desktop stand-in. Every call it receives becomes one JSON line in
// "attribution.jsonl" in the persistent-data folder, with "ts" (whole seconds since 1970-01-01
// UTC on the engine's wall clock) and "call":
//   {"call":"start", "environment", "logLevel", "preinstallTracking", "sendInBackground",
//    "appTokenSet"}                                  the app token itself is never written
//   {"call":"event", "event": token[, "revenue", "currency"]}
//   {"call":"adRevenue", "source", "revenue", "currency", "network", "adUnit", "placement"}
//   {"call":"attribution", "trackerToken", "trackerName", "network", "campaign", "adgroup",
//    "creative"}                                     raised once, a second of real time after start
// The vendor's SDK drops what it is sent before it started; the stand-in writes it with
// "beforeStart": true and a warning, so the fault shows instead of vanishing. Bad calls (no
// token, no source, a negative or non-finite revenue, a second start) are an error in the log
// and send nothing. When the engine that drove it ends, it counts as not started again (a new
// process of the game). A file that cannot be written is one error in the log (again only after
// a write succeeded). Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/JsonLinesFile.h"
#include "platform/ads/RealTimeScheduler.h"

namespace platform {

// What the attribution service says brought the player. The tracker name is the service's
// "network::campaign::adgroup::creative".
struct Attribution {
    std::string trackerToken;
    std::string trackerName;
    std::string network;
    std::string campaign;
    std::string adgroup;
    std::string creative;
};

struct AttributionConfig {
    std::string appToken;
    std::string environment = "sandbox";  // "sandbox" or "production"
    int logLevel = 3;
    bool preinstallTracking = false;
    bool sendInBackground = false;
    // Raised on the main thread when the attribution is known or changes.
    std::function<void(const Attribution&)> onAttributionChanged;
};

struct AttributionEvent {
    std::string token;
    std::optional<double> revenue;  // with `currency`; none for a plain event
    std::string currency;
};

struct AdRevenueRecord {
    std::string source;  // which mediation reported it
    double revenue = 0.0;
    std::string currency;
    std::string network;
    std::string adUnit;
    std::string placement;
};

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;

    virtual std::string ProductName() const = 0;
    virtual void Start(AttributionConfig config) = 0;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
    virtual void TrackAdRevenue(const AdRevenueRecord& record) = 0;

    // The SDK the game uses: a DesktopAttributionSdk unless another is installed (the caller of
    // SetCurrent keeps ownership).
    static AttributionSdk& Current();
    static void SetCurrent(AttributionSdk* sdk);
};

class DesktopAttributionSdk final : public AttributionSdk {
public:
    // The attribution every start reports: a paid install from the local ad network's launch
    // campaign.
    static Attribution DefaultAttribution();
    static constexpr double kAttributionDelaySeconds = 1.0;

    // Empty: "attribution.jsonl" in the persistent-data folder, resolved at each write.
    explicit DesktopAttributionSdk(std::filesystem::path file = {}, Attribution attribution = DefaultAttribution());
    DesktopAttributionSdk(const DesktopAttributionSdk&) = delete;
    DesktopAttributionSdk& operator=(const DesktopAttributionSdk&) = delete;

    std::string ProductName() const override { return "Local Attribution"; }
    void Start(AttributionConfig config) override;
    void TrackEvent(const AttributionEvent& event) override;
    void TrackAdRevenue(const AdRevenueRecord& record) override;

    bool Started() const { return started_; }
    std::filesystem::path Path() const { return records_.Path(); }
    std::uint64_t WrittenCount() const { return records_.WrittenCount(); }

private:
    void Write(nlohmann::ordered_json line, const std::string& what);
    void RaiseAttribution();

    JsonLinesFile records_;
    Attribution attribution_;
    AttributionConfig config_;
    bool started_ = false;
    RealTimeScheduler scheduler_;               // last: its host goes before the state it drives
};

}  // namespace platform
