// app/LabReport.h — the balance lab's report: reads the players' level rows, sums them up per level
// (percentiles), answers a designer's first questions in a short markdown page, and draws the
// curves with gnuplot.
//
// Contents
//   PlayerRows / ReadPlayerCsv   one player's rows as its CSV holds them
//   LevelSummary / Summarise     per level: percentiles of time, wallet, prices, miners, boss
//                                multiplier; ads per hour of play (the play since the previous
//                                row, so a village visit's time and ads count)
//   Headline / Headlines         median minutes to level 10, where the miners stop improving, ads
//                                per hour
//   Write*                       summary.csv, summary.md, the gnuplot script and its PNGs
//
// Percentiles are nearest-rank over the players that reached the level (no interpolation), so a
// figure is always one a player really had. Everything written is a pure function of the rows:
// the same runs give the same files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Simulator.h"

namespace app {

struct PlayerRows {
    int player = 0;
    std::vector<LevelRow> rows;
};

// Reads a player's CSV (as RunSimulation writes it). A damaged line is skipped with an error in the
// log that names the file and the line; nullopt only when the file cannot be opened.
std::optional<PlayerRows> ReadPlayerCsv(const std::filesystem::path& path);

// Nearest-rank percentile (p in 0..100) of values (sorted here); 0 for no values.
double Percentile(std::vector<double> values, double p);

struct LevelSummary {
    int level = 0;
    int players = 0;
    int defaultPlayers = 0;  // players for whom it was not a bonus level: the miner and boss figures
    double secondsP10 = 0, secondsP50 = 0, secondsP90 = 0;
    double playMinutesP10 = 0, playMinutesP50 = 0, playMinutesP90 = 0;
    double moneyP50 = 0, minerPriceP50 = 0, speedPriceP50 = 0, earningPriceP50 = 0;
    double topMinerP10 = 0, topMinerP50 = 0, topMinerP90 = 0;
    double meanMinerP50 = 0;  // the average level of the filled slots
    double bossP10 = 0, bossP50 = 0, bossP90 = 0;
    double interstitialsPerHour = 0, rewardedPerHour = 0;
};

std::vector<LevelSummary> Summarise(const std::vector<PlayerRows>& players);

// The answers a designer asks for first.
struct Headline {
    std::optional<double> minutesToLevel10;  // median play minutes at the win of level 10
    int minersStopLevel = 0;                 // first level from which the median top miner no longer rises
    bool minersStillImproving = false;       // it rose at the last level played
    double interstitialsPerHour = 0, rewardedPerHour = 0;  // over all play
    int players = 0, finishedPlayers = 0;
};

Headline Headlines(const std::vector<PlayerRows>& players, const std::vector<LevelSummary>& levels, int levelsAsked);

// What a report says about its run.
struct ReportInfo {
    std::string profile;
    int players = 0;
    int levels = 0;
    std::string seeds;        // "1..200"
    std::string settings;     // the tuning file, or "the shipped tuning"
    std::string commandLine;  // the command that made it
    std::string replay;       // the options that replay one player alone
    std::vector<std::string> failures;  // "player 7 (seed 8): see logs/player-007.log"
};

bool WriteSummaryCsv(const std::filesystem::path& path, const std::vector<LevelSummary>& levels);
bool WriteSummaryMarkdown(const std::filesystem::path& path, const ReportInfo& info, const Headline& headline,
                          const std::vector<LevelSummary>& levels, bool withPlots);

// The plots a report draws, each a PNG beside summary.csv.
struct PlotSet {
    std::vector<std::string> files;  // duration.png, wallet.png, ...
};

// Writes plots.gp beside summary.csv and runs gnuplot on it in that folder. Returns the PNGs made,
// or an empty set with `error` saying why (gnuplot missing, or it failed).
PlotSet DrawReportPlots(const std::filesystem::path& folder, const std::string& title, int levels, std::string& error);

// Two reports over the same seeds, side by side: compare-*.png and compare.md in `folder`, which
// holds the two report folders `a` and `b`.
PlotSet DrawComparePlots(const std::filesystem::path& folder, const std::vector<LevelSummary>& a,
                         const std::vector<LevelSummary>& b, const std::string& titleA, const std::string& titleB,
                         int levels, std::string& error);
bool WriteCompareMarkdown(const std::filesystem::path& path, const ReportInfo& a, const ReportInfo& b, const Headline& ha,
                          const Headline& hb, bool withPlots);

// True when a gnuplot that can write PNGs is on PATH.
bool PlottingAvailable();

}  // namespace app
