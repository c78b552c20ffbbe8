// sdk/attribution/LMAttribution.h — the attribution module: install attribution, retention and
// ad revenue, reported to the attribution SDK (platform::AttributionSdk::Current()).
//
// At creation it updates the launch counters below (once per process), then listens to the
// mediation facade's six revenue events. On LMMMP's start event it starts the SDK with the
// settings' app token and options. Per paid impression (runCallback):
//   "INTER"     an event with the interstitial-impression token, revenue 0 "USD"
//   "REWARDED"  "nbRV" + 1 stored; an event with the rewarded-impression token, revenue 0 "USD";
//               at the first of nbRV1..nbRV5 it equals, that threshold's token as well
//   every format  an ad-revenue record: source "applovin_max_sdk", the revenue in "USD", the
//               impression's network name, ad unit and placement
// When the SDK reports the attribution, the design event "NetworkAttribution:" + tracker name
// (value 0) goes to the analytics facade.
//
// Stored values (engine key-value store), one key each:
//   "dateFirstCo"  text, first launch (AttributionDate.h), written once
//   "dateLastCo"   text, the previous launch, rewritten at every start
//   "nbSession"    integer, launches counted, 0 on the first
//   "nbRV"         integer, rewarded ads of this session (0 at every start once it exists)
//   "playtime"     integer, 0 from the first launch on; "sessionLenght" integer, 0 at every start
//   "AdjustTokenRet1/3/5/7"  integer sent-flags of the retention events (1, 3, 5, 7)
// A start 1, 3, 5 or 7 whole days after the first launch sends that day's retention token once
// over the app's lifetime. The vendor's SDK drops events sent before it started, so the
// retention event found at creation waits and goes right after the SDK's start.
// An unreadable first-launch date is an error in the log and counts as now.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sdk/mediation/LMMediation.h"
#include "sdk/modules/LMModuleTemplate.h"

namespace platform {
struct Attribution;
}

namespace sdk {

class LMAttribution : public LMModuleChild<LMAttribution> {
public:
    static constexpr const char* kDateLastCoKey = "dateLastCo";
    static constexpr const char* kSessionCountKey = "nbSession";
    static constexpr const char* kRewardedCountKey = "nbRV";
    static constexpr const char* kPlaytimeKey = "playtime";
    static constexpr const char* kSessionLengthKey = "sessionLenght";
    static constexpr const char* kAdRevenueSource = "applovin_max_sdk";
    // Launches and rewarded ads never come near this; a damaged or edited save may.
    static constexpr std::int32_t kMaxStoredCount = 1'000'000'000;
    // "AdjustTokenRet" + day: the sent-flag of that day's retention event.
    static std::string RetentionFlagKey(std::int32_t day);

    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().attributionColor; }

    void Initialize() override;
    void runCallback(const std::string& format, const LMadInfo& adInfo);
    void attributionChangedDelegate(const platform::Attribution& attribution);

    // The key of the first-launch date (an editor-set field).
    std::string dateFirstCo = "dateFirstCo";

    std::int32_t daysSinceFirstConnection = 0;
    std::int32_t daysSinceLastConnection = 0;
    std::int32_t nbSessionToday = 0;
    std::int32_t nbRV = 0;

    static bool IsInitialized() { return isInit; }
    static void ResetProcessState();
    void Inspect(nlohmann::json& out) const override;

protected:
    void InitializeCallbacks() override;

private:
    void InitializePlayerPrefs();
    void SendEvent(const std::string& token, bool withZeroRevenue) const;
    // A stored counter, read within [0, kMaxStoredCount] so that counting on never overflows.
    std::int32_t StoredCount(const char* key) const;

    std::string pendingRetentionToken_;  // found at creation, sent once the SDK started

    static inline bool isInit = false;
};

}  // namespace sdk
