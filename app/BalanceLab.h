// app/BalanceLab.h — many scripted players of one profile on several processes, and their report.
//
// `RunBalanceLab` plays `players` players of a profile for `levels` levels each, numbered from
// `firstPlayer`. Player i has the seed `seed + i`; its rows depend on nothing else (not on the number
// of processes or on the other players), so `firstPlayer = i, players = 1` replays it alone, byte for
// byte. Each player runs in a
// process of its own, forked from this one, in a fresh temporary save folder that is removed
// afterwards: the player's real save is never read or written. A progress line is shown on the
// terminal while it runs.
//
// The report folder holds players/<profile>-NNN.csv (every level row of every player),
// summary.csv (per-level percentiles), summary.md (the numbers a designer asks first) and the
// PNG plots with the gnuplot script that draws them. With `compare` set, both tunings run over the
// same seeds into a/ and b/, and compare.md with compare-*.png sets them side by side.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace app {

struct LabOptions {
    int levels = 30;
    int players = 1;
    std::string profile = "casual";
    int jobs = 0;                      // processes at a time; 0: one per core
    std::uint64_t seed = 1;            // player i has seed + i
    int firstPlayer = 0;
    std::filesystem::path report = "balance-report";
    std::filesystem::path settings;    // a tuning file instead of assets/LevelSettings.json
    std::filesystem::path compare;     // a second tuning file, run over the same seeds
    double frameRate = 30.0;
    bool progress = true;              // the progress line on standard error
    std::string commandLine;           // written into the report
};

// Returns the exit code: 0 when every player won every level and the report is complete, 1 when
// some players stopped early (the report covers what they played), 2 for bad options or files.
int RunBalanceLab(const LabOptions& options);

// Where the players' throw-away save folders go: a memory-backed folder when the system has one
// (the game syncs its store about once a simulated second, and nobody needs these to survive a
// power cut), else the temporary directory; a TMPDIR the caller set wins.
std::filesystem::path LabSavesParent();

}  // namespace app
