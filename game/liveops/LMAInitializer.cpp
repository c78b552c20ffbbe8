#include "game/liveops/LMAInitializer.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/KeyValueStore.h"
#include "game/liveops/ABTestVariables.h"
#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"

namespace game {

namespace {

std::optional<bool> ReadBoolean(const char* key) {
    auto value = sdk::LMRemoteConfig::GetValueByKey(key);
    if (!value) {
        engine::Log::Errorf("LMAInitializer: the remote value '{}' is missing.", key);
        return std::nullopt;
    }
    auto converted = sdk::ToBoolean(*value);
    if (!converted)
        engine::Log::Errorf("LMAInitializer: the remote value '{}' ({} \"{}\") is not a boolean; that switch keeps its "
                            "value.", key, sdk::KindName(*value), sdk::ToText(*value));
    return converted;
}

std::optional<std::int32_t> ReadInt(const char* key) {
    auto value = sdk::LMRemoteConfig::GetValueByKey(key);
    if (!value) {
        engine::Log::Errorf("LMAInitializer: the remote value '{}' is missing.", key);
        return std::nullopt;
    }
    auto converted = sdk::ToInt32(*value);
    if (!converted)
        engine::Log::Errorf("LMAInitializer: the remote value '{}' ({} \"{}\") is not a 32-bit integer; that switch "
                            "keeps its value.", key, sdk::KindName(*value), sdk::ToText(*value));
    return converted;
}

}  // namespace

void LMAInitializer::StartLoad(engine::Component&) {
    _timeStarted = engine::Time::RealTime();
    _started = true;
}

bool LMAInitializer::IsLoaded() {
    if (engine::KeyValueStore::Current().GetInt(sdk::LMTrackingAutorization::GdprAnsweredKey, 0) != 1) return false;
    if (_receivedSettings) return true;
    // Before StartLoad the start counts as "now": the delay runs from the first poll.
    if (!_started) StartLoad(*this);
    const double elapsed = engine::Time::RealTime() - _timeStarted;
    return elapsed >= static_cast<double>(_forcedStartDelay);
}

void LMAInitializer::SetDefaultValues() {
    ABTestVariables::GemsEnabled = _defaultGemsEnabled;
    ABTestVariables::RwDestroyFlyingEnabled = _defaultIsRwDestroyFlying;
    ABTestVariables::RwChestsEnabled = _defaultIsRwChestsEnabled;
    ABTestVariables::ShowNoInternet = _defaultShowNoInternet;
    ABTestVariables::IntDelay = _defaultIntDelay;
    ABTestVariables::IntForceDelay = _defaultIntForceDelay;
    ABTestVariables::NewVillageEnabled = _defaultMetaType == 1;
}

void LMAInitializer::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void LMAInitializer::Start() {
    SetDefaultValues();
    const sdk::RemoteDefaults defaults{
        {"gems_enabled", _defaultGemsEnabled},
        {"is_rw_destroy_flying", _defaultIsRwDestroyFlying},
        {"is_rw_chests_enabled", _defaultIsRwChestsEnabled},
        {"show_no_internet", _defaultShowNoInternet},
        {"int_delay", _defaultIntDelay},
        {"int_force_delay", _defaultIntForceDelay},
        {"meta_type", _defaultMetaType},
    };
    sdk::LMRemoteConfig::SetDefaultValues(defaults);
    engine::Ref<LMAInitializer> self(this);
    sdk::LMRemoteConfig::FetchValue([self] {
        if (LMAInitializer* initializer = self.Get()) initializer->FetchComplete();
    });
}

void LMAInitializer::FetchComplete() {
    // A value that cannot be converted is skipped on its own: it would otherwise come back from
    // the cache at every start and hold each one up for the whole forced delay.
    if (auto v = ReadBoolean("gems_enabled")) ABTestVariables::GemsEnabled = *v;
    if (auto v = ReadBoolean("is_rw_destroy_flying")) ABTestVariables::RwDestroyFlyingEnabled = *v;
    if (auto v = ReadBoolean("is_rw_chests_enabled")) ABTestVariables::RwChestsEnabled = *v;
    if (auto v = ReadBoolean("show_no_internet")) ABTestVariables::ShowNoInternet = *v;
    if (auto v = ReadInt("int_delay")) ABTestVariables::IntDelay = *v;
    if (auto v = ReadInt("int_force_delay")) ABTestVariables::IntForceDelay = *v;
    if (auto v = ReadInt("meta_type")) ABTestVariables::NewVillageEnabled = *v == 1;
    _receivedSettings = true;
}

void LMAInitializer::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["receivedSettings"] = _receivedSettings;
    out["forcedStartDelay"] = _forcedStartDelay;
}

}  // namespace game
