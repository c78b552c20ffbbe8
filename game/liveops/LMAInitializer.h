// game/liveops/LMAInitializer.h — the publisher SDK start-up service of the boot: registers the
// game's remote-config defaults, asks for a fetch, copies the answers into ABTestVariables and
// tells the boot when the game may start.
//
// IsLoaded() is true exactly when the stored "isGdrpAnswered" is 1 (the consent module writes it)
// and either the remote answers were applied or `_forcedStartDelay` seconds of real time passed
// since StartLoad. There is no bound on the wait for consent: the player must answer.
//
// FetchComplete converts each value in a fixed order (booleans: ToBoolean, integers: ToInt32,
// see sdk/remoteconfig/RemoteValue.h); a value that cannot be converted stops the copy there
// (earlier switches keep their new values, later ones their defaults), is logged, and the
// answers do not count as received, so the start waits for the forced delay.
//
// The service keeps its object across scene changes: the fetch may answer long after the boot
// scene is gone, and its answer still reaches ABTestVariables.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

#include "framework/boot/ServiceInitializer.h"

namespace game {

class LMAInitializer : public framework::ServiceInitializer {
public:
    // Editor-set values (the prefab may change them).
    float _forcedStartDelay = 10.0f;
    bool _defaultGemsEnabled = false;
    bool _defaultIsRwDestroyFlying = false;
    bool _defaultIsRwChestsEnabled = false;
    bool _defaultShowNoInternet = true;
    std::int32_t _defaultIntDelay = 60;
    std::int32_t _defaultIntForceDelay = 75;
    std::int32_t _defaultMetaType = 0;

    void StartLoad(engine::Component& caller) override;
    bool IsLoaded() override;

    void SetDefaultValues();
    void FetchComplete();

    bool ReceivedSettings() const { return _receivedSettings; }
    // ABTestVariables as they are now, by remote key (for the log and the automation `find`).
    static nlohmann::json SwitchesJson();
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;

private:
    bool _receivedSettings = false;
    double _timeStarted = 0.0;  // real seconds at StartLoad
    bool _started = false;
};

}  // namespace game
