// tests/support/GameProcess.h — the real executable as a child process in control mode, talked to
// over pipes: for what only a separate process shows (a kill -9, a restart). Needs GRAVELORN_BINARY.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class GameProcess {
public:
    // "--headless --control --data-dir <dataDir>", then `extra` (say "--offline").
    explicit GameProcess(const std::filesystem::path& dataDir, std::vector<std::string> extra = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        std::vector<std::string> args{GRAVELORN_BINARY, "--headless", "--control", "--data-dir", dataDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            const std::string errPath = (dataDir / "stderr.log").string();
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, 2);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(GRAVELORN_BINARY, argv.data());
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
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    nlohmann::json Send(const nlohmann::json& command) {
        const std::string line = command.dump() + "\n";
        fputs(line.c_str(), toGame_);
        fflush(toGame_);
        std::string reply;
        char buffer[1 << 16];
        while (fgets(buffer, sizeof buffer, fromGame_)) {
            reply += buffer;
            if (!reply.empty() && reply.back() == '\n') break;
        }
        if (reply.empty()) return nlohmann::json{{"ok", false}, {"error", "no reply"}};
        return nlohmann::json::parse(reply, nullptr, false);
    }
    // The process dies at once, as a kill -9 does: nothing it has not written yet is saved.
    void Kill9() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits for the process to end by itself (after `quit`); its exit status.
    int Wait() {
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* toGame_ = nullptr;
    FILE* fromGame_ = nullptr;
};

}  // namespace testsupport
