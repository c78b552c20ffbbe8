// Saves outlive a kill -9 of the real executable, and a damaged save never stops the game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "support/GameProcess.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

using testsupport::GameProcess;

// The two processes share nothing but `dir`, so the 1234 read back by the second can only have
// come from disk. The inner block ends the first game's life before the second opens the same
// folder.
TEST(Persistence, ValueWrittenInAFrameSurvivesKill9AndRestart) {
    testsupport::TempDir dir;
    {
        GameProcess game(dir.Path());
        ASSERT_TRUE(game.Send({{"cmd", "prefs.set"}, {"key", "Money"}, {"value", 1234}})["ok"]);
        ASSERT_TRUE(game.Send({{"cmd", "step"}})["ok"]);  // the frame that writes it
        game.Kill9();
    }
    GameProcess again(dir.Path());
    EXPECT_EQ(again.Send({{"cmd", "prefs.get"}, {"key", "Money"}})["value"], 1234);
}

TEST(Persistence, GarbageDatabaseIsSetAsideAndTheGameRuns) {
    testsupport::TempDir dir;
    {
        // The block closes the stream, which flushes the junk to disk before the game starts and
        // looks for its database.
        std::ofstream garbage(dir.Path() / "prefs.sqlite", std::ios::binary);
        garbage << "this is not a database, just some unlucky bytes" << std::string(5000, '\x7f');
    }
    GameProcess game(dir.Path());
    EXPECT_TRUE(game.Send({{"cmd", "prefs.set"}, {"key", "Level"}, {"value", 3}})["ok"]);
    EXPECT_TRUE(game.Send({{"cmd", "step"}, {"frames", 3}})["ok"]);
    EXPECT_EQ(game.Send({{"cmd", "prefs.get"}, {"key", "Level"}})["value"], 3);
    bool setAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find("damaged") != std::string::npos) setAside = true;
    EXPECT_TRUE(setAside) << "the damaged file is kept, not deleted";
    std::ifstream errors(dir.Path() / "stderr.log");
    // The extra parentheses around the first iterator keep this a variable; without them the line
    // would parse as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[error]"), std::string::npos) << text;
}

}  // namespace
