/*
 * Plays many simulated players under one or two tunings, each player in a forked process, and
 * turns their results into a report. RunBalanceLab checks the options, prepares a Variant for each
 * tuning and hands them to playAll. Each child runs playPlayer, which writes a CSV file and sends
 * one byte through a shared pipe for each finished level. The parent counts those bytes for the
 * progress line and collects exit codes. Once the children have ended, writeReport reads the CSV
 * files back, so results travel by file and the pipe carries progress only.
 */
#include "app/BalanceLab.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/LabReport.h"
#include "app/PlayerProfiles.h"
#include "app/Runtime.h"
#include "app/Simulator.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/mining/LevelSettings.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// A folder under `parent` (the system's temporary directory unless given), removed with its
// contents at scope end.
class TemporaryFolder {
public:
    // mkdtemp fills in the X's inside the string's own buffer and creates the folder. On failure
    // the path stays empty, which callers must check before using it.
    explicit TemporaryFolder(const char* prefix, const fs::path& parent = fs::temp_directory_path()) {
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    // The error_code overload reports through ec, so a folder that cannot be removed does not
    // throw out of the destructor.
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, while the other owner still uses it.
    // Owners that need to move it hold it by unique_ptr.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// One tuning the players run with, and where its report goes.
struct Variant {
    fs::path folder;                          // its report folder
    std::string settingsText;                 // for the report
    std::unique_ptr<TemporaryFolder> assets;  // a copy of the assets with the tuning swapped in; null: shipped
};

// Reads a tuning file the way the game would, so a file the game would fall back from is refused
// here with the reason, before any player runs.
bool checkTuning(const fs::path& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = fmt::format("cannot read the tuning file {}", path.string());
        return false;
    }
    // With exceptions off, a syntax error gives a discarded value, so broken JSON and JSON that is
    // not an object share one message.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = fmt::format("{} is not a JSON object of tuning values", path.string());
        return false;
    }
    try {
        // The settings are filled only to see whether the conversion throws, and are then dropped.
        // Each player process loads the tuning for itself.
        game::LevelSettings settings;
        from_json(json, settings);
    } catch (const std::exception& e) {
        error = fmt::format("{} has a value of the wrong type: {}", path.string(), e.what());
        return false;
    }
    return true;
}

// The shipped assets with one tuning file swapped in, in a temporary folder.
std::unique_ptr<TemporaryFolder> assetsWithTuning(const fs::path& tuning, std::string& error) {
    auto folder = std::make_unique<TemporaryFolder>("gravelorn-lab-assets");
    if (folder->Path().empty()) {
        error = "cannot make a temporary folder for the tuning";
        return nullptr;
    }
    std::error_code ec;
    // Only files directly in the assets folder are copied; subfolders are not entered.
    for (const auto& entry : fs::directory_iterator(engine::Assets::Root(), ec))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), folder->Path() / entry.path().filename(), ec);
    // The tuning file may have any name, but the copy takes the name of the shipped file. That one
    // may have been copied just above, and without overwrite_existing its presence would be an
    // error.
    fs::copy_file(tuning, folder->Path() / "LevelSettings.json", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = fmt::format("cannot copy the tuning {}: {}", tuning.string(), ec.message());
        return nullptr;
    }
    return folder;
}

// Removes what an earlier lab run left in a report folder (its own files only).
void clearReport(const fs::path& folder) {
    std::error_code ec;
    // "a" and "b" go even when this run compares nothing, so an earlier comparison does not linger
    // beside a new single report.
    for (const char* sub : {"players", "logs", "a", "b"}) fs::remove_all(folder / sub, ec);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Text files are matched by exact name, pictures by their extension alone.
        const bool ours = name == "summary.csv" || name == "summary.md" || name == "compare.md" || name == "plots.gp" ||
                          name == "compare.gp" || (entry.path().extension() == ".png");
        if (ours) fs::remove(entry.path(), ec);
    }
}

// The child names its CSV and log with this and the parent finds them by it, so both sides must
// keep using it. Player 7 of profile "p" gives "p-007"; numbers above 999 just grow longer.
std::string playerFile(const std::string& profile, int player) { return fmt::format("{}-{:03}", profile, player); }

