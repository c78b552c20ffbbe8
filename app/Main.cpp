/*
 * Turns the command line into either a balance-lab run or one game, and drives that game until it
 * ends. Options are parsed into plain values first; with a level count to simulate they go to the
 * lab, whose result becomes the exit status. Otherwise one Runtime is built, started and handed to
 * a single driver: commands from a script, commands from standard input, or the real-time loop.
 * Whichever driver ran, Runtime::Quit follows before the Runtime is destroyed.
 */
#include "app/Main.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include <fmt/format.h>

#include "app/Automation.h"
#include "app/BalanceLab.h"
#include "app/PlayerProfiles.h"
#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace app {

namespace {

// Reads commands until the input ends or `quit`; frames advance only when a command asks.
int runCommands(Runtime& runtime, std::istream& in) {
    Automation automation(runtime);
    std::string line;
    // Quit is tested before reading, so a quit command ends the loop without waiting for another
    // line. Each reply is flushed at once, since a program driving the game through a pipe may
    // wait for it before sending the next command.
    while (!automation.QuitRequested() && Automation::ReadLine(in, line))
        std::cout << automation.HandleLine(line) << '\n' << std::flush;
    return 0;
}

// Real time, paced to the target frame rate, until something asks to quit. With `measureBoot`
// it stops at the first interactive frame of the level and prints how long the boot took.
int runLoop(Runtime& runtime, bool measureBoot, std::chrono::steady_clock::time_point started) {
    engine::Engine& e = runtime.Engine();
    using clock = std::chrono::steady_clock;
    // The moment the next frame is due. It moves on by fixed steps, not from the end of each
    // frame, so the time a frame takes is made up by a shorter sleep.
    auto next = clock::now();
    while (!e.QuitRequested()) {
        runtime.Frame();
        // Tested right after the frame and before any pacing, so no sleep follows the last frame
        // and a headless run can be measured too.
        if (measureBoot && runtime.LevelInteractive()) {
            const double ms = std::chrono::duration<double, std::milli>(clock::now() - started).count();
            std::cout << fmt::format(R"({{"interactive_ms":{:.2f},"frames":{}}})", ms, e.FrameCount()) << std::endl;
            break;
        }
        if (runtime.SimulatedClock()) continue;  // headless: as fast as it goes
        // A target of zero or less counts as 60, which also keeps the division below away from
        // zero.
        const int fps = e.TargetFrameRate() > 0 ? e.TargetFrameRate() : 60;
        if (runtime.SwapPacesFrames() || runtime.LoadingUnpaced()) {
            // Vsync already waited for the display (a second wait would miss the next refresh),
            // or the boot's loading screen goes on to its next step at once.
            next = clock::now();
            // With the due time just set to now, the timer starts afresh from this frame if it has
            // to take over again.
            continue;
        }
        // Whole microseconds: at 60 frames per second the step is 16666.
        next += std::chrono::microseconds(1'000'000 / fps);
        const auto now = clock::now();
        // A late frame drops its debt. With a step of 16.7 ms, a frame of 50 ms resets the due
        // time to now, where keeping the old schedule would make the following frames rush through
        // without a sleep.
        if (next > now) std::this_thread::sleep_until(next);
        else next = now;
    }
    return 0;
}

}  // namespace

