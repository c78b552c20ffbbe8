// sdk/analytics/LMAPIManager.h — the publisher tracking back end ("APIManager"): every report
// becomes one signed JSON record POSTed to <publisher service base address>/v1/tracking.
//
// Record (members in this order, all texts):
//   {"idfa":..,"bundle_id":..,"session_id":..,"os":..,"build":..,
//    "metrics":[{"evt":..,"value":..,"ts":<unix seconds>}]}
// Headers: Content-Type application/json, Authorization "hmac <key id> <signature of the body>",
// User-Agent the device model. A post that fails is logged and dropped (no retry, no queue).
//
// Initialize() notes the start time and asks for the advertising identifier; the desktop has
// none, so the identifier of a phone with ad tracking limited (all zeros) arrives on the next
// frame, and then the record ("ga_user", start time) is sent. Mapping (only once initialised,
// otherwise dropped with a warning):
//   progression  evt status name,             value level + subLevel + score (no separators)
//   design       evt id,                      value eventValue [+ "-" + the custom fields' text]
//   ad           evt "<action>-<type>",       value network + "-" + placement
//
// The base address is LMRemoteConfigSettings.abTestBaseUrl (the publisher's services share it),
// fixed at initialisation; sends go only over https or to a loopback host. Empty (the game's
// offline mode): nothing is sent, with one info line per process. The Authorization value, the
// key material and the base address never reach a log line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sdk/analytics/LMAnalyticsAbstract.h"
#include "sdk/modules/SdkHttpClient.h"

namespace sdk {

class LMAPIManager : public LMAnalyticsAbstract<LMAPIManager> {
public:
    // What a phone reports while ad tracking is limited; the desktop has no identifier at all.
    static constexpr const char* kLimitedAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";
    // Inside the engine's editor.
    static constexpr const char* kEditorAdvertisingIdentifier = "EDITOR-ADVERTISING-ID";

    using UserInfo = std::vector<std::pair<std::string, std::string>>;

    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "APIManager"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().trackingApiColor; }

    void Initialize() override;
    void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const CustomFields& customFields, float eventValue) override;
    void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) override;

    // "bundle_id", "user_id", "session_id", "idfa", "os", "build", in this order.
    static UserInfo GetUserInfo();
    // Builds, signs and posts one record.
    void NewEvent(const std::string& evt, const std::string& value);
    // The record's JSON text (what is signed and posted), at the current time.
    static std::string TrackingBody(const std::string& evt, const std::string& value);

    // The tracking endpoint once initialised; a secret in effect: not for logs.
    static const std::string& AnalyticsUrl() { return analyticsUrl_; }
    static const std::string& Idfa() { return _idfa; }
    static bool IsInitialized() { return isInit; }
    static void ResetProcessState();

private:
    bool Ready() const;
    std::string RedactAddress(std::string text) const;

    static inline bool isInit = false;
    static inline std::string _idfa;
    static inline std::string analyticsUrl_;
    static inline bool offlineNoted_ = false;
    static inline bool refusalNoted_ = false;

    SdkHttpClient client_;
};

}  // namespace sdk