// The child process of one player. Returns its exit code.
int playPlayer(const LabOptions& lab, const PlayerProfile& profile, const Variant& variant, int player, int progressFd) {
    const std::string name = playerFile(lab.profile, player);
    const fs::path logPath = variant.folder / "logs" / (name + ".log");
    std::ofstream log;
    // The game's chatter stays out of the terminal; warnings and errors go to the player's log.
    engine::Log::SetEcho(false);
    engine::Log::AddListener([&log, &logPath](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Info) return;
        // The file is opened at the first warning or error, so a player without either leaves no
        // log. Each line is flushed, so what was logged before a crash is kept.
        if (!log.is_open()) {
            std::error_code ec;
            fs::create_directories(logPath.parent_path(), ec);
            log.open(logPath, std::ios::app);
        }
        log << '[' << engine::ToString(level) << "] " << line << '\n';
        log.flush();
    });
    // The root changes in this process only. The parent and the other players keep their own,
    // which is how two tunings can run side by side.
    if (variant.assets) engine::Assets::SetRoot(variant.assets->Path());
    TemporaryFolder saves("gravelorn-lab", LabSavesParent());
    if (saves.Path().empty()) {
        engine::Log::Error("Balance lab: cannot make a temporary save folder.");
        return 2;
    }
    // The seed depends on the base seed and the player's number alone: base 100 and player 3 give
    // 103 in every run. In a comparison, player 3 therefore has the same seed under both tunings.
    const std::uint64_t seed = lab.seed + static_cast<std::uint64_t>(player);
    Options options;
    options.headless = true;
    options.offline = true;  // balance runs never depend on a network
    options.dataDir = saves.Path();
    // Every player's folder is new and thrown away: a cache there would only cost its writing.
    options.assetCache = false;
    options.seed = seed;
    SimulationOptions sim;
    sim.levels = lab.levels;
    sim.profile = PersonalProfile(profile, seed);
    sim.player = player;
    sim.csv = variant.folder / "players" / (name + ".csv");
    sim.frameRate = lab.frameRate;
    sim.onLevel = [progressFd](const LevelRow&) {
        const char tick = 'L';
        // One byte stands for one finished level. A failed write is ignored, since it only makes
        // the progress count fall short.
        [[maybe_unused]] const ssize_t written = write(progressFd, &tick, 1);
    };
    return RunSimulation(options, sim);
}

class ProgressLine {
public:
    ProgressLine(bool enabled, std::string label, int players, int levels)
        : enabled_(enabled), terminal_(isatty(STDERR_FILENO) != 0), label_(std::move(label)), players_(players),
          levels_(levels), start_(std::chrono::steady_clock::now()) {}

    // On a terminal the line is redrawn at each call. Elsewhere it is printed once per ten
    // percent, so a log file does not fill up. The last call prints in both cases and ends the
    // line.
    void Show(int playersDone, long long levelsDone, bool last = false) {
        if (!enabled_) return;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Multiplied as long long, so many players times many levels does not overflow an int. The
        // max keeps the divisor above zero.
        const int percent = static_cast<int>(100 * levelsDone / std::max(1LL, static_cast<long long>(players_) * levels_));
        if (!terminal_ && !last && percent < nextPercent_) return;
        // The next multiple of ten above the current value: at 37 percent the next line comes at
        // 40. Starting from 0, the first call prints too.
        nextPercent_ = percent / 10 * 10 + 10;
        std::fprintf(stderr, "%s%s: %d/%d players, %lld/%lld levels (%d%%), %.0f s%s", terminal_ ? "\r" : "", label_.c_str(),
                     playersDone, players_, levelsDone, static_cast<long long>(players_) * levels_, percent, elapsed,
                     terminal_ && !last ? "   " : "\n");
        std::fflush(stderr);
    }

private:
    bool enabled_, terminal_;
    std::string label_;
    int players_, levels_;
    int nextPercent_ = 0;
    std::chrono::steady_clock::time_point start_;
};

struct PlayerJob {
    std::size_t variant = 0;
    int player = 0;
};

struct RunningPlayer {
    PlayerJob job;
    int endFd = -1;  // readable once the process has ended; -1 where the system gives none
};

