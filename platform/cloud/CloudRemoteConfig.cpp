/*
 * Acts out a remote configuration service inside the process, with settings that hold the values a
 * fetch brings and the faults to show. The asynchronous calls hand back a CloudCall at once and
 * queue their effect as a main-thread post, which runs later against the shared State. Fetched
 * values wait in State until an activation makes them active; reads try the active values first,
 * then the defaults. Queued answers hold State weakly, so replacing or destroying it cancels them.
 * A process-wide pointer decides whether callers get this implementation or an installed one.
 */
#include "platform/cloud/CloudRemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace platform {

using nlohmann::json;

const char* ToString(CloudFetchStatus status) {
    switch (status) {
    case CloudFetchStatus::NoFetchYet: return "NoFetchYet";
    case CloudFetchStatus::Success: return "Success";
    case CloudFetchStatus::Failure: return "Failure";
    case CloudFetchStatus::Pending: return "Pending";
    }
    return "Unknown";
}

const char* ToString(CloudFetchFailureReason reason) {
    switch (reason) {
    case CloudFetchFailureReason::None: return "None";
    case CloudFetchFailureReason::Error: return "Error";
    case CloudFetchFailureReason::Throttled: return "Throttled";
    }
    return "Unknown";
}

namespace {

// The match is case-sensitive. A misspelt name is logged and becomes None, which no real call uses
// as its kind, so it disables the fault instead of hitting the wrong call.
CloudCallKind ParseCallKind(const json& j, const char* member) {
    const std::string text = j.value(member, std::string());
    if (text.empty() || text == "none") return CloudCallKind::None;
    if (text == "ensureInitialized") return CloudCallKind::EnsureInitialized;
    if (text == "setDefaults") return CloudCallKind::SetDefaults;
    if (text == "fetch") return CloudCallKind::Fetch;
    if (text == "activate") return CloudCallKind::Activate;
    engine::Log::Errorf("CloudRemoteConfigSettings: '{}' is not a call name (ensureInitialized, setDefaults, fetch, "
                        "activate); no fault is injected.", member);
    return CloudCallKind::None;
}

// Any non-zero number counts as true, so 0.5 is true; "TRUE" is true after lowering, but " true"
// with a space is not. Null, arrays and objects read as false.
bool ReadBoolean(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        std::string t = v.get<std::string>();
        // The lambda takes unsigned char because std::tolower is undefined for negative char
        // values other than EOF, which bytes outside ASCII can be.
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return t == "true" || t == "1";
    }
    return false;
}

}  // namespace

void from_json(const json& j, CloudRemoteConfigSettings& s) {
    // A missing or non-object member leaves the current values in place, so a lookup by key still
    // has an object to search.
    if (auto it = j.find("serverValues"); it != j.end() && it->is_object()) s.serverValues = *it;
    // Zero and negative counts are raised to 1: an asset with 0 or -3 answers after one post.
    s.answerFrames = std::max(1, j.value("answerFrames", s.answerFrames));
    // Unlike answerFrames, an absent fault name does not keep the old value: it resets the fault
    // to None.
    s.failingCall = ParseCallKind(j, "failingCall");
    s.unansweredCall = ParseCallKind(j, "unansweredCall");
    const std::string failure = j.value("fetchFailure", std::string("none"));
    if (failure == "error") {
        s.fetchFailure = CloudFetchFailureReason::Error;
    } else if (failure == "throttled") {
        s.fetchFailure = CloudFetchFailureReason::Throttled;
    } else {
        s.fetchFailure = CloudFetchFailureReason::None;
    }
    s.activationReportsFalse = j.value("activationReportsFalse", s.activationReportsFalse);
}

// Everything an answer may touch lives here rather than in the class, so that a queued answer can
// find out through a weak pointer whether its target still exists.
struct LocalCloudRemoteConfig::State {
    CloudRemoteConfigSettings settings;
    bool initialized = false;
    std::map<std::string, json> defaults;
    json fetched = json::object();
    // True from a successful fetch until the activation that consumes it.
    bool hasFetched = false;
    json active = json::object();
    CloudFetchStatus fetchStatus = CloudFetchStatus::NoFetchYet;
    CloudFetchFailureReason failureReason = CloudFetchFailureReason::None;
};

namespace {

using StatePtr = std::shared_ptr<LocalCloudRemoteConfig::State>;

// Runs `work` on the main thread after `frames` frames (posting again each frame), unless the
// stand-in is gone by then.
void AfterFrames(int frames, std::weak_ptr<LocalCloudRemoteConfig::State> state, std::function<void(LocalCloudRemoteConfig::State&)> work) {
    engine::MainThread::Post([frames, state, work = std::move(work)]() mutable {
        // Each post uses up one frame: with frames = 3 the work is posted with 3, then 2, then 1,
        // and runs in the third post. A count of 1 or less runs in the first.
        if (frames > 1) {
            AfterFrames(frames - 1, std::move(state), std::move(work));
            return;
        }
        if (auto s = state.lock()) work(*s);
    });
}

// Answers one call as the settings say: never, faulted, or with `answer`'s result.
CloudCallPtr Answer(const StatePtr& state, CloudCallKind kind, std::function<bool(LocalCloudRemoteConfig::State&)> answer) {
    auto call = std::make_shared<CloudCall>();
    const CloudRemoteConfigSettings& s = state->settings;
    // Checked first, so a call named as both unanswered and failing never completes.
    if (s.unansweredCall == kind) return call;
    // The fault and the delay are fixed when the call is made; settings changed later do not alter
    // them for this call.
    const bool fails = s.failingCall == kind;
    AfterFrames(s.answerFrames, state, [call, fails, answer = std::move(answer)](LocalCloudRemoteConfig::State& st) {
        if (fails) {
            call->Fail("the cloud service is unavailable (injected fault)");
        } else {
            call->Complete(answer(st));
        }
    });
    return call;
}

}  // namespace

