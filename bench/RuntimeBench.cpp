// The whole game headless, as the executable runs it with --headless: the runtime with every
// facility (store flushes, tweens, audio mixing into the null output, the SDK stand-ins, the
// render traversal), booted from InitScene into the mining level, offline, in a fresh data folder.
//
// BM_HeadlessBootToLevel: wall time from an empty process state to the first interactive frame
//   of `Level` (its blocks and miners' row exist and the HUD's buy button is live).
// BM_HeadlessFiveMiners: frames per second of the level with five miners mining, blocks breaking
//   (20 health), on whatever core the run is pinned to; heap allocations per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "AllocCounter.h"
#include "BenchSupport.h"
#include "app/Runtime.h"
#include "content/mining/LevelScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "support/AppOptions.h"
#include "support/TempDir.h"

namespace {

// Frames until the level is interactive; false when it never gets there.
bool RunToLevel(app::Runtime& runtime) {
    runtime.Start();
    for (int i = 0; i < 200'000; ++i) {
        runtime.Frame();
        if (bench::InLevel(runtime)) return true;
    }
    return false;
}

void BM_HeadlessBootToLevel(benchmark::State& state) {
    engine::Log::SetEcho(false);
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::TempDir dir("gravelorn-bench");
        state.ResumeTiming();
        {
            app::Runtime runtime(testsupport::OfflineHeadless(dir.Path(), 7));
            if (!RunToLevel(runtime)) state.SkipWithError("the level never became interactive");
            state.PauseTiming();
        }
        game::ABTestVariables::ResetProcessState();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeadlessBootToLevel)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HeadlessFiveMiners(benchmark::State& state) {
    engine::Log::SetEcho(false);
    testsupport::TempDir dir("gravelorn-bench");
    {
        app::Runtime runtime(testsupport::OfflineHeadless(dir.Path(), 7));
        // Light blocks, so breaks (pieces, money, the row moving down) happen every second or so.
        content::MiningLevelSettings()->basePlatformHealth = 20.0f;
        if (!RunToLevel(runtime)) {
            state.SkipWithError("the level never became interactive");
            return;
        }
        auto spawnRow = [&] {
            game::ToolsController* tools = game::LevelManager::Instance()->GetToolsController();
            for (int i = 0; i < 5; ++i) tools->Tools()[static_cast<std::size_t>(i)]->TrySpawnTool(i + 1);
            for (int i = 0; i < 60; ++i) runtime.Frame();
        };
        spawnRow();
        std::uint64_t allocations = 0;
        for (auto _ : state) {
            const game::BlocksGroup* group = game::LevelManager::Instance()->CurrentBlocksGroup();
            if (!group || !group->CurrentBlock()) {
                // The stack ran out: a fresh load of the level, outside the measurement.
                state.PauseTiming();
                runtime.Engine().LoadScene("Level");
                for (int i = 0; i < 2; ++i) runtime.Frame();
                spawnRow();
                state.ResumeTiming();
            }
            const auto before = bench::AllocationCount();
            runtime.Frame();
            allocations += bench::AllocationCount() - before;
        }
        state.counters["frames_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    }
    game::ABTestVariables::ResetProcessState();
}
BENCHMARK(BM_HeadlessFiveMiners);

}  // namespace
