// game/screens/NoInternetPanel.h — while the device has no network link, the mining level shows
// a blocking panel and locks the miners.
//
// Only when the remote switch ABTestVariables::ShowNoInternet is on. The link is read every
// second frame (engine::DeviceNetwork); the panel shows exactly while there is none, and each
// change of state (not the state found at the start) disables or enables every miner of the
// level's tools controller.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace game {

class NoInternetPanel : public engine::Component {
public:
    engine::Ref<engine::GameObject> _panelView;  // scene-set

    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;

private:
    engine::Routine CheckInternetConnection();

    bool hadConnection = true;
};

}  // namespace game