LocalCloudRemoteConfig::LocalCloudRemoteConfig()
    : LocalCloudRemoteConfig(engine::Assets::LoadSettings<CloudRemoteConfigSettings>(CloudRemoteConfigSettings::ResourcesPath)) {}

LocalCloudRemoteConfig::LocalCloudRemoteConfig(CloudRemoteConfigSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
}

LocalCloudRemoteConfig::~LocalCloudRemoteConfig() = default;

CloudCallPtr LocalCloudRemoteConfig::EnsureInitialized() {
    return Answer(state_, CloudCallKind::EnsureInitialized, [](State& s) {
        s.initialized = true;
        return true;
    });
}

CloudCallPtr LocalCloudRemoteConfig::SetDefaults(const std::map<std::string, json>& defaults) {
    // The map is captured by copy because the caller's may be gone when the answer runs. Entries
    // are merged: a repeated key is overwritten, and keys set earlier but absent here stay.
    return Answer(state_, CloudCallKind::SetDefaults, [defaults](State& s) {
        for (const auto& [key, value] : defaults) s.defaults[key] = value;
        return true;
    });
}

CloudCallPtr LocalCloudRemoteConfig::Fetch(double cacheExpirationSeconds) {
    (void)cacheExpirationSeconds;  // the stand-in always asks "the server"
    // Set before the answer is queued, so a caller polling the status sees Pending right after the
    // call returns.
    state_->fetchStatus = CloudFetchStatus::Pending;
    return Answer(state_, CloudCallKind::Fetch, [](State& s) {
        // A configured failure is an ordinary completion with result false, not a faulted call;
        // values from an earlier fetch stay untouched.
        if (s.settings.fetchFailure != CloudFetchFailureReason::None) {
            s.fetchStatus = CloudFetchStatus::Failure;
            s.failureReason = s.settings.fetchFailure;
            return false;
        }
        s.fetched = s.settings.serverValues;
        s.hasFetched = true;
        s.fetchStatus = CloudFetchStatus::Success;
        s.failureReason = CloudFetchFailureReason::None;
        return true;
    });
}

CloudCallPtr LocalCloudRemoteConfig::Activate() {
    return Answer(state_, CloudCallKind::Activate, [](State& s) {
        // With nothing fetched since the last activation the result is false, and the active
        // values remain in use.
        if (s.settings.activationReportsFalse || !s.hasFetched) return false;
        s.active = s.fetched;
        s.hasFetched = false;
        return true;
    });
}

CloudFetchStatus LocalCloudRemoteConfig::LastFetchStatus() const { return state_->fetchStatus; }
CloudFetchFailureReason LocalCloudRemoteConfig::LastFetchFailureReason() const { return state_->failureReason; }

bool LocalCloudRemoteConfig::GetBoolean(std::string_view key) const {
    const std::string k(key);
    // An active value wins even when it reads as false; the default is consulted only when the key
    // is absent from the active values.
    if (auto it = state_->active.find(k); it != state_->active.end()) return ReadBoolean(*it);
    if (auto it = state_->defaults.find(k); it != state_->defaults.end()) return ReadBoolean(it->second);
    return false;
}

// Answers already queued read serverValues, fetchFailure and activationReportsFalse when they run,
// so they see the new settings.
void LocalCloudRemoteConfig::SetSettings(CloudRemoteConfigSettings settings) { state_->settings = std::move(settings); }
const CloudRemoteConfigSettings& LocalCloudRemoteConfig::Settings() const { return state_->settings; }

void LocalCloudRemoteConfig::Reset() {
    // A new state: answers still on their way belong to the old one and are dropped.
    auto settings = state_->settings;
    // Drops the defaults, the fetched and active values and the fetch status, while the settings
    // are carried over. CloudCalls still pending from before stay uncompleted.
    state_ = std::make_shared<State>();
    state_->settings = std::move(settings);
}

namespace {
ICloudRemoteConfig* installed = nullptr;
}

ICloudRemoteConfig& ICloudRemoteConfig::DefaultInstance() {
    if (installed) return *installed;
    // Built on the first request made with nothing installed, so the settings asset is not loaded
    // before then.
    static LocalCloudRemoteConfig standIn;
    return standIn;
}

void ICloudRemoteConfig::SetDefaultInstance(ICloudRemoteConfig* instance) { installed = instance; }

}  // namespace platform
