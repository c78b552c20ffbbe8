/*
 * Turns the level rows of simulated players into a report: per-level percentiles, a few headline
 * numbers, Markdown pages and gnuplot pictures. Data flows one way: `ReadPlayerCsv` parses a
 * player's file, `Summarise` groups the rows by level, and `Headlines` draws its answers from both
 * the rows and those summaries. The writers then put the results on disk, and the Draw functions
 * build a script that a forked gnuplot runs inside the report folder. The plots read summary.csv
 * by column name, so that file must be written before drawing, and its header must agree with the
 * plot table.
 */
#include "app/LabReport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace app {

namespace {

// Splits on bare commas with no support for quoting, so a field can't itself contain a comma. An
// empty line gives no fields at all.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) out.push_back(field);
    // `getline` reports no field after a final comma, so it is added here: "1,2," gives "1", "2"
    // and "". Without it a row whose last field is empty would come out one field short.
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// from_chars reads the C locale's form whatever the process locale is: the only form the CSV uses.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    // The whole field must be consumed: "12x", " 12" and an empty field all fail, where a looser
    // parse would accept a prefix.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Expects the 18 columns of a player's CSV in their fixed order. The seed is parsed only to
// validate it, then dropped. `r` and `player` may be partly filled when this returns false, so the
// caller must discard them.
bool parseRow(const std::vector<std::string>& f, int& player, LevelRow& r) {
    if (f.size() != 18) return false;
    std::uint64_t seed = 0;
    int bonus = 0;
    double multiplier = 0;
    const bool ok = parseNumber(f[0], player) && parseNumber(f[1], seed) && parseNumber(f[2], r.level) &&
                    parseNumber(f[3], bonus) && parseNumber(f[4], r.seconds) && parseNumber(f[5], r.playMinutes) &&
                    parseNumber(f[6], r.session) && parseNumber(f[7], r.awayMinutes) && parseNumber(f[8], r.moneyAtWin) &&
                    parseNumber(f[9], r.walletAfter) && parseNumber(f[10], r.minerPrice) && parseNumber(f[11], r.speedPrice) &&
                    parseNumber(f[12], r.earningPrice) && parseNumber(f[14], r.topMiner) && parseNumber(f[15], multiplier) &&
                    parseNumber(f[16], r.interstitials) && parseNumber(f[17], r.rewarded);
    r.bonus = bonus != 0;
    // Field 13 is the one column kept as text: a space-separated list of levels that
    // `meanMinerLevel` takes apart later. That is why the chain of number checks above jumps from
    // 12 to 14.
    r.minerLevels = f[13];
    r.bossMultiplier = static_cast<float>(multiplier);
    // Levels count from 1, so a zero or negative level rejects the row even when every number
    // parsed.
    return ok && r.level > 0;
}

// Averages the whitespace-separated integers of a row's miner list. Items that aren't integers
// count neither in the sum nor in the divisor: "3 - 5" gives (3 + 5) / 2 = 4. An empty list gives
// 0 rather than dividing by zero.
double meanMinerLevel(const std::string& levels) {
    std::istringstream in(levels);
    std::string item;
    double sum = 0;
    int count = 0;
    while (in >> item) {
        int level = 0;
        if (parseNumber(item, level)) {
            sum += level;
            ++count;
        }
    }
    return count ? sum / count : 0.0;
}

// Plain numbers for gnuplot and people: no exponent, no trailing zeros beyond what is needed.
std::string number(double v) { return fmt::format("{:.2f}", v); }

// Runs gnuplot on a script in `folder` (its working directory, so the script names files plainly
// and a folder name never becomes part of a command). Returns gnuplot's exit status.
int runGnuplot(const std::filesystem::path& folder, const std::string& script) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The child leaves through `_exit`, not `exit`, so it doesn't flush output buffers copied
        // from the parent or run the parent's exit handlers. The codes 126 and 127 follow the
        // shell's custom and reach the caller as the status.
        if (chdir(folder.c_str()) != 0) _exit(126);
        // The script is a single argument passed without a shell, so its name needs no escaping.
        // On success `execlp` doesn't return; the next line runs only if gnuplot could not be
        // started.
        execlp("gnuplot", "gnuplot", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A signal arriving in this process can interrupt the wait; retrying on EINTR keeps the child
    // from being left behind unreaped.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A gnuplot killed by a signal has no exit status, so it is reported as -1, the same as a
    // failed fork or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Settings shared by every plot of a script. The column headers setting lets plot commands name
// columns by the CSV header instead of by number. `DrawComparePlots` searches this text for its
// exact size setting to widen the canvas, so change the two together.
constexpr const char* kPreamble =
    "set datafile separator ','\n"
    "set datafile columnheaders\n"
    "set terminal pngcairo size 960,600 font 'DejaVu Sans,12' linewidth 1.5\n"
    "set grid lc rgb '#dddddd'\n"
    "set key top left box opaque\n"
    "set border lc rgb '#555555'\n";

// Whole levels on the axis, about ten labels at most.
std::string levelTics(int levels) {
    // For example, 12 levels give a step of 1, 24 give 2, 30 give 5 and 100 give 100 / 10 = 10.
    // The last branch starts above 60, so the integer division can't yield a zero step.
    const int step = levels <= 12 ? 1 : levels <= 24 ? 2 : levels <= 60 ? 5 : levels / 10;
    return fmt::format("set xtics {}\nset mxtics 1\n", step);
}

// The five curves a report draws. `file` is the data file, `range` an optional "set yrange" line per
// plot (compare plots share their ranges), `suffix` goes into each title.
struct PlotSpec {
    const char* png;
    const char* title;
    const char* xlabel;
    const char* ylabel;
    // May hold the token LEVELTICS, replaced by the tic lines for the number of levels. Those
    // lines end with a newline, so further settings can follow the token directly.
    const char* extra;  // settings for this plot only
    const char* body;   // the plot command after "plot", with DATA for the file
};

// The order matters: `DrawComparePlots` pairs these entries with its y ranges by index. Quoted
// column names must match the header that `WriteSummaryCsv` writes. In the wallet plot, `1/0` is
// gnuplot's undefined value: it drops points at or below zero, which a logarithmic axis can't
// show. The miners plot has minutes on its x axis, so it takes no level tics.
constexpr std::array kPlots{
    PlotSpec{"duration.png", "Level duration", "level", "seconds per level", "LEVELTICS",
             "DATA using 'level':'seconds_p10':'seconds_p90' with filledcurves fc rgb '#cfe0f5' title 'p10..p90', "
             "DATA using 'level':'seconds_p50' with linespoints pt 7 ps 0.7 lc rgb '#1f5fa8' title 'median'"},
    PlotSpec{"wallet.png", "Wallet at the win against the prices", "level", "money (log scale)", "LEVELTICSset logscale y\nset format y '%.0s%c'\n",
             "DATA using 'level':(column('money_p50') > 0 ? column('money_p50') : 1/0) with linespoints pt 7 ps 0.7 lw 2 "
             "lc rgb '#2e7d32' title 'wallet (median)', "
             "DATA using 'level':(column('miner_price_p50') > 0 ? column('miner_price_p50') : 1/0) with lines lc rgb '#c62828' "
             "title 'next miner', "
             "DATA using 'level':(column('speed_price_p50') > 0 ? column('speed_price_p50') : 1/0) with lines dt 2 lc rgb "
             "'#ef6c00' title 'speed upgrade', "
             "DATA using 'level':(column('earning_price_p50') > 0 ? column('earning_price_p50') : 1/0) with lines dt 3 lc rgb "
             "'#6a1b9a' title 'income upgrade'"},
    PlotSpec{"miners.png", "Miner levels over time", "minutes of play (median)", "miner level", "set yrange [0:*]\n",
             "DATA using 'play_minutes_p50':'top_miner_p10':'top_miner_p90' with filledcurves fc rgb '#ffe0b2' title "
             "'top miner p10..p90', "
             "DATA using 'play_minutes_p50':'top_miner_p50' with linespoints pt 7 ps 0.7 lc rgb '#e65100' title 'top miner "
             "(median)', "
             "DATA using 'play_minutes_p50':'mean_miner_p50' with linespoints pt 5 ps 0.6 lc rgb '#5d4037' title 'row average "
             "(median)'"},
    PlotSpec{"ads.png", "Ads per hour of play", "level", "ads per hour", "LEVELTICSset yrange [0:*]\n",
             "DATA using 'level':'interstitials_per_hour' with linespoints pt 7 ps 0.7 lc rgb '#c62828' title 'interstitials', "
             "DATA using 'level':'rewarded_per_hour' with linespoints pt 5 ps 0.7 lc rgb '#1565c0' title 'rewarded'"},
    PlotSpec{"multipliers.png", "Boss multipliers reached", "level", "boss multiplier", "LEVELTICSset yrange [0:*]\n",
             "DATA using 'level':'boss_p10':'boss_p90' with filledcurves fc rgb '#e1bee7' title 'p10..p90', "
             "DATA using 'level':'boss_p50' with linespoints pt 7 ps 0.7 lc rgb '#6a1b9a' title 'median'"},
};

// `from` must not be empty, since an empty string matches everywhere and the loop would never end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not expanded again. Doubling quotes relies on this: "it's" becomes "it''s" and the loop
    // stops.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Text for a gnuplot single-quoted string: quotes doubled, nothing else is special there.
std::string quoted(const std::string& text) { return "'" + replaceAll(text, "'", "''") + "'"; }

// Writes the script, runs it and lists the pictures that came out. With no gnuplot or a failing
// one, the list is empty and `error` says why; the script stays on disk to be run by hand. If only
// some pictures are missing, the others are still returned along with an `error`. On full success
// `error` is left as it was.
PlotSet runScript(const std::filesystem::path& folder, const std::string& scriptName, const std::string& script,
                  const std::vector<std::string>& pngs, std::string& error) {
    {
        // The inner block closes the stream, which flushes the script to disk before gnuplot opens
        // it.
        std::ofstream out(folder / scriptName);
        out << script;
        if (!out) {
            error = "cannot write " + (folder / scriptName).string();
            return {};
        }
    }
    // Checked before forking so that a missing program gives a helpful message instead of a bare
    // status 127.
    if (!PlottingAvailable()) {
        error = "gnuplot is not installed (make installs gnuplot-nox); the script is " + (folder / scriptName).string();
        return {};
    }
    const int status = runGnuplot(folder, scriptName);
    if (status != 0) {
        error = fmt::format("gnuplot stopped with status {} on {}", status, (folder / scriptName).string());
        return {};
    }
    PlotSet made;
    for (const std::string& png : pngs) {
        std::error_code ec;
        // On failure `file_size` returns the largest possible value, which would pass the size
        // test, so the error code must be checked as well. The call comes first because it is what
        // sets `ec`.
        if (std::filesystem::file_size(folder / png, ec) > 0 && !ec) made.files.push_back(png);
    }
    if (made.files.size() != pngs.size()) error = "gnuplot left some plots unwritten in " + folder.string();
    return made;
}

}  // namespace

// Returns nothing only when the file can't be opened. A file with just a header gives a result
// with no rows, which the later steps accept. Malformed rows are logged and left out, so the row
// count can be lower than the number of data lines.
std::optional<PlayerRows> ReadPlayerCsv(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    PlayerRows out;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (lineNumber == 1 || line.empty()) continue;  // the header
        // Declared afresh for each line because `parseRow` can leave values behind from a row it
        // rejects.
        LevelRow row;
        int player = 0;
        if (!parseRow(splitCsv(line), player, row)) {
            engine::Log::Errorf("Balance lab: {} line {} is not a level row; skipped.", path.string(), lineNumber);
            continue;
        }
        out.player = player;
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Nearest-rank percentile: the result is one of the values, never an interpolation. Five values at
// p = 90 give ceil(4.5) = 5, the largest; at p = 10 they give ceil(0.5) = 1, the smallest. The
// vector is taken by value because it gets sorted, and an empty one gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size()));
    // At p = 0 the rank is 0, and subtracting 1 from it would wrap around in the unsigned index,
    // so it maps to the first value.
    const std::size_t index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    return values[std::min(index, values.size() - 1)];
}

// Pools the rows of all players by level, then reduces each pool to percentiles. A level covers
// only the players who have a row for it, so later levels may rest on fewer players. Ad rates are
// total ads over total hours, not an average of each player's rate.
std::vector<LevelSummary> Summarise(const std::vector<PlayerRows>& players) {
    struct Column {
        std::vector<double> seconds, playMinutes, money, minerPrice, speedPrice, earningPrice, topMiner, meanMiner, boss;
        double interstitials = 0, rewarded = 0, hours = 0;
    };
    // An ordered map, so the summaries come out by ascending level. `Headlines` and the
    // first-to-last comparison in the Markdown depend on that order.
    std::map<int, Column> byLevel;
    for (const PlayerRows& p : players) {
        // `playMinutes` is a running total per player, so this restarts at zero for each one. Rows
        // at 3 and 5 minutes add 3 and then 2 minutes to their levels' hours.
        double playedBefore = 0.0;
        for (const LevelRow& r : p.rows) {
            Column& c = byLevel[r.level];
            c.seconds.push_back(r.seconds);
            c.playMinutes.push_back(r.playMinutes);
            c.money.push_back(r.moneyAtWin);
            c.minerPrice.push_back(r.minerPrice);
            c.speedPrice.push_back(r.speedPrice);
            c.earningPrice.push_back(r.earningPrice);
            if (!r.bonus) {  // a bonus level has neither miners nor a boss
                c.topMiner.push_back(r.topMiner);
                c.meanMiner.push_back(meanMinerLevel(r.minerLevels));
                c.boss.push_back(r.bossMultiplier);
            }
            c.interstitials += r.interstitials;
            c.rewarded += r.rewarded;
            // The ads of a row were seen over the play since the previous row (a village visit too).
            c.hours += std::max(0.0, r.playMinutes - playedBefore) / 60.0;
            // Updated on bonus rows too; otherwise the next row would count the bonus level's time
            // a second time.
            playedBefore = r.playMinutes;
        }
    }
    std::vector<LevelSummary> out;
    for (const auto& [level, c] : byLevel) {
        LevelSummary s;
        s.level = level;
        s.players = static_cast<int>(c.seconds.size());
        // Miner and boss values were collected only from rows that aren't bonus levels, so this
        // count can be lower than `players`. Zero means that the miner and boss percentiles below
        // are just the 0 of an empty list, and readers must check it before using them.
        s.defaultPlayers = static_cast<int>(c.topMiner.size());
        s.secondsP10 = Percentile(c.seconds, 10);
        s.secondsP50 = Percentile(c.seconds, 50);
        s.secondsP90 = Percentile(c.seconds, 90);
        s.playMinutesP10 = Percentile(c.playMinutes, 10);
        s.playMinutesP50 = Percentile(c.playMinutes, 50);
        s.playMinutesP90 = Percentile(c.playMinutes, 90);
        s.moneyP50 = Percentile(c.money, 50);
        s.minerPriceP50 = Percentile(c.minerPrice, 50);
        s.speedPriceP50 = Percentile(c.speedPrice, 50);
        s.earningPriceP50 = Percentile(c.earningPrice, 50);
        s.topMinerP10 = Percentile(c.topMiner, 10);
        s.topMinerP50 = Percentile(c.topMiner, 50);
        s.topMinerP90 = Percentile(c.topMiner, 90);
        s.meanMinerP50 = Percentile(c.meanMiner, 50);
        s.bossP10 = Percentile(c.boss, 10);
        s.bossP50 = Percentile(c.boss, 50);
        s.bossP90 = Percentile(c.boss, 90);
        s.interstitialsPerHour = c.hours > 0 ? c.interstitials / c.hours : 0.0;
        s.rewardedPerHour = c.hours > 0 ? c.rewarded / c.hours : 0.0;
        out.push_back(s);
    }
    return out;
}

// `levels` should be the summary of the same `players`, in ascending order. `levelsAsked` is
// compared with each player's number of rows, not with the level numbers in them.
Headline Headlines(const std::vector<PlayerRows>& players, const std::vector<LevelSummary>& levels, int levelsAsked) {
    Headline h;
    h.players = static_cast<int>(players.size());
    double interstitials = 0, rewarded = 0, hours = 0;
    for (const PlayerRows& p : players) {
        if (static_cast<int>(p.rows.size()) >= levelsAsked) ++h.finishedPlayers;
        for (const LevelRow& r : p.rows) {
            interstitials += r.interstitials;
            rewarded += r.rewarded;
        }
        // The last row's running total is the player's whole play time; adding up every row would
        // count the early minutes repeatedly.
        if (!p.rows.empty()) hours += p.rows.back().playMinutes / 60.0;
    }
    h.interstitialsPerHour = hours > 0 ? interstitials / hours : 0.0;
    h.rewardedPerHour = hours > 0 ? rewarded / hours : 0.0;
    for (const LevelSummary& s : levels)
        if (s.level == 10) h.minutesToLevel10 = s.playMinutesP50;
    // The miners stop improving where the median top miner reaches the highest value it ever has.
    double best = -1;
    // The strict comparison keeps the first level that reaches the maximum: medians 3, 5, 5, 4 on
    // levels 1 to 4 give level 2. Starting `best` at -1 lets a median of 0 count as a value.
    for (const LevelSummary& s : levels) {
        if (s.defaultPlayers > 0 && s.topMinerP50 > best) {
            best = s.topMinerP50;
            h.minersStopLevel = s.level;
        }
    }
    int lastDefault = 0;
    for (const LevelSummary& s : levels)
        if (s.defaultPlayers > 0) lastDefault = s.level;
    // If the peak is first reached on the last non-bonus level, no plateau has been seen yet.
    // Medians 3, 5, 6 give true, while 3, 5, 5 give false because level 2 already had the peak. A
    // single level can't show a trend, so it doesn't count as improving.
    h.minersStillImproving = h.minersStopLevel > 0 && h.minersStopLevel == lastDefault && levels.size() > 1;
    return h;
}

// The three value loops must follow the header's order: ten values, then seven about miners and
// bosses, then two ad rates, after level and players. Fields left empty keep their commas, so the
// later columns stay under their own names.
bool WriteSummaryCsv(const std::filesystem::path& path, const std::vector<LevelSummary>& levels) {
    std::ofstream out(path);
    out << "level,players,seconds_p10,seconds_p50,seconds_p90,play_minutes_p10,play_minutes_p50,play_minutes_p90,"
           "money_p50,miner_price_p50,speed_price_p50,earning_price_p50,top_miner_p10,top_miner_p50,top_miner_p90,"
           "mean_miner_p50,boss_p10,boss_p50,boss_p90,interstitials_per_hour,rewarded_per_hour\n";
    for (const LevelSummary& s : levels) {
        out << s.level << ',' << s.players;
        for (double v : {s.secondsP10, s.secondsP50, s.secondsP90, s.playMinutesP10, s.playMinutesP50, s.playMinutesP90,
                         s.moneyP50, s.minerPriceP50, s.speedPriceP50, s.earningPriceP50})
            out << ',' << number(v);
        // Only bonus levels here: no miners and no boss to speak of, so those fields stay empty.
        for (double v : {s.topMinerP10, s.topMinerP50, s.topMinerP90, s.meanMinerP50, s.bossP10, s.bossP50, s.bossP90})
            out << ',' << (s.defaultPlayers > 0 ? number(v) : std::string());
        for (double v : {s.interstitialsPerHour, s.rewardedPerHour}) out << ',' << number(v);
        out << '\n';
    }
    return static_cast<bool>(out);
}

namespace {

std::string minersAnswer(const Headline& h) {
    if (h.minersStopLevel == 0) return "no level was won";
    if (h.minersStillImproving) return fmt::format("still improving at level {}, the last one played", h.minersStopLevel);
    return fmt::format("level {}", h.minersStopLevel);
}

// The value is missing when no player won level 10. Otherwise it is the median over those who did,
// leaving out players who stopped earlier.
std::string level10Answer(const Headline& h) {
    return h.minutesToLevel10 ? fmt::format("{:.1f}", *h.minutesToLevel10) : std::string("not reached");
}

}  // namespace

bool WriteSummaryMarkdown(const std::filesystem::path& path, const ReportInfo& info, const Headline& h,
                          const std::vector<LevelSummary>& levels, bool withPlots) {
    std::ofstream out(path);
    out << fmt::format("# Balance lab: {} players × {} levels, profile {}\n\n", info.players, info.levels, info.profile);
    out << fmt::format("Tuning: {}. Seeds {}. Made with:\n\n    {}\n\n", info.settings, info.seeds, info.commandLine);
    out << "| question | answer |\n|---|---|\n";
    out << fmt::format("| median minutes of play to win level 10 | {} |\n", level10Answer(h));
    out << fmt::format("| level where the miners stop improving (median top miner) | {} |\n", minersAnswer(h));
    out << fmt::format("| interstitials per hour of play | {:.1f} |\n", h.interstitialsPerHour);
    out << fmt::format("| rewarded ads per hour of play | {:.1f} |\n", h.rewardedPerHour);
    // With no rows at all there is no first or last level to read, so these table lines are left
    // out.
    if (!levels.empty()) {
        const LevelSummary& first = levels.front();
        const LevelSummary& last = levels.back();
        out << fmt::format("| median level time, level {} → level {} | {:.0f} s → {:.0f} s |\n", first.level, last.level,
                           first.secondsP50, last.secondsP50);
        out << fmt::format("| median wallet at the win of level {} / next miner price | {:.0f} / {:.0f} |\n", last.level,
                           last.moneyP50, last.minerPriceP50);
        // Walks back from the highest level to the last one with miner and boss data, so a run
        // ending on a bonus level still reports a real multiplier.
        for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
            if (it->defaultPlayers == 0) continue;  // a bonus level has no boss
            out << fmt::format("| median boss multiplier, level {} | {:.2f} |\n", it->level, it->bossP50);
            break;
        }
    }
    out << fmt::format("| players who won every level | {} of {} |\n\n", h.finishedPlayers, h.players);
    if (!info.failures.empty()) {
        out << "Players that stopped early:\n\n";
        for (const std::string& f : info.failures) out << "- " << f << '\n';
        out << '\n';
    }
    out << "Per level: `summary.csv` (percentiles are nearest-rank over the players who won that level); every "
           "player's rows: `players/`; their warnings and errors: `logs/`.\n\n";
    if (!info.replay.empty()) out << fmt::format("Player I alone, byte for byte: `gravelorn {}`.\n\n", info.replay);
    if (withPlots)
        for (const PlotSpec& p : kPlots) out << fmt::format("![{}]({})\n\n", p.title, p.png);
    return static_cast<bool>(out);
}