// Plays every job, `jobs` processes at a time. Returns the jobs whose process failed, with its code.
std::vector<std::pair<PlayerJob, int>> playAll(const LabOptions& lab, const PlayerProfile& profile,
                                               const std::vector<Variant>& variants, int jobs) {
    std::deque<PlayerJob> queue;
    for (std::size_t v = 0; v < variants.size(); ++v)
        for (int p = lab.firstPlayer; p < lab.firstPlayer + lab.players; ++p) queue.push_back({v, p});
    // Counts the players of all variants together, so comparing two tunings with 50 players each
    // shows 100.
    const int total = static_cast<int>(queue.size());
    ProgressLine progress(lab.progress, lab.profile, total, lab.levels);

    int fds[2];
    std::vector<std::pair<PlayerJob, int>> failed;
    if (pipe(fds) != 0) {
        engine::Log::Error("Balance lab: cannot make the progress pipe.");
        // Without the pipe no player is started, and every job is returned as failed with code 2,
        // so the report lists them all.
        for (const PlayerJob& j : queue) failed.push_back({j, 2});
        return failed;
    }
    std::map<pid_t, RunningPlayer> running;
    std::vector<pollfd> watched;
    int done = 0;
    long long levels = 0;
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && static_cast<int>(running.size()) < jobs) {
            const PlayerJob job = queue.front();
            // Text still waiting in stdio buffers would be copied into the child by fork and
            // written out twice.
            std::fflush(nullptr);
            const pid_t child = fork();
            // The job is still at the front of the queue, since it is popped only after a
            // successful fork. The outer loop tries it again after the wait below.
            if (child < 0) {
                engine::Log::Error("Balance lab: cannot start a player process; waiting for one to end.");
                break;
            }
            if (child == 0) {
                // With the read end open only in the parent, a child's write fails once the parent
                // is gone, instead of filling a pipe nobody empties.
                close(fds[0]);
                for (const auto& [pid, other] : running)
                    if (other.endFd >= 0) close(other.endFd);
                const int code = playPlayer(lab, profile, variants[job.variant], job.player, fds[1]);
                std::fflush(nullptr);
                // _exit ends the child here without unwinding, so the temporary asset folders it
                // inherited are not removed under the other players. It does not flush stdio
                // either, hence the flush before it. The player's own save folder is already gone,
                // as playPlayer has returned.
                _exit(code);
            }
            queue.pop_front();
            // A child that has already ended stays known to the system until waitpid collects it,
            // so this works for very short runs too. Where the call fails, endFd is -1 and the end
            // is noticed after at most the 200 ms timeout.
            running[child] = {job, static_cast<int>(syscall(SYS_pidfd_open, child, 0))};
        }
        // A player's end wakes the wait as its level ticks do, so its slot is filled again at once
        // rather than at the timeout, up to 200 ms later (a third of a short player's own time).
        watched.assign(1, pollfd{fds[0], POLLIN, 0});
        for (const auto& [pid, player] : running)
            if (player.endFd >= 0) watched.push_back({player.endFd, POLLIN, 0});
        if (poll(watched.data(), watched.size(), 200) > 0 && (watched[0].revents & POLLIN)) {
            char ticks[256];
            // Up to 256 ticks are taken at once, and the byte count is the level count. More than
            // that waits for the next round.
            const ssize_t n = read(fds[0], ticks, sizeof ticks);
            if (n > 0) levels += n;
        }
        int status = 0;
        // One wake can stand for several ended players, so this repeats until none is left.
        // WNOHANG keeps it from blocking while others still play.
        for (pid_t child; (child = waitpid(-1, &status, WNOHANG)) > 0;) {
            auto it = running.find(child);
            if (it == running.end()) continue;
            // A player ended by a signal gets 128 plus the signal's number, as shells report it:
            // signal 9 gives 137.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            if (code != 0) failed.push_back({it->second.job, code});
            // Each finished player gives its descriptor back, so a long run does not use them all
            // up.
            if (it->second.endFd >= 0) close(it->second.endFd);
            running.erase(it);
            ++done;
        }
        progress.Show(done, levels);
    }
    // The last ticks may still sit in the pipe.
    pollfd reader{fds[0], POLLIN, 0};
    // The parent still holds the write end, so a read from the empty pipe would wait forever
    // instead of reporting the end. The poll with a zero timeout stops the loop first.
    while (poll(&reader, 1, 0) > 0 && (reader.revents & POLLIN)) {
        char ticks[256];
        const ssize_t n = read(fds[0], ticks, sizeof ticks);
        if (n <= 0) break;
        levels += n;
    }
    progress.Show(done, levels, true);
    close(fds[0]);
    close(fds[1]);
    return failed;
}

