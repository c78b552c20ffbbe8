/*
 * Polls the device's network link in an endless routine, mirrors it on the panel and passes
 * changes on to the level's tools.
 */
#include "game/screens/NoInternetPanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/net/NetworkReachability.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/LevelManager.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"

namespace game {

void NoInternetPanel::Start() {
    if (!ABTestVariables::ShowNoInternet) return;
    // Sampled before the loop starts, so the first pass compares against a real reading and not
    // the field's default.
    hadConnection = engine::DeviceNetwork::IsReachable();
    StartRoutine(CheckInternetConnection());
}

engine::Routine NoInternetPanel::CheckInternetConnection() {
    for (;;) {
        co_await engine::NextFrame{};
        const bool connected = engine::DeviceNetwork::IsReachable();
        if (engine::GameObject* panel = _panelView.Get()) panel->SetActive(!connected);
        // Tools are touched on a change alone, while the panel is set on every pass.
        if (connected != hadConnection) {
            const LevelManager* level = LevelManager::Instance();
            if (const ToolsController* tools = level ? level->GetToolsController() : nullptr) {
                for (const engine::Ref<Tool>& tool : tools->Tools()) {
                    if (Tool* t = tool.Get()) connected ? t->EnableInteract() : t->DisableInteract();
                }
            }
            // Updated even when no tools controller was found, so that change is not sent again
            // later.
            hadConnection = connected;
        }
        co_await engine::NextFrame{};
    }
}

void NoInternetPanel::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["hadConnection"] = hadConnection;
}

}  // namespace game