bool PlottingAvailable() {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::istringstream dirs(path);
    std::string dir;
    // An empty PATH entry is skipped, although by tradition it stands for the current directory.
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((std::filesystem::path(dir) / "gnuplot").c_str(), X_OK) == 0) return true;
    return false;
}

// Expects summary.csv to be in `folder` already; gnuplot runs there, so the script uses bare file
// names.
PlotSet DrawReportPlots(const std::filesystem::path& folder, const std::string& title, int levels, std::string& error) {
    std::string script = kPreamble;
    std::vector<std::string> pngs;
    for (const PlotSpec& p : kPlots) {
        // The lines after each plot command undo what its `extra` may have set (log scale, y
        // range, tics, y format), so that one plot's settings don't carry over into the next.
        script += fmt::format("set output '{}'\nset title {}\nset xlabel '{}'\nset ylabel '{}'\n{}plot {}\nunset logscale\nset "
                              "yrange [*:*]\nset xtics autofreq\nset format y '%g'\n",
                              p.png, quoted(std::string(p.title) + " — " + title), p.xlabel, p.ylabel,
                              replaceAll(p.extra, "LEVELTICS", levelTics(levels)),
                              replaceAll(p.body, "DATA", "'summary.csv'"));
        pngs.emplace_back(p.png);
    }
    return runScript(folder, "plots.gp", script, pngs, error);
}

