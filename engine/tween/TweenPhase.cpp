/*
 * Steps tweens from the engine's Tweens phase; the hook holds a reference and a raw pointer, so
 * both must outlive it.
 */
#include "engine/tween/TweenPhase.h"

#include "engine/core/Engine.h"
#include "engine/tween/TweenManager.h"

namespace engine {

void InstallTweenPhase(Engine& engine, TweenManager* manager) {
    engine.SetPhaseHook(Phase::Tweens, [&engine, manager] {
        TweenManager& m = manager ? *manager : TweenManager::Current();
        m.Step(engine.DeltaTime(), engine.UnscaledDeltaTime());
    });
}

}  // namespace engine
