// The mining level headless: frames per second and heap allocations per frame of the shipped
// level with five miners mining (also with keys and gems in the stack), on one core with the null
// renderer.
//
// The sound registry is silent here (the one-shots go through the framework's pooled audio
// streams, measured in AudioBench); everything else of the level runs: strikes and their income,
// crack tweens, animation, particles, physics steps, pointer routing and the render traversal.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "BenchSupport.h"
#include "content/mining/LevelScene.h"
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
#include "framework/audio/SFXManager.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/Pickups.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"

namespace {

// One engine with the level loaded and five miners of levels 1..5 in the row.
class MiningLevel {
public:
    MiningLevel(float blockHealth, int levelIndex) {
        engine::Engine& e = host_.Engine();
        // A silent registry takes the place of the boot's.
        engine::DontDestroyOnLoad(engine::GameObject::Create("SFXManager")->AddComponent<framework::SFXManager>()->gameObject());
        e.RunFrames(1);

        content::RegisterMiningPrefabs();
        settings_ = content::MiningLevelSettings();
        settings_->basePlatformHealth = blockHealth;
        e.RegisterScene("Level", [this, levelIndex](engine::SceneBuild&) {
            content::LevelWorld world = content::BuildLevelWorld();
            world.levelManager->testLevelEnable = true;
            world.levelManager->testLevel = settings_->levels[static_cast<std::size_t>(levelIndex)];
        });
        Reload();
    }

    // A fresh load of the level with its five miners, past the spawn scale-ups.
    void Reload() {
        host_.Store().DeleteAll();
        host_.Engine().LoadScene("Level");
        host_.Engine().RunFrames(2);
        game::ToolsController* tools = game::LevelManager::Instance()->GetToolsController();
        for (int i = 0; i < 5; ++i) tools->Tools()[static_cast<std::size_t>(i)]->TrySpawnTool(i + 1);
        host_.Engine().RunFrames(60);
    }
    bool BlocksLeft() const {
        const game::BlocksGroup* group = game::LevelManager::Instance()->CurrentBlocksGroup();
        return group && group->CurrentBlock();
    }
    void Frame() { host_.Engine().Frame(); }
    // Plays the stack to its end `times` over: the lists and pools that breaks use grow to their
    // steady size before anything is measured.
    void PlayThrough(int times) {
        for (int i = 0; i < times; ++i) {
            for (int frame = 0; frame < 100'000 && BlocksLeft(); ++frame) Frame();
            Reload();
        }
    }

private:
    bench::HeadlessEngine host_;
    std::shared_ptr<game::LevelSettings> settings_;
};

void Report(benchmark::State& state, std::uint64_t allocations) {
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Steady mining: the blocks never break, so every frame is strikes, income and animation.
void BM_MiningFiveMiners(benchmark::State& state) {
    MiningLevel level(1e9f, static_cast<int>(state.range(0)));
    const auto before = bench::AllocationCount();
    for (auto _ : state) level.Frame();
    Report(state, bench::AllocationCount() - before);
}
BENCHMARK(BM_MiningFiveMiners)->Arg(0)->Arg(11)->ArgName("template");

// Mining with breaks: light blocks break every second or so (pieces, money, the row moving
// down); the level is loaded again, outside the measurement, when its blocks run out. Two
// run-throughs of the stack come first, so the count is of steady play.
void BM_MiningFiveMinersBreaking(benchmark::State& state) {
    MiningLevel level(20.0f, static_cast<int>(state.range(0)));
    level.PlayThrough(2);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        if (!level.BlocksLeft()) {
            state.PauseTiming();
            level.Reload();
            state.ResumeTiming();
        }
        const auto before = bench::AllocationCount();
        level.Frame();
        allocations += bench::AllocationCount() - before;
    }
    Report(state, allocations);
}
BENCHMARK(BM_MiningFiveMinersBreaking)->Arg(11)->ArgName("template");

// Steady mining with the stack's pick-ups out: the gems switch on (every middle block holds a
// spinning gem or two) and the template's keys spinning and pulsing (one in the first template,
// three in the last).
void BM_MiningWithKeysAndGems(benchmark::State& state) {
    game::ABTestVariables::GemsEnabled = true;
    {
        MiningLevel level(1e9f, static_cast<int>(state.range(0)));
        std::vector<game::Gem*> gems;
        std::vector<game::Key*> keys;
        if (engine::GameObject* controller = engine::Engine::Current().Find("GemsController"))
            controller->GetComponentsInChildren(gems, false);
        game::LevelManager::Instance()->CurrentBlocksGroup()->gameObject()->GetComponentsInChildren(keys, false);
        const auto before = bench::AllocationCount();
        for (auto _ : state) level.Frame();
        Report(state, bench::AllocationCount() - before);
        state.counters["gems"] = static_cast<double>(gems.size());
        state.counters["keys"] = static_cast<double>(keys.size());
    }
    game::ABTestVariables::GemsEnabled = false;
}
BENCHMARK(BM_MiningWithKeysAndGems)->Arg(0)->Arg(11)->ArgName("template");

}  // namespace