PlotSet DrawComparePlots(const std::filesystem::path& folder, const std::vector<LevelSummary>& a,
                         const std::vector<LevelSummary>& b, const std::string& titleA, const std::string& titleB,
                         int levels, std::string& error) {
    // Both panels of a plot share their y range, so the eye compares heights directly.
    auto range = [&](auto pick, bool log) {
        double hi = 0, lo = 0;
        bool any = false;
        for (const auto* side : {&a, &b})
            for (const LevelSummary& s : *side)
                for (double v : pick(s)) {
                    // A logarithmic axis has no place for zero or negative values, and letting one
                    // set `lo` would spoil the lower bound.
                    if (log && v <= 0) continue;
                    hi = any ? std::max(hi, v) : v;
                    lo = any ? std::min(lo, v) : v;
                    any = true;
                }
        // With nothing to measure no range line is made, and the plot keeps whatever its own
        // `extra` sets.
        if (!any) return std::string();
        // Leaves a margin on both sides: values from 100 to 2000 give [80.00:2500.00]. The floor
        // of 0.5 keeps the lower bound from being printed as 0.00, which a log axis can't use.
        if (log) return fmt::format("set yrange [{}:{}]\n", number(std::max(lo * 0.8, 0.5)), number(hi * 1.25));
        // A highest value of 40 gives [0:44.01]. The added 0.01 keeps the range from collapsing to
        // [0:0] when every value is zero.
        return fmt::format("set yrange [0:{}]\n", number(hi * 1.1 + 0.01));
    };
    // One range per entry of `kPlots`, in the same order, since the loop below uses one index for
    // both. Where a plot draws a p10..p90 band, p90 is used because it is the band's top edge.
    const std::array ranges{
        range([](const LevelSummary& s) { return std::vector{s.secondsP90}; }, false),
        range([](const LevelSummary& s) { return std::vector{s.moneyP50, s.minerPriceP50, s.speedPriceP50, s.earningPriceP50}; },
              true),
        range([](const LevelSummary& s) { return std::vector{s.topMinerP90}; }, false),
        range([](const LevelSummary& s) { return std::vector{s.interstitialsPerHour, s.rewardedPerHour}; }, false),
        range([](const LevelSummary& s) { return std::vector{s.bossP90}; }, false),
    };
    std::string script = kPreamble;
    // Two panels stand side by side, so the canvas is made wider at the same height.
    script = replaceAll(script, "size 960,600", "size 1600,600");
    std::vector<std::string> pngs;
    for (std::size_t i = 0; i < kPlots.size(); ++i) {
        const PlotSpec& p = kPlots[i];
        const std::string png = std::string("compare-") + p.png;
        script += fmt::format("set output '{}'\nset multiplot layout 1,2 title {}\n", png, quoted(p.title));
        for (const auto& [data, title] : {std::pair{"a/summary.csv", titleA}, std::pair{"b/summary.csv", titleB}}) {
            // The shared range comes after the plot's own settings, so it overrides a `set yrange
            // [0:*]` among them. The log scale is dropped after each panel and set again by
            // `extra` for the second.
            script += fmt::format("set title {}\nset xlabel '{}'\nset ylabel '{}'\n{}{}plot {}\nunset logscale\n", quoted(title),
                                  p.xlabel, p.ylabel, replaceAll(p.extra, "LEVELTICS", levelTics(levels)), ranges[i], replaceAll(p.body, "DATA", fmt::format("'{}'", data)));
            script += "set format y '%g'\n";
        }
        // These resets wait until both panels are drawn, and they keep this plot's range and tics
        // out of the next one.
        script += "unset multiplot\nset yrange [*:*]\nset xtics autofreq\n";
        pngs.push_back(png);
    }
    return runScript(folder, "compare.gp", script, pngs, error);
}

