/*
 * Creates the analytics manager once, then answers the boot's polling from that manager's
 * IsInitialized flag or from a timeout. StartLoad must run first: until then IsLoaded stays false
 * and no time is counted.
 */
#include "game/liveops/AppInitializer.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/liveops/AnalyticsManager.h"

namespace game {

void AppInitializer::StartLoad(engine::Component&) {
    if (started_) return;
    started_ = true;
    timeStarted_ = engine::Engine::Current().RealTime();
    AnalyticsManager* manager = engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    // A manager that already existed keeps its place; this one removed itself: wait for that one.
    manager_ = manager->IsAlive() ? manager : AnalyticsManager::Instance();
}

bool AppInitializer::IsLoaded() {
    if (!started_) return false;
    // gaveUp_ latches the answer: after a timeout, later polls return true at once and the warning
    // is not logged again.
    if (gaveUp_ || (manager_ && manager_->IsInitialized)) return true;
    // With StartLoad at 2 s and a limit of 10, the first poll at 12 s or later gives up.
    if (engine::Engine::Current().RealTime() - timeStarted_ >= _startTimeout) {
        gaveUp_ = true;
        engine::Log::Warningf("AppInitializer: the analytics start-up did not finish within {} s; starting without it.",
                              _startTimeout);
        return true;
    }
    return false;
}

void AppInitializer::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["started"] = started_;
    out["gaveUp"] = gaveUp_;
}

}  // namespace game