int Main(int argc, char** argv) {
    // Taken before the options are parsed and the Runtime is built, so the time printed by
    // --measure-boot covers both.
    const auto started = std::chrono::steady_clock::now();
    CLI::App cli{"Gravelorn: an idle mining and merge game"};
    Options options;
    bool control = false;
    std::string script, dataDir;
    std::uint64_t seed = 0;
    cli.add_flag("--headless", options.headless, "No window or sound; a simulated clock at 60 frames per second");
    cli.add_option("--data-dir", dataDir, "Folder for saves and caches (default: $XDG_DATA_HOME/gravelorn)");
    // The option object is kept so that a given seed of 0 can be told from no seed at all.
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the game's random generator");
    cli.add_flag("--control", control, "Read automation commands (JSON lines) from standard input");
    cli.add_option("--script", script, "Read automation commands from a file")->check(CLI::ExistingFile);
    cli.add_option("--scene", options.firstScene, "Start in this scene instead of booting (e.g. Gallery)");
    cli.add_flag("--developer", options.developer, "Developer shortcuts and cheats");
    cli.add_flag("--fullscreen", options.fullscreen, "Windowed: fill the desktop (F11 switches while playing)");
    cli.add_option("--render-scale", options.renderScale,
                   "3D resolution as a fraction of the screen's, 0.25..1, the UI always sharp (default: chosen "
                   "for the machine, full on a GPU)")
        ->check(CLI::Range(0.25f, 1.0f));
    bool noVsync = false;
    cli.add_flag("--no-vsync", noVsync, "Windowed: do not wait for the display; the game's frame rate holds the pace");
    cli.add_flag("--offline", options.offline, "Reach no outside web service (the start-up takes its offline path)");
    bool measureBoot = false;
    cli.add_flag("--measure-boot", measureBoot,
                 "Quit at the first interactive frame of the level and print the boot's milliseconds (JSON)");
    bool noAssetCache = false;
    cli.add_flag("--no-asset-cache", noAssetCache, "Make the generated pictures and sounds afresh; read and write no cache");
    std::string window;
    cli.add_option("--window", window, "Window size WxH; headless, the screen size pictures are taken at (e.g. 1080x2400)")
        ->check([](const std::string& text) {
            // CLI11 takes an empty string from a check as success and other text as the error
            // message. The sizes parsed here are thrown away and read again after parsing.
            int w = 0, h = 0;
            return ParseWindowSize(text, w, h) ? std::string() : "expected WxH with sides 1..8192, got '" + text + "'";
        });
    LabOptions lab;
    int simulate = 0;
    std::string report, settings, compare;
    cli.add_option("--simulate", simulate, "Balance lab: play N levels headless with scripted players and write a report")
        ->check(CLI::Range(1, 10000));
    cli.add_option("--players", lab.players, "Balance lab: how many players (player i has seed --seed + i)")
        ->check(CLI::Range(1, 100000));
    cli.add_option("--first-player", lab.firstPlayer, "Balance lab: the first player's number (with --players 1: replay it)")
        ->check(CLI::Range(0, 1000000));
    cli.add_option("--profile", lab.profile, "Balance lab: the players' habits: " + PlayerProfileNames());
    cli.add_option("--jobs", lab.jobs, "Balance lab: processes at a time (default: every core)")->check(CLI::Range(1, 1024));
    cli.add_option("--report", report, "Balance lab: the report folder (default balance-report)");
    cli.add_option("--settings", settings, "Balance lab: a tuning file instead of assets/LevelSettings.json")
        ->check(CLI::ExistingFile);
    cli.add_option("--compare", compare, "Balance lab: a second tuning file, played over the same seeds")
        ->check(CLI::ExistingFile);
    cli.add_option("--frame-rate", lab.frameRate, "Balance lab: simulated frames per second (default 30)")
        ->check(CLI::Range(10.0, 240.0));
    // Returns from Main by itself on a bad option or --help, so the code below can count on the
    // checks of the options that were given.
    CLI11_PARSE(cli, argc, argv);
    if (!dataDir.empty()) options.dataDir = dataDir;
    options.vsync = !noVsync;
    options.assetCache = !noAssetCache;
    if (*seedOption) options.seed = seed;
    if (!window.empty()) ParseWindowSize(window, options.windowWidth, options.windowHeight);

    // Zero means the option was not given, since its range starts at 1.
    if (simulate > 0) {
        lab.levels = simulate;
        // Seed and report folder are copied only when given, so that the defaults of LabOptions
        // stand otherwise.
        if (*seedOption) lab.seed = seed;
        if (!report.empty()) lab.report = report;
        lab.settings = settings;
        lab.compare = compare;
        for (int i = 0; i < argc; ++i) lab.commandLine += (i ? " " : "") + std::string(argv[i]);
        return RunBalanceLab(lab);
    }

    Runtime runtime(options);
    runtime.Start();
    int status = 0;
    // A script wins over --control when both are given.
    if (!script.empty()) {
        std::ifstream in(script);
        status = runCommands(runtime, in);
    } else if (control) {
        status = runCommands(runtime, std::cin);
    } else {
        status = runLoop(runtime, measureBoot, started);
    }
    // Needed after each driver: a script may simply run out of lines, and this call sends the quit
    // message and flushes the store.
    runtime.Quit();
    return status;
}

}  // namespace app
