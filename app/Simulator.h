// app/Simulator.h — the balance simulator: plays levels headless with a scripted player and writes
// one CSV row per won level.
//
// The player buys a miner whenever it can afford one and a slot is free, merges any two miners of
// the same level, taps the play area at a set rate, taps the boss at the same rate, claims the
// plain reward and goes on; it watches no ads unless told (then it claims through the wheel with a
// rewarded ad that is watched to the end).
#pragma once

#include <filesystem>
#include <string>

namespace app {

struct Options;

struct SimulationOptions {
    int levels = 12;
    double tapsPerSecond = 4.0;
    bool watchAds = false;
    std::filesystem::path csv = "simulation.csv";
    double maxSecondsPerLevel = 1800.0;  // a level that takes longer is reported and ends the run
};

// Returns the process exit code (0 when every level was won).
int RunSimulation(const Options& options, const SimulationOptions& simulation);

}  // namespace app
