// The windowed game's frame on the GL renderer, as a player's machine runs it: the runtime booted
// offline into the mining level with five miners mining and blocks breaking, drawn into a window
// of the given size on the real clock, frame after frame with no pacing.
//
// Each measured frame is the runtime's whole frame (events, game, the render traversal, the GL
// work, the present) followed by Renderer::Finish, which waits for the software rasteriser's
// threads: the time is what the frame costs, not what submitting it costs. Counters give the
// median and the 99th percentile of the frame times, the CPU time of all the process's threads per
// frame (the work, which a busy machine does not inflate as it does the wall time), the main
// thread's share of it (the part no other core can take) and the process's peak resident memory (of every benchmark run so far in the process: run one size per
// process to read it).
//
// The window: a real one when DISPLAY is set (e.g. under Xvfb), else SDL's offscreen driver (EGL
// on Mesa's software rasteriser; its surface is not a real window: a frame drawn straight into it
// costs the heap a lot more than a real window's does, so read memory under X). Run with
// LP_NUM_THREADS=<cores> when the process is pinned to fewer cores than the machine has.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/Runtime.h"
#include "content/mining/LevelScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Rendering.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "support/TempDir.h"

namespace {

void SpawnRow() {
    game::ToolsController* tools = game::LevelManager::Instance()->GetToolsController();
    for (int i = 0; i < 5; ++i) tools->Tools()[static_cast<std::size_t>(i)]->TrySpawnTool(i + 1);
}

// Peak resident set of the process in MB (VmHWM), 0 when unknown.
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// CPU time of the calling thread so far, in ms: the game and the GL driver's own work on the
// main thread (software GL shades vertices and sorts triangles into tiles there), which no other
// core can take over.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// CPU time of every thread of the process so far (the rasteriser's included), in ms.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Resident MB of the GL driver's own libraries (Mesa's rasteriser and LLVM's code generator):
// the part of the driver's memory that has a name in the process's map.
double DriverLibrariesResidentMb() {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool driver = false;
    double kb = 0.0;
    while (std::getline(smaps, line)) {
        const std::string first = line.substr(0, line.find(' '));
        if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {  // a mapping's header
            driver = line.find("libLLVM") != std::string::npos || line.find("_dri.so") != std::string::npos ||
                     line.find("libgallium") != std::string::npos || line.find("libglapi") != std::string::npos;
        } else if (driver && line.rfind("Rss:", 0) == 0) {
            kb += std::stod(line.substr(4));
        }
    }
    return kb / 1024.0;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Args: window width, height, 3D render scale in percent (0: the renderer's own choice).
void BM_WindowedMiningFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    if (!getenv("DISPLAY") && !getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    testsupport::TempDir dir("gravelorn-bench");
    std::vector<double> frames;
    engine::RenderStats stats;
    frames.reserve(static_cast<std::size_t>(state.max_iterations));
    {
        app::Options options;
        options.offline = true;
        options.dataDir = dir.Path();
        options.seed = 7;
        options.windowWidth = static_cast<int>(state.range(0));
        options.windowHeight = static_cast<int>(state.range(1));
        options.renderScale = static_cast<float>(state.range(2)) / 100.0f;
        app::Runtime runtime(options);
        engine::RenderSystem* system = engine::RenderSystem::Current();
        if (!system || system->GetRenderer().IsNull()) {
            state.SkipWithError("no OpenGL 3.3 window on this machine");
            return;
        }
        engine::Renderer& renderer = system->GetRenderer();
        // Light blocks, so breaks (pieces, money, the row moving down) happen every second or so.
        content::MiningLevelSettings()->basePlatformHealth = 20.0f;
        runtime.Start();
        bool ready = false;
        for (int i = 0; i < 20'000 && !ready; ++i) {
            runtime.Frame();
            ready = bench::InLevel(runtime);
        }
        if (!ready) {
            state.SkipWithError("the level never became interactive");
            return;
        }
        SpawnRow();
        for (int i = 0; i < 120; ++i) runtime.Frame();  // shaders, uploads, glyphs, the miners' arrival
        renderer.Finish();

        using clock = std::chrono::steady_clock;
        double cpuMs = 0.0, mainCpuMs = 0.0;
        for (auto _ : state) {
            const game::BlocksGroup* group = game::LevelManager::Instance()->CurrentBlocksGroup();
            if (!group || !group->CurrentBlock()) {
                // The stack ran out: a fresh load of the level, outside the measurement.
                state.PauseTiming();
                runtime.Engine().LoadScene("Level");
                for (int i = 0; i < 2; ++i) runtime.Frame();
                SpawnRow();
                for (int i = 0; i < 60; ++i) runtime.Frame();
                renderer.Finish();
                state.ResumeTiming();
            }
            const double cpuStart = ProcessCpuMs(), mainStart = ThreadCpuMs();
            const auto start = clock::now();
            runtime.Frame();
            renderer.Finish();
            frames.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
            cpuMs += ProcessCpuMs() - cpuStart;
            mainCpuMs += ThreadCpuMs() - mainStart;
        }
        state.counters["cpu_ms_per_frame"] = cpuMs / static_cast<double>(frames.size());
        state.counters["main_cpu_ms_per_frame"] = mainCpuMs / static_cast<double>(frames.size());
        stats = renderer.Stats();
    }
    game::ABTestVariables::ResetProcessState();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["render_scale"] = stats.renderScale;
    state.counters["median_ms"] = Percentile(frames, 0.5);
    state.counters["p99_ms"] = Percentile(frames, 0.99);
    state.counters["peak_rss_mb"] = PeakResidentMb();
    state.counters["driver_libs_rss_mb"] = DriverLibrariesResidentMb();
}
BENCHMARK(BM_WindowedMiningFrame)
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 100})
    ->Args({540, 960, 0})
    ->ArgNames({"w", "h", "scale"})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
