// app/Simulator.h — one scripted player: plays levels headless with a profile's habits and writes
// one CSV row per won level.
//
// The player acts the way its profile says (PlayerProfiles.h): it taps the play area and the boss at
// its rate, buys miners (and upgrades, if it does), merges greedily or by plan, claims the win plainly
// or through the wheel, takes the rewarded offers it likes, sits interstitials out to the end, and
// (if it visits the village) walks there with the joystick to take cash from the piles, pay into the
// purchase points it may unlock and lay its blocks into the buildings.
// Its play comes in sessions: after a session's minutes it leaves the game at the next level's start,
// the wall clock moves on by its time away, and the game starts again cold in the same save folder,
// so whatever pays for time away pays. A session's random seed follows from the player's seed.
//
// Two clocks matter: `seconds` and `play_minutes` are the player's time (the engine's real time,
// which runs on while an ad is up); the wall clock also moves while the player is away.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/PlayerProfiles.h"

namespace app {

struct Options;

// One won level of one player, as its CSV row says it.
struct LevelRow {
    int level = 0;              // 1 = the first level
    bool bonus = false;         // a bonus level (mined by tapping alone, no miners)
    double seconds = 0.0;       // from the level's load to the next load
    double playMinutes = 0.0;   // the player's time in the game so far, this level included
    int session = 1;
    double awayMinutes = 0.0;   // time away just before this level (0 inside a session)
    int moneyAtWin = 0;         // the wallet when the win page opened (the level's reward paid)
    int walletAfter = 0;        // the wallet when the player left the level
    int minerPrice = 0;         // prices at the win: the next miner, speed and income upgrades
    int speedPrice = 0;
    int earningPrice = 0;
    std::string minerLevels;    // the row at the win, "-" for an empty slot: "1 2 3 9 9"
    int topMiner = 0;           // the highest miner level in the row
    float bossMultiplier = 1.0f;
    int interstitials = 0;      // ads displayed since the previous row: the level, its win page, a village visit
    int rewarded = 0;
};

// The CSV's header line (no newline) and one row formatted the same way on every run.
std::string LevelRowHeader();
std::string FormatLevelRow(int player, std::uint64_t seed, const LevelRow& row);

struct SimulationOptions {
    int levels = 12;
    PlayerProfile profile = *FindPlayerProfile("casual");  // habits, already personalised
    int player = 0;                          // its number in a lab (for the rows)
    std::filesystem::path csv = "simulation.csv";
    double frameRate = 30.0;                 // frames per simulated second (the game's own is 60)
    double maxSecondsPerLevel = 1800.0;      // a level that takes longer is reported and ends the run
    std::function<void(const LevelRow&)> onLevel;  // after each row is written
};

// Plays the levels in the options' data folder with the options' seed (the player's seed).
// Returns the process exit code: 0 when every level was won, 1 when a level was not, 2 when the
// CSV cannot be written.
int RunSimulation(const Options& options, const SimulationOptions& simulation);

// Makes the process's generated assets now (the UI atlas, the sounds, the music, the levels'
// cave backdrops, the block and miner looks, the village's island and building art, the golems'
// parts) and sets up the HTTP library, and waits for them: every game started in this process
// afterwards, or in a process forked from it, uses these instead of making its own. They are
// the same bytes either way.
void WarmUpGeneratedAssets();

}  // namespace app
