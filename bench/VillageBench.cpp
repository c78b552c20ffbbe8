// The village headless: frames per second and heap allocations per frame with the character
// walking a loop round the plaza and every villager of the five finished sites wandering, on one
// core with the null renderer; and the cost of one path over the island's baked walkable mesh.
//
// Everything of the scene runs: movement and the character controller, the player's footsteps
// through the pooled audio streams (on the null audio output), trigger volumes, the camera,
// villagers' paths and animation, the badges' and pointer's tweens and the render traversal.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "BenchSupport.h"
#include "content/audio/SoundSynth.h"
#include "content/mining/LevelScene.h"
#include "content/village/VillageScene.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Rendering.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"
#include "framework/audio/SFXManager.h"
#include "framework/prefs/DataManager.h"
#include "framework/prefs/JsonManager.h"
#include "framework/services/FrameworkPrefabs.h"
#include "framework/services/TimeManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/PrefsValueManager.h"

namespace {

// One engine with the village loaded, every site paid for and finished.
class Village {
public:
    Village() {
        engine::Engine& e = host_.Engine();
        e.SetPhaseHook(engine::Phase::Audio, [this] { audio_.System().Advance(host_.Engine().UnscaledDeltaTime()); });
        // The audio services the boot makes (each keeps itself across scenes), and the footsteps.
        framework::RegisterFrameworkPrefabs();
        engine::GameObject::Create("TimeManager")->AddComponent<framework::TimeManager>();
        engine::GameObject::Create("JsonManager")->AddComponent<framework::JsonManager>();
        engine::GameObject::Create("DataManager")->AddComponent<framework::DataManager>();
        engine::GameObject::Create("AudioGroupManager")->AddComponent<framework::AudioGroupManager>();
        engine::GameObject::Create("AudioSettingsManager")->AddComponent<framework::AudioSettingsManager>();
        engine::GameObject::Create("AudioStreamManager")->AddComponent<framework::AudioStreamManager>();
        auto* sfx = engine::GameObject::Create("SFXManager")->AddComponent<framework::SFXManager>();
        sfx->footSteps = content::SoundSynth::Clips().footSteps;
        engine::DontDestroyOnLoad(sfx->gameObject());
        e.RunFrames(1);
        for (const content::VillagePlan& plan : content::VillagePlans()) {
            host_.Store().SetInt(plan.name + "Point_Cost", 0);
            host_.Store().SetInt(plan.name + "_currentBlockIndex", 100000);
        }
        e.RegisterScene("VillageLevel", content::BuildVillageScene);
        e.LoadScene("VillageLevel");
        e.RunFrames(120);  // the villagers grow up and set off
    }

    // The stick goes round a square: a second each east, north, west and south.
    void Frame() {
        static constexpr float kAxes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const auto& axes = kAxes[(frame_++ / 60) % 4];
        engine::Input& input = host_.Engine().GetInput();
        input.SetVirtualAxis("Horizontal", axes[0]);
        input.SetVirtualAxis("Vertical", axes[1]);
        host_.Engine().Frame();
    }
    engine::Engine& Engine() { return host_.Engine(); }

private:
    engine::ScopedAudioSystem audio_;
    bench::HeadlessEngine host_;
    long frame_ = 0;
};

void BM_VillageWalkingWithVillagers(benchmark::State& state) {
    Village village;
    // A minute first: every villager has walked and rested, every path and buffer is sized.
    for (int i = 0; i < 3600; ++i) village.Frame();
    const auto before = bench::AllocationCount();
    for (auto _ : state) village.Frame();
    // Read before the counters are set: filling the counter map allocates too.
    const auto allocations = bench::AllocationCount() - before;
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VillageWalkingWithVillagers);

// One path across the island (spawn to the pier, round the hall) on the village's own mesh.
void BM_VillagePathAcrossTheIsland(benchmark::State& state) {
    Village village;
    engine::NavMeshSurface* surface = engine::NavMeshSurface::Active();
    if (!surface) {
        state.SkipWithError("the village has no navigation surface");
        return;
    }
    std::vector<glm::vec3> corners;
    corners.reserve(64);
    const auto before = bench::AllocationCount();
    for (auto _ : state) {
        const bool found = surface->Mesh().FindPath(content::kVillageSpawn, {0.0f, 0.0f, 27.0f}, corners);
        benchmark::DoNotOptimize(found);
    }
    const auto allocations = bench::AllocationCount() - before;
    state.counters["corners"] = static_cast<double>(corners.size());
    state.counters["allocs_per_path"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VillagePathAcrossTheIsland);

}  // namespace
