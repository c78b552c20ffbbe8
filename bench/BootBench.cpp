// The boot as a player meets it: a new process of the real executable, from its start to the
// first interactive frame of `Level` (the blocks exist and the HUD's buy button is live), offline,
// with the data folder of a returning player. Wall time from the spawn to the line the game
// prints at that frame (`--measure-boot`), so loading the program counts too.
//
// BM_BootProcess/window:0/cache:1   headless, generated assets read from the data folder's cache
// BM_BootProcess/window:0/cache:0   headless, every asset made afresh (`--no-asset-cache`)
// BM_BootProcess/window:1/...       windowed on SDL's offscreen driver: a GL context and a window
//                                   surface nobody sees (Mesa's software rasteriser on this machine)
// BM_BootProcess/window:2/...       windowed in a real X window on $DISPLAY (e.g. under Xvfb);
//                                   skipped when DISPLAY is not set
// Counters: `in_process_ms`, the game's own reading from main(); `frames`, frames to the level.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace {

struct BootRun {
    bool ok = false;
    double wallMs = 0.0;
    double inProcessMs = 0.0;
    double frames = 0.0;
};

enum WindowKind : int { kHeadless = 0, kOffscreen = 1, kX11 = 2 };

// Spawns the game with `args` and reads its standard output until the boot line.
BootRun RunOnce(const std::vector<std::string>& args, WindowKind window) {
    BootRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        close(out[0]);
        if (window != kHeadless) {
            setenv("SDL_VIDEODRIVER", window == kX11 ? "x11" : "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        std::vector<char*> argv;
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(GRAVELORN_BINARY, argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    const auto end = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
    if (reply.is_object() && reply.contains("interactive_ms")) {
        run.ok = true;
        run.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
        run.inProcessMs = reply["interactive_ms"].get<double>();
        run.frames = reply["frames"].get<double>();
    }
    return run;
}

void BM_BootProcess(benchmark::State& state) {
    const auto window = static_cast<WindowKind>(state.range(0));
    const bool cache = state.range(1) != 0;
    if (window == kX11 && !std::getenv("DISPLAY")) {
        state.SkipWithError("no X display (set DISPLAY, e.g. to an Xvfb server)");
        return;
    }
    testsupport::TempDir dir("gravelorn-boot");
    std::vector<std::string> args{GRAVELORN_BINARY, "--offline", "--measure-boot", "--data-dir", dir.Path().string()};
    if (window == kHeadless) args.emplace_back("--headless");
    if (!cache) args.emplace_back("--no-asset-cache");
    // A returning player: the first run wrote the saves and the cache.
    if (!RunOnce(args, window).ok) {
        state.SkipWithError("the game did not reach an interactive level");
        return;
    }
    double inProcess = 0.0, frames = 0.0;
    for (auto _ : state) {
        const BootRun run = RunOnce(args, window);
        if (!run.ok) {
            state.SkipWithError("the game did not reach an interactive level");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000.0);
        inProcess += run.inProcessMs;
        frames += run.frames;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["in_process_ms"] = inProcess / n;
    state.counters["frames"] = frames / n;
}
BENCHMARK(BM_BootProcess)
    ->ArgsProduct({{kHeadless, kOffscreen, kX11}, {1, 0}})
    ->ArgNames({"window", "cache"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
