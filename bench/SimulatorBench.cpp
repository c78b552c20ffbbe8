// The balance lab's worker: simulated seconds of play per real second for one scripted player on
// one core (the lab runs one such worker per core), at the lab's frame rate (30, the default) and
// for comparison at the game's own 60 and at 15. The run includes each session's cold start; the
// generated assets are made beforehand, as the lab makes them once before it starts its players,
// and the save folder is where the lab puts its players' saves.
#include <benchmark/benchmark.h>

#include "app/BalanceLab.h"
#include "app/PlayerProfiles.h"
#include "app/Runtime.h"
#include "app/Simulator.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

void BM_LabWorker(benchmark::State& state, const char* profileName) {
    const int levels = static_cast<int>(state.range(0));
    const double frameRate = static_cast<double>(state.range(1));
    double gameSeconds = 0.0;
    engine::Log::SetEcho(false);
    app::WarmUpGeneratedAssets();
    for (auto _ : state) {
        testsupport::TempDir dir("gravelorn-bench", app::LabSavesParent());
        app::Options options;
        options.headless = true;
        options.offline = true;
        options.dataDir = dir.Path();
        options.seed = 1;
        app::SimulationOptions sim;
        sim.levels = levels;
        sim.profile = app::PersonalProfile(*app::FindPlayerProfile(profileName), 1);
        sim.csv = dir.Path() / "rows.csv";
        sim.frameRate = frameRate;
        double played = 0.0;  // the player's time, the village and the win pages included
        sim.onLevel = [&played](const app::LevelRow& row) { played = row.playMinutes * 60.0; };
        if (app::RunSimulation(options, sim) != 0) state.SkipWithError("the scripted player did not win every level");
        gameSeconds += played;
    }
    engine::Log::SetEcho(true);
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(BM_LabWorker, casual, "casual")
    ->ArgNames({"levels", "fps"})
    ->Args({10, 30})
    ->Args({10, 60})
    ->Args({10, 15})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LabWorker, idle, "idle")
    ->ArgNames({"levels", "fps"})
    ->Args({10, 30})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
