/*
 * Steps the cloud remote configuration through its start-up in one coroutine and then answers
 * reads of its boolean key. Initialize launches StartUpRoutine, which passes each vendor call to
 * Await and resumes when that call has completed or timed out. Until Initialized is set, reads
 * return the local default, which is also the one registered with the vendor.
 */
#include "game/liveops/CloudConfigs.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace game {

CloudConfigs* CloudConfigs::Instance() { return instance_.Get(); }

void CloudConfigs::Awake() {
    if (CloudConfigs* other = instance_.Get(); other && other != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

// Works once per instance: started_ is never cleared, and a second call returns with its
// onComplete dropped, so a later caller has to watch Initialized instead.
void CloudConfigs::Initialize(std::function<void()> onComplete) {
    if (started_) {
        engine::Log::Warning("CloudConfigs: the cloud configuration is already starting.");
        return;
    }
    started_ = true;
    StartRoutine(StartUpRoutine(std::move(onComplete)));
}

// Gives each call its own deadline: with the default of 10 s, a call begun at 100 s is abandoned
// at the first check from 110 s on, and four silent calls take about 40 s. Holding call by value
// keeps the raw pointer in the predicate usable; succeeded refers to a local of the awaiting
// routine, which stays suspended meanwhile.
engine::Routine CloudConfigs::Await(platform::CloudCallPtr call, const char* what, bool& succeeded) {
    const double deadline = engine::Time::RealTime() + callTimeoutSeconds;
    // A named awaiter: with g++ 12 a temporary one in the co_await frees its predicate's
    // captures twice (seen under AddressSanitizer).
    const platform::CloudCall* pending = call.get();
    engine::WaitUntil answered{[pending, deadline] { return pending->IsCompleted() || engine::Time::RealTime() >= deadline; }};
    co_await answered;
    succeeded = call->IsCompleted() && !call->IsFaulted();
    if (!call->IsCompleted()) {
        engine::Log::Errorf("CloudConfigs: {} did not answer within {} s; going on without it.", what, callTimeoutSeconds);
    } else if (call->IsFaulted()) {
        engine::Log::Errorf("CloudConfigs: {} failed: {}", what, call->Error());
    }
}

engine::Routine CloudConfigs::StartUpRoutine(std::function<void()> onComplete) {
    platform::ICloudRemoteConfig& remoteConfig = platform::ICloudRemoteConfig::DefaultInstance();
    const std::map<std::string, nlohmann::json> defaults{{UseOriginalTexturesKey, _useOriginalTextures}};
    bool ok = false;

    engine::Log::Info("CloudConfigs: ensuring the cloud configuration is initialised");
    co_await Await(remoteConfig.EnsureInitialized(), "ensuring initialisation", ok);

    engine::Log::Info("CloudConfigs: setting defaults");
    co_await Await(remoteConfig.SetDefaults(defaults), "setting defaults", ok);

    engine::Log::Info("CloudConfigs: fetching configs");
    co_await Await(remoteConfig.Fetch(0.0), "fetching", ok);

    // Each Await overwrites ok; the fetch is judged by the vendor's own status instead, and
    // activation is tried even after a failed fetch.
    const platform::CloudFetchStatus status = remoteConfig.LastFetchStatus();
    engine::Log::Infof("CloudConfigs: fetch status {}", platform::ToString(status));
    if (status != platform::CloudFetchStatus::Success)
        engine::Log::Errorf("CloudConfigs: fetch failed: {}", platform::ToString(remoteConfig.LastFetchFailureReason()));

    engine::Log::Info("CloudConfigs: activating configs");
    auto activation = remoteConfig.Activate();
    co_await Await(activation, "activating", ok);
    // Result is read only after a completed, unfaulted call, which is why the call was kept in a
    // variable.
    if (ok && activation->Result()) {
        engine::Log::Info("CloudConfigs: configs activated");
    } else {
        engine::Log::Error("CloudConfigs: activation failed");
    }

    // Set before the callback runs, so code in it already reads the vendor's value.
    Initialized = true;
    if (onComplete) onComplete();
}

bool CloudConfigs::GetUseOriginTextures() const {
    if (!Initialized) return _useOriginalTextures;
    return platform::ICloudRemoteConfig::DefaultInstance().GetBoolean(UseOriginalTexturesKey);
}

void CloudConfigs::DebugAllConfigs() const {
    engine::Log::Info("// All configs");
    (void)GetUseOriginTextures();
    engine::Log::Info("/////");
}

void CloudConfigs::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["initialized"] = Initialized;
}

}  // namespace game