struct VariantReport {
    ReportInfo info;
    std::vector<LevelSummary> levels;
    Headline headline;
    bool plotted = false;
};

// Gathers one variant's CSV files into its summary and writes the files of its folder. It clears
// complete when one of them cannot be written and never sets it back to true.
VariantReport writeReport(const LabOptions& lab, const Variant& variant, const std::vector<std::pair<PlayerJob, int>>& failed,
                          std::size_t variantIndex, bool& complete) {
    VariantReport out;
    out.info.profile = lab.profile;
    out.info.players = lab.players;
    out.info.levels = lab.levels;
    // The seeds follow the rule in playPlayer: base 100, first player 5 and 10 players give
    // "105..114".
    const std::uint64_t firstSeed = lab.seed + static_cast<std::uint64_t>(lab.firstPlayer);
    out.info.seeds = lab.players == 1 ? std::to_string(firstSeed)
                                      : fmt::format("{}..{}", firstSeed, firstSeed + static_cast<std::uint64_t>(lab.players) - 1);
    // The base seed stays as given and only the player's number is filled in for I, since the two
    // are added to make the player's seed.
    out.info.replay = fmt::format("--simulate {} --profile {} --seed {} --first-player I --players 1", lab.levels, lab.profile,
                                  lab.seed);
    out.info.settings = variant.settingsText;
    out.info.commandLine = lab.commandLine;
    std::vector<PlayerRows> players;
    for (int p = lab.firstPlayer; p < lab.firstPlayer + lab.players; ++p) {
        const fs::path csv = variant.folder / "players" / (playerFile(lab.profile, p) + ".csv");
        // Rows are taken wherever the file can be read, even for a player listed as failed. A
        // player without rows is missing from the summary, while info.players keeps the number
        // asked for.
        if (auto rows = ReadPlayerCsv(csv)) players.push_back(std::move(*rows));
        else engine::Log::Errorf("Balance lab: player {} left no rows ({} is missing).", p, csv.string());
    }
    for (const auto& [job, code] : failed) {
        // The list covers all variants, so entries of the other tuning are skipped here.
        if (job.variant != variantIndex) continue;
        out.info.failures.push_back(fmt::format("player {} (seed {}): exit code {}, see logs/{}.log", job.player,
                                                lab.seed + static_cast<std::uint64_t>(job.player), code,
                                                playerFile(lab.profile, job.player)));
    }
    out.levels = Summarise(players);
    out.headline = Headlines(players, out.levels, lab.levels);
    // The write stands left of && so that it runs even after an earlier one has failed.
    complete = WriteSummaryCsv(variant.folder / "summary.csv", out.levels) && complete;
    std::string error;
    const std::string title = fmt::format("{}, {} players", lab.profile, lab.players);
    // Plots are optional: trouble with them gives a warning and a report without pictures, and
    // does not touch complete.
    out.plotted = !DrawReportPlots(variant.folder, title, lab.levels, error).files.empty() && error.empty();
    if (!error.empty()) engine::Log::Warningf("Balance lab: no plots: {}", error);
    complete = WriteSummaryMarkdown(variant.folder / "summary.md", out.info, out.headline, out.levels, out.plotted) && complete;
    return out;
}

}  // namespace

