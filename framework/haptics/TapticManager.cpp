/*
 * Turns a request for feedback into a device pattern, passing several gates on the way. The
 * manager checks the player's stored switch, the settings flag and the presence of a client, and
 * the client maps the type to a pattern and plays it. The switch lives in the data container, not
 * here, so this service holds only the client reference and the change event.
 */
#include "framework/haptics/TapticManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/helpers/ServiceInstance.h"
#include "framework/prefs/DataManager.h"

namespace framework {

// ---- PatternTapticClient -------------------------------------------------------------------

platform::HapticPattern PatternTapticClient::PatternFor(TapticType tapticType) {
    using platform::HapticPattern;
    // There is no default case, so compilers that check enum switches can report a type added
    // without a pattern. A number cast from outside the enumeration reaches the return after the
    // switch.
    switch (tapticType) {
        case TapticType::ImpactLight: return HapticPattern::LightImpact;
        case TapticType::ImpactMedium: return HapticPattern::MediumImpact;
        case TapticType::ImpactHeavy: return HapticPattern::HeavyImpact;
        case TapticType::NotificationSuccess: return HapticPattern::Success;
        case TapticType::NotificationWarning: return HapticPattern::Warning;
        case TapticType::NotificationError: return HapticPattern::Failure;
        case TapticType::Selection: return HapticPattern::MediumImpact;  // stronger than the plug-in's selection
        case TapticType::Soft: return HapticPattern::SoftImpact;
    }
    return HapticPattern::None;
}

platform::HapticOptions PatternTapticClient::Options() {
    platform::HapticOptions options;
    options.defaultToRegularVibrate = true;
    options.alsoRumble = false;
    options.routineHost = nullptr;
    options.controllerId = -1;
    return options;
}

void PatternTapticClient::Call(TapticType tapticType) {
    platform::HapticsDevice::Current().PlayPattern(PatternFor(tapticType), Options());
}

// ---- TapticManager -------------------------------------------------------------------------

engine::Ref<TapticManager> TapticManager::instance_;

namespace {
DataContainer* dataContainer() {
    DataManager* data = DataManager::Instance();
    if (!data) engine::Log::Error("TapticManager: the data service does not exist; the haptics switch reads as on.");
    return data ? &data->GetDataContainer() : nullptr;
}
}  // namespace

void TapticManager::Awake() {
    // Init runs only for the component that wins the claim, so a second instance never looks up a
    // client.
    if (ClaimServiceInstance(instance_, this, SecondInstance::DeactivateAndDestroy)) Init();
}

// No client configured: requests are dropped.
void TapticManager::Init() {
    _tapticClient = FindPrefabComponent<TapticClient>(AppCoreSettings::Instance().optionalManagers.tapticClient, "TapticManager");
}

bool TapticManager::TapticEnabled() const {
    DataContainer* data = dataContainer();
    return data ? data->TapticEnabled() : true;
}

void TapticManager::SetTapticEnabled(bool value) {
    // Without a data service the value is not stored, yet listeners are still told.
    if (DataContainer* data = dataContainer()) data->SetTapticEnabled(value);
    OnTapticEnabled.Raise(value);
}

void TapticManager::Play(TapticType tapticType) {
    // The stored switch is read on each request, so a change applies to the next one. If the data
    // service is absent, each request logs that error and continues as if switched on.
    if (!TapticEnabled()) return;
    if (!AppCoreSettings::Instance().optionalManagers.tapticEnabled) return;
    TapticClient* client = _tapticClient.Get();
    // A client name that is empty or cannot be resolved ends here, and the request is dropped
    // silently.
    if (!client) return;
    client->Call(tapticType);
}

void TapticManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    // Goes to the data service directly instead of through TapticEnabled(), so inspecting without
    // one logs nothing and simply omits the field.
    if (DataManager* data = DataManager::Instance()) out["tapticEnabled"] = data->GetDataContainer().TapticEnabled();
    TapticClient* client = _tapticClient.Get();
    out["client"] = client ? client->gameObject()->Name() : std::string();
    // The counters exist only when the current device is the recording one; with any other device
    // the cast gives null and both fields are left out. Before the first pattern, the count is
    // present but lastPattern is not.
    if (auto* recorder = dynamic_cast<platform::RecordingHapticsDevice*>(&platform::HapticsDevice::Current())) {
        out["patternsPlayed"] = recorder->PlayedCount();
        if (!recorder->Records().empty()) out["lastPattern"] = platform::ToString(recorder->Records().back().pattern);
    }
}

// ---- TapticButton --------------------------------------------------------------------------

void TapticButton::OnPointerClick(engine::PointerEventData&) { PlayHaptic(); }

}  // namespace framework
