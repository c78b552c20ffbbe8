// game/liveops/AppInitializer.h — the analytics start-up service of the boot: makes the
// persistent "AnalyticsManager" object and reports loaded once that manager is initialised.
//
// The social SDK is an outside service: if it has not started `_startTimeout` seconds of real
// time after StartLoad, the boot goes on without it (logged) rather than wait forever; the
// manager keeps trying in the background.
#pragma once

#include "engine/core/Handle.h"
#include "framework/boot/ServiceInitializer.h"

namespace game {

class AnalyticsManager;

class AppInitializer : public framework::ServiceInitializer {
public:
    float _startTimeout = 10.0f;  // editor-set

    void StartLoad(engine::Component& caller) override;
    bool IsLoaded() override;

    void Inspect(nlohmann::json& out) const override;

private:
    engine::Ref<AnalyticsManager> manager_;
    double timeStarted_ = 0.0;  // real seconds at StartLoad
    bool started_ = false, gaveUp_ = false;
};

}  // namespace game