// Players, levels, profile, seeds and the command line are taken from `a` alone, so both sides
// must come from the same run settings; only the tuning is named for each side.
bool WriteCompareMarkdown(const std::filesystem::path& path, const ReportInfo& a, const ReportInfo& b, const Headline& ha,
                          const Headline& hb, bool withPlots) {
    std::ofstream out(path);
    out << fmt::format("# Balance lab: two tunings, {} players × {} levels, profile {}\n\n", a.players, a.levels, a.profile);
    out << fmt::format("A: {}\n\nB: {}\n\nSeeds {} for both. Made with:\n\n    {}\n\n", a.settings, b.settings, a.seeds,
                       a.commandLine);
    out << "| question | A | B |\n|---|---|---|\n";
    out << fmt::format("| median minutes of play to win level 10 | {} | {} |\n", level10Answer(ha), level10Answer(hb));
    out << fmt::format("| level where the miners stop improving | {} | {} |\n", minersAnswer(ha), minersAnswer(hb));
    out << fmt::format("| interstitials per hour of play | {:.1f} | {:.1f} |\n", ha.interstitialsPerHour, hb.interstitialsPerHour);
    out << fmt::format("| rewarded ads per hour of play | {:.1f} | {:.1f} |\n", ha.rewardedPerHour, hb.rewardedPerHour);
    out << fmt::format("| players who won every level | {} of {} | {} of {} |\n\n", ha.finishedPlayers, ha.players,
                       hb.finishedPlayers, hb.players);
    out << "Each side's full report: `a/summary.md` and `b/summary.md`.\n\n";
    if (withPlots)
        for (const PlotSpec& p : kPlots) out << fmt::format("![{}](compare-{})\n\n", p.title, p.png);
    return static_cast<bool>(out);
}

}  // namespace app
