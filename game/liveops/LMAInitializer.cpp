/*
 * Fills ABTestVariables in two passes, local defaults in Start and fetched values in
 * FetchComplete, and tells the boot when it may go on. The fetch and the boot's polling run
 * independently and meet in _receivedSettings, which FetchComplete sets and IsLoaded reads. The
 * stored consent answer is checked ahead of the other conditions, so neither fetched values nor
 * the elapsed delay can start the game without it.
 */
#include "game/liveops/LMAInitializer.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/KeyValueStore.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/RemoteSwitchKeys.h"
#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"

namespace game {

namespace {

// Returns nullopt both for a missing key and for a value that will not convert, and logs which it
// was; the caller then leaves the switch as it stands.
std::optional<bool> ReadBoolean(std::string_view key) {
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

// Integer counterpart of ReadBoolean, with the same two ways to fail.
std::optional<std::int32_t> ReadInt(std::string_view key) {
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

// Each call moves the start time, so calling it again restarts the forced delay.
void LMAInitializer::StartLoad(engine::Component&) {
    _timeStarted = engine::Time::RealTime();
    _started = true;
}

bool LMAInitializer::IsLoaded() {
    // Read from the store on each poll, so an answer given while the boot waits is noticed at the
    // next one.
    if (engine::KeyValueStore::Current().GetInt(sdk::LMTrackingAutorization::GdprAnsweredKey, 0) != 1) return false;
    if (_receivedSettings) return true;
    // Before StartLoad the start counts as "now": the delay runs from the first poll.
    if (!_started) StartLoad(*this);
    const double elapsed = engine::Time::RealTime() - _timeStarted;
    // With the default 10 s and a start at 5 s, polls return true from 15 s on; an answer that
    // arrives later still changes the switches.
    return elapsed >= static_cast<double>(_forcedStartDelay);
}

void LMAInitializer::SetDefaultValues() {
    ABTestVariables::GemsEnabled = _defaultGemsEnabled;
    ABTestVariables::RwDestroyFlyingEnabled = _defaultIsRwDestroyFlying;
    ABTestVariables::RwChestsEnabled = _defaultIsRwChestsEnabled;
    ABTestVariables::ShowNoInternet = _defaultShowNoInternet;
    ABTestVariables::IntDelay = _defaultIntDelay;
    ABTestVariables::IntForceDelay = _defaultIntForceDelay;
    // Only 1 turns this switch on; 0, 2 or a negative number leaves it off, here and in
    // FetchComplete.
    ABTestVariables::NewVillageEnabled = _defaultMetaType == 1;
}

void LMAInitializer::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void LMAInitializer::Start() {
    // Comes before the fetch, so fetched values are not overwritten by defaults and readers have
    // values while the answer is pending.
    SetDefaultValues();
    const sdk::RemoteDefaults defaults{
        {std::string(kGemsEnabledKey), _defaultGemsEnabled},
        {std::string(kRwDestroyFlyingKey), _defaultIsRwDestroyFlying},
        {std::string(kRwChestsEnabledKey), _defaultIsRwChestsEnabled},
        {std::string(kShowNoInternetKey), _defaultShowNoInternet},
        {std::string(kIntDelayKey), _defaultIntDelay},
        {std::string(kIntForceDelayKey), _defaultIntForceDelay},
        {std::string(kMetaTypeKey), _defaultMetaType},
    };
    sdk::LMRemoteConfig::SetDefaultValues(defaults);
    // The callback holds a Ref instead of a bare this, so an answer arriving after the object is
    // destroyed does nothing.
    engine::Ref<LMAInitializer> self(this);
    sdk::LMRemoteConfig::FetchValue([self] {
        if (LMAInitializer* initializer = self.Get()) initializer->FetchComplete();
    });
}

void LMAInitializer::FetchComplete() {
    // A value that cannot be converted is skipped on its own: it would otherwise come back from
    // the cache at every start and hold each one up for the whole forced delay.
    if (auto v = ReadBoolean(kGemsEnabledKey)) ABTestVariables::GemsEnabled = *v;
    if (auto v = ReadBoolean(kRwDestroyFlyingKey)) ABTestVariables::RwDestroyFlyingEnabled = *v;
    if (auto v = ReadBoolean(kRwChestsEnabledKey)) ABTestVariables::RwChestsEnabled = *v;
    if (auto v = ReadBoolean(kShowNoInternetKey)) ABTestVariables::ShowNoInternet = *v;
    if (auto v = ReadInt(kIntDelayKey)) ABTestVariables::IntDelay = *v;
    if (auto v = ReadInt(kIntForceDelayKey)) ABTestVariables::IntForceDelay = *v;
    if (auto v = ReadInt(kMetaTypeKey)) ABTestVariables::NewVillageEnabled = *v == 1;
    // Set even if some values were skipped, so IsLoaded no longer waits for the forced delay; the
    // skipped switches keep what they held.
    _receivedSettings = true;
    engine::Log::Infof("Remote switches applied: {}", SwitchesJson().dump());
}

// The meta type appears as the derived boolean, under a name of its own, not as the fetched
// number.
nlohmann::json LMAInitializer::SwitchesJson() {
    return nlohmann::json{{kGemsEnabledKey, ABTestVariables::GemsEnabled},
                          {kRwDestroyFlyingKey, ABTestVariables::RwDestroyFlyingEnabled},
                          {kRwChestsEnabledKey, ABTestVariables::RwChestsEnabled},
                          {kShowNoInternetKey, ABTestVariables::ShowNoInternet},
                          {kIntDelayKey, ABTestVariables::IntDelay},
                          {kIntForceDelayKey, ABTestVariables::IntForceDelay},
                          {"newVillageEnabled", ABTestVariables::NewVillageEnabled}};
}

void LMAInitializer::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["receivedSettings"] = _receivedSettings;
    out["forcedStartDelay"] = _forcedStartDelay;
    out["switches"] = SwitchesJson();
}

}  // namespace game
