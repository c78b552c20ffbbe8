// The balance lab end to end: a tiny lab (two players, two levels) writes every file of its report,
// its numbers agree with the players' rows, a player replayed alone on one process gives the same
// bytes, a second tuning shows its difference, and bad options change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/BalanceLab.h"
#include "app/LabReport.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that two reports can be compared byte for byte and pictures arrive intact. A
// file that cannot be opened gives an empty string and no error, so callers must check the size or
// the content.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Points an environment variable elsewhere for the scope, and back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copies the old value, since the pointer from getenv may no longer be valid once setenv
        // has run.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again. Setting it to an empty string would not
    // be the same, as programs can tell the two apart.
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the scope, as the string literals used
    // here do.
    const char* name_;
    // Empty when the variable did not exist, which differs from a variable that held an empty
    // string.
    std::optional<std::string> old_;
};

// The smallest lab that still has something to compare: two players over two levels, spread over
// two jobs. The tests look for files named after the profile and the player's number, such as
// casual-000.csv. The command line is only text that the report quotes; nothing here runs it.
app::LabOptions tinyLab(const fs::path& report) {
    app::LabOptions lab;
    lab.levels = 2;
    lab.players = 2;
    lab.profile = "casual";
    lab.jobs = 2;
    lab.seed = 7;
    lab.report = report;
    lab.progress = false;
    lab.commandLine = "gravelorn --simulate 2 --players 2";
    return lab;
}

TEST(BalanceLab, TinyLabWritesItsReportAndItsNumbersAgreeWithThePlayers) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    // The players' saves are temporary and gone afterwards; the player's own save is never touched.
    fs::create_directories(dir.Path() / "tmp");
    const ScopedEnv tmp("TMPDIR", (dir.Path() / "tmp").string());
    // This folder is deliberately not created, so its absence after the run shows that no player
    // wrote to the normal data location.
    const ScopedEnv home("XDG_DATA_HOME", (dir.Path() / "home").string());
    const app::LabOptions lab = tinyLab(dir.Path() / "report");
    ASSERT_EQ(app::RunBalanceLab(lab), 0) << log.All();
    EXPECT_TRUE(fs::is_empty(dir.Path() / "tmp"));
    EXPECT_FALSE(fs::exists(dir.Path() / "home"));

    const fs::path report = lab.report;
    std::vector<app::PlayerRows> players;
    for (const char* name : {"casual-000.csv", "casual-001.csv"}) {
        auto rows = app::ReadPlayerCsv(report / "players" / name);
        ASSERT_TRUE(rows) << name;
        ASSERT_EQ(rows->rows.size(), 2u) << name;
        EXPECT_EQ(rows->rows[0].level, 1);
        EXPECT_EQ(rows->rows[1].level, 2);
        for (const app::LevelRow& r : rows->rows) {
            EXPECT_GT(r.seconds, 0.0);
            EXPECT_GE(r.topMiner, 1);
            EXPECT_GT(r.minerPrice, 0);
        }
        // Play time adds up: between the levels a casual player spends its 45 s in the village (the
        // mine shows the way there from the second level), then plays the second level (the CSV
        // keeps thousandths of a minute).
        const double between = (rows->rows[1].playMinutes - rows->rows[0].playMinutes) * 60.0 - rows->rows[1].seconds;
        // The CSV rounds play time to 0.001 minute, or 0.06 s. Each of the two times can be off by
        // half of that, so their difference can be short by 0.06 s, and the 0.1 s of slack covers
        // it.
        EXPECT_GE(between + 0.1, 45.0) << name;
        EXPECT_LT(between, 60.0) << name;
        // Moves the rows out; `rows` must not be read after this.
        players.push_back(std::move(*rows));
    }
    EXPECT_EQ(players[0].player, 0);
    EXPECT_EQ(players[1].player, 1);

    // summary.csv is the per-level percentiles of exactly these rows.
    const std::vector<app::LevelSummary> expected = app::Summarise(players);
    ASSERT_EQ(expected.size(), 2u);
    std::ifstream summary(report / "summary.csv");
    std::string header, line;
    std::getline(summary, header);
    EXPECT_EQ(header.rfind("level,players,seconds_p10,seconds_p50,", 0), 0u) << header;
    for (const app::LevelSummary& s : expected) {
        ASSERT_TRUE(std::getline(summary, line));
        // The second column is the number of players, so the line for level 1 has to start with
        // "1,2,".
        EXPECT_EQ(line.rfind(fmt::format("{},2,", s.level), 0), 0u) << line;
        // Nearest rank of two players: the median is the shorter level of the two.
        const double shorter = std::min(players[0].rows[static_cast<std::size_t>(s.level - 1)].seconds,
                                        players[1].rows[static_cast<std::size_t>(s.level - 1)].seconds);
        // The nearest rank for the median of two values is ceil(0.5 * 2) = 1, the first in
        // ascending order. Levels of 30 s and 50 s would give 30, not the average of 40.
        EXPECT_NEAR(s.secondsP50, shorter, 1e-9);
        EXPECT_NE(line.find(fmt::format(",{:.2f},", s.secondsP50)), std::string::npos) << line;
    }

    const std::string md = readAll(report / "summary.md");
    // The lab stops after two levels, so the report must say that level 10 was not reached instead
    // of printing a number.
    EXPECT_NE(md.find("| median minutes of play to win level 10 | not reached |"), std::string::npos) << md;
    EXPECT_NE(md.find("| players who won every level | 2 of 2 |"), std::string::npos) << md;
    EXPECT_NE(md.find("interstitials per hour of play"), std::string::npos);
    EXPECT_NE(md.find("gravelorn --simulate 2 --players 2"), std::string::npos);

    // The pictures are checked only where plotting is available; the tables above must be right
    // either way.
    if (app::PlottingAvailable()) {
        for (const char* png : {"duration.png", "wallet.png", "miners.png", "ads.png", "multipliers.png"}) {
            const std::string bytes = readAll(report / png);
            ASSERT_GT(bytes.size(), 1000u) << png;
            // A PNG file starts with one non-text byte followed by these three letters, hence the
            // offset of 1.
            EXPECT_EQ(bytes.substr(1, 3), "PNG") << png;
            EXPECT_NE(md.find(std::string("](") + png + ")"), std::string::npos) << png;
        }
    }

    // One player replayed alone, on one process: the same bytes.
    app::LabOptions alone = tinyLab(dir.Path() / "alone");
    // Players count from 0, so this is the second one. It must keep its number in the file name
    // and its course of play, which means the result may depend on the seed and the player's
    // number but not on who else plays or on how many jobs.
    alone.firstPlayer = 1;
    alone.players = 1;
    alone.jobs = 1;
    ASSERT_EQ(app::RunBalanceLab(alone), 0) << log.All();
    EXPECT_EQ(readAll(report / "players/casual-001.csv"), readAll(alone.report / "players/casual-001.csv"));
    EXPECT_FALSE(fs::exists(alone.report / "players/casual-000.csv"));
    EXPECT_NE(md.find("--seed 7 --first-player I --players 1"), std::string::npos) << md;
}

