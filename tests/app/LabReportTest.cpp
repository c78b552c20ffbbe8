// The lab's arithmetic on small hand-made rows: nearest-rank percentiles, the designer's headline
// answers, and a damaged CSV line that is skipped with a clear error.
#include <gtest/gtest.h>

#include <fstream>

#include "app/LabReport.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

TEST(LabReport, PercentilesAreNearestRank) {
    struct Case {
        std::vector<double> values;
        double p;
        double expected;
    };
    const Case cases[] = {
        {{}, 50, 0.0},
        {{5}, 10, 5},
        {{5}, 90, 5},
        {{3, 1, 2}, 50, 2},
        {{4, 1, 3, 2}, 50, 2},  // an even count takes the lower middle
        {{4, 1, 3, 2}, 90, 4},
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 10, 10},
        {{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 90, 90},
        {{1, 2}, 0, 1},
        {{1, 2}, 100, 2},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(app::Percentile(c.values, c.p), c.expected) << c.p;
}

app::LevelRow row(int level, double seconds, double playMinutes, int topMiner, int interstitials, int rewarded) {
    app::LevelRow r;
    r.level = level;
    r.seconds = seconds;
    r.playMinutes = playMinutes;
    r.topMiner = topMiner;
    r.minerLevels = std::to_string(topMiner);
    r.interstitials = interstitials;
    r.rewarded = rewarded;
    return r;
}

TEST(LabReport, HeadlinesAnswerTheDesignersFirstQuestions) {
    // Player 0 plays 10 levels, its top miner stuck at 9 from level 3; player 1 stops after level 2.
    app::PlayerRows a{.player = 0, .rows = {}};
    for (int level = 1; level <= 10; ++level)
        a.rows.push_back(row(level, 360.0, 6.0 * level, std::min(9, 3 * level), level == 1 ? 2 : 1, 0));
    app::PlayerRows b{.player = 1, .rows = {row(1, 360.0, 6.0, 3, 0, 1), row(2, 360.0, 12.0, 6, 0, 1)}};
    const std::vector<app::PlayerRows> players{a, b};
    const auto levels = app::Summarise(players);
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_EQ(levels[0].players, 2);
    EXPECT_EQ(levels[9].players, 1);
    // Level 1: 2 interstitials in two players' 12 minutes.
    EXPECT_DOUBLE_EQ(levels[0].interstitialsPerHour, 10.0);
    EXPECT_DOUBLE_EQ(levels[0].rewardedPerHour, 5.0);

    const app::Headline h = app::Headlines(players, levels, 10);
    ASSERT_TRUE(h.minutesToLevel10);
    EXPECT_DOUBLE_EQ(*h.minutesToLevel10, 60.0);
    EXPECT_EQ(h.minersStopLevel, 3);
    EXPECT_FALSE(h.minersStillImproving);
    EXPECT_EQ(h.players, 2);
    EXPECT_EQ(h.finishedPlayers, 1);
    // 11 interstitials and 2 rewarded in 12 levels of 6 minutes.
    EXPECT_DOUBLE_EQ(h.interstitialsPerHour, 11.0 / 1.2);
    EXPECT_DOUBLE_EQ(h.rewardedPerHour, 2.0 / 1.2);

    // Miners that rise to the last level are still improving; no level 10, no answer.
    const std::vector<app::PlayerRows> short_{b};
    const app::Headline hb = app::Headlines(short_, app::Summarise(short_), 2);
    EXPECT_TRUE(hb.minersStillImproving);
    EXPECT_EQ(hb.minersStopLevel, 2);
    EXPECT_FALSE(hb.minutesToLevel10);
}

TEST(LabReport, ADamagedLineIsSkippedAndNamed) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    const auto csv = dir.Path() / "player.csv";
    app::LevelRow good = row(1, 12.5, 0.21, 4, 1, 0);
    good.minerLevels = "1 2 - 4";
    {
        std::ofstream out(csv);
        out << app::LevelRowHeader() << '\n'
            << app::FormatLevelRow(3, 9, good) << '\n'
            << "3,9,2,twelve,,,\n"
            << app::FormatLevelRow(3, 9, row(3, 20.0, 0.6, 5, 0, 2)) << '\n';
    }
    auto rows = app::ReadPlayerCsv(csv);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->player, 3);
    ASSERT_EQ(rows->rows.size(), 2u);
    EXPECT_EQ(rows->rows[0].minerLevels, "1 2 - 4");
    EXPECT_DOUBLE_EQ(rows->rows[0].seconds, 12.5);
    EXPECT_EQ(rows->rows[1].level, 3);
    EXPECT_NE(log.All().find("player.csv line 3 is not a level row"), std::string::npos) << log.All();
    EXPECT_FALSE(app::ReadPlayerCsv(dir.Path() / "absent.csv"));
}

}  // namespace
