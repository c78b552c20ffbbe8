// A whole game against its data folder: a scripted player plays session after session while, between
// restarts, the folder's files are replaced, truncated, made unusable or the disk fills up. After
// every restart the game reaches Level, and every value saved before the fault is still there, or,
// where the fault destroyed the save, the log names the loss.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "support/DiskFaults.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

namespace fs = std::filesystem;
using miningtest::Game;

// What a fault does to the values saved before it.
enum class Effect {
    Kept,    // every value is there after the restart
    Lost,    // the save is gone, and the log says so
    Hidden,  // the save cannot be read in this session (the log says so) and is back in the next
};

struct Fault {
    const char* name;
    // Done to the closed game's folder; false when this machine cannot make the fault.
    std::function<bool(const fs::path& data, testsupport::DiskFaults& disk)> apply;
    Effect effect = Effect::Kept;
    const char* logged = "";  // a line the restart must log
    // Undone in the middle of the next session (after it played), which must then save all.
    std::function<void(testsupport::DiskFaults& disk)> undo = {};
};

void Replace(const fs::path& file, const std::function<void()>& make) {
    std::error_code ec;
    fs::remove_all(file, ec);
    make();
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }

// The save's file, closed: everything is in the main file once the game has ended.
fs::path Save(const fs::path& data) { return data / "prefs.sqlite"; }

TEST(DataFolderFaults, EveryRestartReachesTheLevelWithTheSaveOrNamesItsLoss) {
    testsupport::DiskFaults disk;
    const fs::path data = disk.Path() / "data";
    const Fault faults[] = {
        {"the remote-config cache nested 200 KB deep",
         [](const fs::path& d, auto&) {
             Write(d / "remoteConfig.json", std::string(100'000, '[') + std::string(100'000, ']'));
             return true;
         }},
        {"the remote-config cache replaced by a pipe",
         [](const fs::path& d, auto&) {
             Replace(d / "remoteConfig.json", [&] { mkfifo((d / "remoteConfig.json").c_str(), 0644); });
             return true;
         }},
        {"the device identifier pointing at an endless source",
         [](const fs::path& d, auto&) {
             Replace(d / "device-id", [&] { fs::create_symlink("/dev/zero", d / "device-id"); });
             return true;
         },
         Effect::Kept, "Device: "},
        {"the analytics records replaced by a pipe",
         [](const fs::path& d, auto&) {
             Replace(d / "gameanalytics.jsonl", [&] { mkfifo((d / "gameanalytics.jsonl").c_str(), 0644); });
             return true;
         },
         Effect::Kept, "gameanalytics.jsonl"},
        {"a full disk", [](const fs::path&, testsupport::DiskFaults& dk) { return dk.Fill(); }, Effect::Kept,
         "cannot be written", [](testsupport::DiskFaults& dk) { dk.Free(); }},
        // How a machine without a mount makes a full disk: no file may grow at all.
        {"a file-size limit", [](const fs::path&, testsupport::DiskFaults& dk) { return dk.LimitFileSizes(); },
         Effect::Kept, "cannot be written", [](testsupport::DiskFaults& dk) { dk.Free(); }},
        {"a read-only data folder", [](const fs::path&, testsupport::DiskFaults& dk) { return dk.ReadOnly(); },
         Effect::Kept, "cannot be written", [](testsupport::DiskFaults& dk) { dk.Writable(); }},
        {"the save truncated to half",
         [](const fs::path& d, auto&) {
             fs::resize_file(Save(d), fs::file_size(Save(d)) / 2);
             return true;
         },
         Effect::Lost, "is damaged"},
        {"the save truncated to nothing",
         [](const fs::path& d, auto&) {
             fs::resize_file(Save(d), 0);
             return true;
         },
         Effect::Lost, "is an empty file: if it held a save, that save is lost"},
        {"the save scribbled over",
         [](const fs::path& d, auto&) {
             Write(Save(d), std::string(8192, '\x5a'));
             return true;
         },
         Effect::Lost, "is damaged"},
        // Root reads any file, so this one runs only for other users.
        {"the save made unreadable",
         [](const fs::path& d, auto&) {
             fs::permissions(Save(d), fs::perms::none);
             if (std::ifstream(Save(d)).good()) {
                 fs::permissions(Save(d), fs::perms::owner_read | fs::perms::owner_write);
                 return false;
             }
             return true;
         },
         Effect::Hidden, "the file is left untouched and this session is kept in memory only"},
        {"the save replaced by a folder",
         [](const fs::path& d, auto&) {
             Replace(Save(d), [&] { fs::create_directories(Save(d) / "inside"); });
             return true;
         },
         Effect::Lost, "is damaged"},
    };

    std::map<std::string, int> saved;  // what the save must hold at the next start
    auto playSession = [&](int session, const Fault* after) {
        SCOPED_TRACE(after ? after->name : "the first start");
        testsupport::LogCapture log;
        Game game(data, 7);
        ASSERT_TRUE(game.StartLevel()) << log.All();
        if (after && *after->logged) {
            EXPECT_TRUE(log.Contains(after->logged)) << after->logged << "\n" << log.All();
        }
        const bool hidden = after && after->effect == Effect::Hidden;
        if (!hidden) {
            for (const auto& [key, value] : saved) EXPECT_EQ(game.Int(key.c_str()), value) << key;
        }

        // The player plays: a miner strikes for a while, and the session leaves its mark.
        game.Slot(0).RemoveTool(false);
        game.Slot(0).TrySpawnTool(1);
        game.Seconds(2);
        const std::string mark = "FaultSession" + std::to_string(session);
        EXPECT_TRUE(game.Send({{"cmd", "prefs.set"}, {"key", mark}, {"value", session}})["ok"]);
        game.Frames(1);
        if (hidden) {
            fs::permissions(Save(data), fs::perms::owner_read | fs::perms::owner_write);
            return;  // this session's play was never saved, as the log said
        }
        if (after && after->undo) {
            after->undo(disk);
            game.Seconds(5);  // the store tries the file again every couple of seconds
            EXPECT_FALSE(game.Store().HasPendingChanges()) << "saved once the disk could take it";
        }
        saved[mark] = session;
        saved["Money"] = game.Int("Money");
        saved["Slot1_level"] = game.Int("Slot1_level");
        EXPECT_FALSE(log.Contains("saving failed")) << log.All();
    };

    playSession(0, nullptr);
    int session = 1;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        if (!fault.apply(data, disk)) {
            if (fault.undo) fault.undo(disk);
            continue;  // this machine cannot make it; the rest still runs
        }
        if (fault.effect == Effect::Lost) saved.clear();
        playSession(session++, &fault);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