TEST(BalanceLab, ComparePlaysBothTuningsOverTheSameSeeds) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    const fs::path dearer = dir.Path() / "dearer.json";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the lab reads it. It names just the two prices that differ.
    std::ofstream(dearer) << R"({"toolBaseCost": 40, "extraCostPerBoughtTool": 80})";
    app::LabOptions lab = tinyLab(dir.Path() / "report");
    lab.players = 1;
    lab.levels = 1;
    // Makes the lab play twice: the usual tuning goes into folder a and this file's tuning into
    // folder b, each with its own player rows.
    lab.compare = dearer;
    ASSERT_EQ(app::RunBalanceLab(lab), 0) << log.All();

    auto a = app::ReadPlayerCsv(lab.report / "a" / "players" / "casual-000.csv");
    auto b = app::ReadPlayerCsv(lab.report / "b" / "players" / "casual-000.csv");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->rows.size(), 1u);
    ASSERT_EQ(b->rows.size(), 1u);
    // One level is enough, since the higher costs must already show in the miner price of the
    // first row.
    EXPECT_GT(b->rows[0].minerPrice, a->rows[0].minerPrice);
    const std::string md = readAll(lab.report / "compare.md");
    EXPECT_NE(md.find("dearer.json"), std::string::npos) << md;
    // One column for each tuning, a and then b.
    EXPECT_NE(md.find("| players who won every level | 1 of 1 | 1 of 1 |"), std::string::npos) << md;
    if (app::PlottingAvailable()) {
        for (const char* png : {"compare-duration.png", "compare-wallet.png"})
            EXPECT_TRUE(fs::exists(lab.report / png)) << png;
    }
}

TEST(BalanceLab, BadOptionsAreRefusedWithTheReasonAndNothingIsPlayed) {
    testsupport::TempDir dir;
    const fs::path notJson = dir.Path() / "broken.json";
    // Cut off after the colon, so it fails as JSON. The next file is valid JSON with text where a
    // number belongs, and has to fail with a different message.
    std::ofstream(notJson) << "{ \"toolBaseCost\": ";
    const fs::path wrongType = dir.Path() / "wrong.json";
    std::ofstream(wrongType) << R"({"toolBaseCost": "cheap"})";
    struct Case {
        const char* what;
        std::function<void(app::LabOptions&)> change;
        const char* error;
    };
    const Case cases[] = {
        {"unknown profile", [](app::LabOptions& o) { o.profile = "whale"; }, "no profile 'whale' (there are: idle, casual"},
        {"damaged tuning", [&](app::LabOptions& o) { o.settings = notJson; }, "is not a JSON object of tuning values"},
        {"mistyped tuning", [&](app::LabOptions& o) { o.compare = wrongType; }, "has a value of the wrong type"},
        {"missing tuning", [&](app::LabOptions& o) { o.settings = dir.Path() / "absent.json"; }, "cannot read the tuning file"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        testsupport::LogCapture log;
        app::LabOptions lab = tinyLab(dir.Path() / "report");
        c.change(lab);
        // Refused options return 2, while a completed run returns 0.
        EXPECT_EQ(app::RunBalanceLab(lab), 2) << c.what;
        EXPECT_NE(log.All().find(c.error), std::string::npos) << c.what << ": " << log.All();
        // All cases share one report path, so this also relies on none of the earlier cases having
        // played.
        EXPECT_FALSE(fs::exists(lab.report / "players")) << c.what;
    }
}

}  // namespace
