// Saves outlive a kill -9 of the real executable, and a damaged save never stops the game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace {

using nlohmann::json;

// The game as a child process in control mode, talked to over pipes.
class GameProcess {
public:
    explicit GameProcess(const std::filesystem::path& dataDir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const std::string errPath = (dataDir / "stderr.log").string();
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, 2);
            close(in[1]);
            close(out[0]);
            const std::string dir = dataDir.string();
            execl(GRAVELORN_BINARY, GRAVELORN_BINARY, "--headless", "--control", "--data-dir", dir.c_str(), nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toGame_ = fdopen(in[1], "w");
        fromGame_ = fdopen(out[0], "r");
    }
    ~GameProcess() {
        if (toGame_) fclose(toGame_);
        if (fromGame_) fclose(fromGame_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    json Send(const json& command) {
        const std::string line = command.dump() + "\n";
        fputs(line.c_str(), toGame_);
        fflush(toGame_);
        char buffer[1 << 16];
        if (!fgets(buffer, sizeof buffer, fromGame_)) return json{{"ok", false}, {"error", "no reply"}};
        return json::parse(buffer, nullptr, false);
    }
    void Kill9() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    FILE* toGame_ = nullptr;
    FILE* fromGame_ = nullptr;
};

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
    const std::string text((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[error]"), std::string::npos) << text;
}

}  // namespace
