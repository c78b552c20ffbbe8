// game/liveops/CloudConfigInitializer.h — the boot service that brings up CloudConfigs: creates
// the persistent "CloudConfigs" object, waits (once per frame) until it is initialised, and
// reports loaded; the boot then removes this service's object (CloudConfigs stays).
#pragma once

#include "framework/boot/ServiceInitializer.h"

namespace game {

class CloudConfigInitializer : public framework::ServiceInitializer {
public:
    bool DestroyObjectInstance() const override { return true; }
    void StartLoad(engine::Component& caller) override;
    bool IsLoaded() override { return initialized_ && remoteConfigReady_; }

private:
    engine::Routine StartUpRoutine();

    bool initialized_ = false;
    bool remoteConfigReady_ = false;
    bool started_ = false;
};

}  // namespace game
