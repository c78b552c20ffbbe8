/*
 * Wraps the engine's time scale with a pause that sets it to 0 and later puts a remembered scale
 * back. With scale 2, pausing stores 2; a SetTimescale(0.5) meanwhile replaces it, and unpausing
 * applies 0.5.
 */
#include "framework/services/TimeManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/helpers/ServiceInstance.h"

namespace framework {

engine::Ref<TimeManager> TimeManager::instance_;

void TimeManager::Awake() {
    if (!ClaimServiceInstance(instance_, this, SecondInstance::Destroy)) return;
    lastTimeScale_ = engine::Engine::Current().TimeScale();
    _isPaused = lastTimeScale_ == 0.0f;
}

float TimeManager::Timescale() const { return engine::Engine::Current().TimeScale(); }

void TimeManager::SetTimescale(float scale) {
    if (!_isPaused) engine::Engine::Current().SetTimeScale(scale);
    lastTimeScale_ = scale;
    // During a pause this carries the requested scale, not the engine's 0.
    OnTimescaleChangedEvent.Raise(scale);
}

void TimeManager::SetPaused(bool paused) {
    if (paused == _isPaused) return;
    _isPaused = paused;
    engine::Engine& eng = engine::Engine::Current();
    if (paused) {
        // Read from the engine, so a scale set there directly is restored as well.
        lastTimeScale_ = eng.TimeScale();
        eng.SetTimeScale(0.0f);
    } else {
        eng.SetTimeScale(lastTimeScale_);
    }
    OnPauseEvent.Raise(paused);
}

void TimeManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["timescale"] = Timescale();
    out["lastTimeScale"] = lastTimeScale_;
    out["paused"] = _isPaused;
}

}  // namespace framework
