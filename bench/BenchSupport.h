// What several benchmarks stand on: an engine with the game's phases over a null renderer, and the
// test for a runtime that has reached an interactive level.
#pragma once

#include <memory>

#include "app/Runtime.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Rendering.h"
#include "game/mining/LevelManager.h"
#include "game/mining/PrefsValueManager.h"

namespace bench {

// One engine on a simulated clock with physics, events, animation, tweens and the render
// traversal (null renderer), over a store and a tween manager of its own; the previous ones and
// the game's process state come back when it goes.
class HeadlessEngine {
public:
    HeadlessEngine() {
        previousStore_ = &engine::KeyValueStore::Current();
        engine::KeyValueStore::SetCurrent(&store_);
        previousTweens_ = engine::TweenManager::SetCurrent(&tweens_);
        renderer_ = engine::CreateNullRenderer();
        engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::SimulatedClock>());
        engine::InstallPhysics(*engine_);
        engine::InstallEventSystem(*engine_);
        engine::InstallAnimation(*engine_);
        engine::InstallRendering(*engine_, *renderer_);
        engine::InstallTweenPhase(*engine_, &tweens_);
    }
    ~HeadlessEngine() {
        engine_.reset();
        engine::TweenManager::SetCurrent(previousTweens_);
        engine::KeyValueStore::SetCurrent(previousStore_);
        game::PrefsValueManager::ResetProcessState();
        game::LevelManager::ResetProcessState();
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    engine::Engine& Engine() { return *engine_; }
    engine::KeyValueStore& Store() { return store_; }

private:
    engine::KeyValueStore store_;
    engine::TweenManager tweens_;
    engine::KeyValueStore* previousStore_ = nullptr;
    engine::TweenManager* previousTweens_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<engine::Engine> engine_;
};

// The level is loaded and the player can buy a miner.
inline bool InLevel(app::Runtime& runtime) {
    if (runtime.Engine().ActiveScene().Name() != "Level") return false;
    game::LevelManager* level = game::LevelManager::Instance();
    if (!level || !level->CurrentBlocksGroup()) return false;
    engine::GameObject* buy = runtime.Engine().Find("UI/HUD/BuyButton");
    return buy && buy->ActiveInHierarchy();
}

}  // namespace bench
