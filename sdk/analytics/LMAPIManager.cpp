/*
 * Turns analytics reports into signed JSON posts. Initialize fixes the endpoint and the
 * advertising identifier in static state, and each report method checks Ready, reduces its
 * arguments to an event name and a value text, and hands both to NewEvent. NewEvent passes the
 * address and key checks before it builds, signs and posts the body. The answer comes later, so
 * its handlers reach the module only through a handle.
 */
#include "sdk/analytics/LMAPIManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Device.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "sdk/analytics/AnalyticsSession.h"
#include "sdk/remoteconfig/LMAPIHelpers.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"

namespace sdk {

namespace {

constexpr const char* kRedactedBase = "<tracking service>";
constexpr std::size_t kMaxResponseBytes = 64u << 10;  // the answer is a short status object

// The records' times are decimal texts.
std::string UnixSecondsText() { return std::to_string(engine::Time::UnixSeconds()); }

// Linear search by key; an unknown key gives an empty text, so a misspelt key would show up as an
// empty member in the record, not as an error.
std::string Find(const LMAPIManager::UserInfo& info, const char* key) {
    for (const auto& [k, v] : info)
        if (k == key) return v;
    return {};
}

}  // namespace

void LMAPIManager::ResetProcessState() {
    isInit = false;
    _idfa.clear();
    analyticsUrl_.clear();
    offlineNoted_ = false;
    refusalNoted_ = false;
    AnalyticsSession::ResetProcessState();
}

void LMAPIManager::Initialize() {
    if (isInit) {
        LogWarning("APIManager is already initialized");
        return;
    }
    // Set before any work, so a second Initialize neither sends another start record nor replaces
    // the endpoint.
    isInit = true;
    const std::string base = LMRemoteConfigSettings::ServiceBase();
    analyticsUrl_ = base.empty() ? std::string() : base + "/v1/tracking";
    AnalyticsSession::SessionNumber();  // every start counts, sent or not
    // Taken here and carried into the posted task, so the value of "ga_user" is the moment of the
    // start, while the record's "ts" is read when the body is built.
    const std::string time = UnixSecondsText();
    if (engine::Device::Platform() == engine::DevicePlatform::Editor) {
        // The identifier must be stored before NewEvent, because the body reads _idfa while it is
        // being built.
        _idfa = kEditorAdvertisingIdentifier;
        NewEvent("ga_user", time);
        return;
    }
    // The identifier request answers asynchronously, on the next frame; a module gone by then
    // sends nothing.
    engine::Ref<LMAPIManager> self(this);
    engine::MainThread::Post([self, time] {
        LMAPIManager* module = self.Get();
        if (!module) return;
        _idfa = kLimitedAdvertisingIdentifier;
        module->NewEvent("ga_user", time);
    });
}

// Gate for the four report methods. NewEvent itself does not check it; before Initialize the
// endpoint is empty, so a direct call ends at its first test.
bool LMAPIManager::Ready() const {
    if (isInit) return true;
    LogWarning("APIManager is not initialized; the report was dropped");
    return false;
}

void LMAPIManager::ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score) {
    if (!Ready()) return;
    // The parts run together: Complete with "level_3", an empty sub-level and 120 sends the value
    // "level_3120".
    NewEvent(ToString(status), level + subLevel + std::to_string(score));
}

void LMAPIManager::DesignEventSimple(const std::string& eventId, float eventValue) {
    if (!Ready()) return;
    NewEvent(eventId, FormatEventValue(eventValue));
}

void LMAPIManager::DesignEventDictio(const std::string& eventId, const CustomFields& customFields, float eventValue) {
    if (!Ready()) return;
    // With 2.5 and one field a = b the value is "2.5-{a: b}"; without fields the dash stays and
    // the value is "2.5-".
    NewEvent(eventId, FormatEventValue(eventValue) + "-" + FormatCustomFields(customFields));
}

void LMAPIManager::AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) {
    if (!Ready()) return;
    NewEvent(std::string(ToString(adAction)) + "-" + ToString(adType), adSdkName + "-" + adPlacement);
}

LMAPIManager::UserInfo LMAPIManager::GetUserInfo() {
    return {{"bundle_id", engine::Device::ApplicationIdentifier()},
            {"user_id", AnalyticsSession::UserId()},
            {"session_id", std::to_string(AnalyticsSession::SessionNumber())},
            {"idfa", _idfa},
            {"os", engine::Device::OperatingSystem()},
            {"build", engine::Device::Version()}};
}

// The ordered JSON type keeps members in insertion order, so the order of these assignments is the
// order in the text.
std::string LMAPIManager::TrackingBody(const std::string& evt, const std::string& value) {
    const UserInfo info = GetUserInfo();  // the user id stays on the device
    nlohmann::ordered_json record;
    record["idfa"] = Find(info, "idfa");
    record["bundle_id"] = Find(info, "bundle_id");
    record["session_id"] = Find(info, "session_id");
    record["os"] = Find(info, "os");
    record["build"] = Find(info, "build");
    nlohmann::ordered_json metric;
    metric["evt"] = evt;
    metric["value"] = value;
    metric["ts"] = UnixSecondsText();
    record["metrics"] = nlohmann::ordered_json::array({std::move(metric)});
    // Texts from the game may hold broken UTF-8: replace it rather than lose the record.
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string LMAPIManager::RedactAddress(std::string text) const {
    return LMRemoteConfigSettings::RedactServiceBase(std::move(text), kRedactedBase);
}

// The tests run from missing address to refused address to missing keys, and each ends the call
// before a body is built. The first two log once per process, since their flags are static;
// without them every report would repeat the line.
void LMAPIManager::NewEvent(const std::string& evt, const std::string& value) {
    const std::string url = analyticsUrl_;
    if (url.empty()) {
        if (!offlineNoted_) Log("No publisher service address: tracking records are not sent");
        offlineNoted_ = true;
        return;
    }
    if (std::string problem = CheckSignedRequestAddress(url); !problem.empty()) {
        if (!refusalNoted_) LogWarning("Tracking records are not sent: " + problem + " (LMRemoteConfigSettings.abTestBaseUrl)");
        refusalNoted_ = true;
        return;
    }
    if (!LMAPIHelpers::HasKeys()) return;  // logged once there

    // Built once and used for both the signature and the post: the body holds the current time, so
    // a second build could differ from the text that was signed.
    const std::string body = TrackingBody(evt, value);
    engine::HttpClient& http = client_.Get();
    LMRemoteConfigSettings::PrepareClient(http, kMaxResponseBytes);
    // The signature belongs to this body alone, so the header is replaced before each post.
    http.SetDefaultHeader("Authorization", "hmac " + LMAPIHelpers::GetBitString() + " " + LMAPIHelpers::CreateToken(body));
    http.SetDefaultHeader("User-Agent", engine::Device::DeviceModel());

    engine::Ref<LMAPIManager> self(this);
    http.Post(url, body)
        .Then([](const engine::HttpResponse&) { engine::Log::Info("API POST"); })
        .Catch([self](const engine::HttpError& error) {
            // The error text may contain the service address, and redaction goes through the
            // module; when the module is gone a fixed text is logged instead.
            LMAPIManager* module = self.Get();
            const bool absent = NoteIfServicesAbsent(error);
            engine::Log::Write(absent ? engine::LogLevel::Info : engine::LogLevel::Warning,
                               module ? module->RedactAddress(error.message) : std::string("A tracking post failed."));
        });
}

}  // namespace sdk