// Returns 0 when all went well, 1 when the report was written but some player failed, and 2 when
// the options, the preparation or the writing of the report failed.
int RunBalanceLab(const LabOptions& lab) {
    const std::optional<PlayerProfile> profile = FindPlayerProfile(lab.profile);
    if (!profile) {
        engine::Log::Errorf("Balance lab: no profile '{}' (there are: {}).", lab.profile, PlayerProfileNames());
        return 2;
    }
    // The frame rate test is a negated range, so NaN is refused as well.
    if (lab.players < 1 || lab.levels < 1 || lab.firstPlayer < 0 || !(lab.frameRate >= 10.0 && lab.frameRate <= 240.0)) {
        engine::Log::Error("Balance lab: players and levels must be at least 1, the first player 0 or more, the frame rate 10..240.");
        return 2;
    }
    std::string error;
    // Both tunings are checked before the report folder is cleared, so a faulty file leaves the
    // previous report in place.
    for (const fs::path& tuning : {lab.settings, lab.compare}) {
        if (!tuning.empty() && !checkTuning(tuning, error)) {
            engine::Log::Errorf("Balance lab: {}.", error);
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(lab.report, ec);
    if (ec || !fs::is_directory(lab.report)) {
        engine::Log::Errorf("Balance lab: cannot make the report folder {}.", lab.report.string());
        return 2;
    }
    clearReport(lab.report);

    const bool comparing = !lab.compare.empty();
    std::vector<Variant> variants;
    // With only a compare tuning given, the first entry is empty and side A plays the shipped
    // values.
    for (const fs::path& tuning : comparing ? std::vector{lab.settings, lab.compare} : std::vector{lab.settings}) {
        Variant v;
        v.folder = comparing ? lab.report / (variants.empty() ? "a" : "b") : lab.report;
        v.settingsText = tuning.empty() ? "the shipped tuning (assets/LevelSettings.json)" : tuning.string();
        if (!tuning.empty()) {
            v.assets = assetsWithTuning(tuning, error);
            if (!v.assets) {
                engine::Log::Errorf("Balance lab: {}.", error);
                return 2;
            }
        }
        fs::create_directories(v.folder / "players", ec);
        if (ec) {
            engine::Log::Errorf("Balance lab: cannot make {}.", (v.folder / "players").string());
            return 2;
        }
        // The variant owns its copied assets, so the list must live until playAll has returned.
        // Leaving this function, on an error too, removes the copies.
        variants.push_back(std::move(v));
    }

    // hardware_concurrency may return 0 when the number is unknown; at least one player must run
    // or the queue would never empty.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = lab.jobs > 0 ? lab.jobs : cores;
    // Made once here, the atlas, the sounds and the music are every player process's copy on fork,
    // instead of each player making them again at its first cold start.
    WarmUpGeneratedAssets();
    const auto failed = playAll(lab, *profile, variants, jobs);

    bool complete = true;
    std::vector<VariantReport> reports;
    // Reports keep the order of the variants, so in a comparison index 0 is side A and index 1
    // side B.
    for (std::size_t v = 0; v < variants.size(); ++v) reports.push_back(writeReport(lab, variants[v], failed, v, complete));
    if (comparing) {
        const PlotSet plots = DrawComparePlots(lab.report, reports[0].levels, reports[1].levels, "A: " + reports[0].info.settings,
                                               "B: " + reports[1].info.settings, lab.levels, error);
        if (!error.empty()) engine::Log::Warningf("Balance lab: no comparison plots: {}", error);
        complete = WriteCompareMarkdown(lab.report / "compare.md", reports[0].info, reports[1].info, reports[0].headline,
                                        reports[1].headline, !plots.files.empty() && error.empty()) &&
                   complete;
    }
    // Tested before the failed players, so an incomplete report gives 2 even when some player
    // failed as well.
    if (!complete) {
        engine::Log::Errorf("Balance lab: the report in {} could not be written completely.", lab.report.string());
        return 2;
    }
    engine::Log::Infof("Balance lab: report in {} ({}).", lab.report.string(), comparing ? "compare.md" : "summary.md");
    return failed.empty() ? 0 : 1;
}

// Chooses where the players' save folders go. A non-empty TMPDIR is the user's choice and wins.
// Otherwise the memory-backed folder is used where it exists, and the system's temporary directory
// is the last resort.
fs::path LabSavesParent() {
    if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen) return fs::temp_directory_path();
    const fs::path memory = "/dev/shm";
    std::error_code ec;
    // Creating an entry in a folder takes both write and search permission, so both are asked for.
    if (fs::is_directory(memory, ec) && access(memory.c_str(), W_OK | X_OK) == 0) return memory;
    return fs::temp_directory_path();
}

}  // namespace app
