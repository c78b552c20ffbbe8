// Reading and writing the game's small files: what may be read, how much, and that a write that
// cannot finish says so and leaves the previous file whole.
#include "engine/core/Files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/DiskFaults.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::ReadStatus;

namespace {

// Replaces any earlier content, and the unnamed stream is closed when the statement ends, so the
// bytes are there for the read that follows.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(Files, OnlyRegularFilesWithinTheCapAreRead) {
    testsupport::TempDir dir;
    const fs::path path = dir.Path() / "thing";
    struct Case {
        const char* name;
        // Puts the thing under test at path, which the loop has just cleared. A failed ASSERT in
        // here leaves only this function, not the test.
        std::function<void()> make;
        ReadStatus status;
        std::string bytes;
    };
    // The cap is 64 bytes: 64 are read in full, while 65 give TooLarge and no bytes at all rather
    // than the first 64. Links are followed and judged by their target, so one to a regular file
    // is Ok and one to /dev/zero is not.
    const Case cases[] = {
        {"absent", [] {}, ReadStatus::Missing, ""},
        {"empty", [&] { Write(path, ""); }, ReadStatus::Ok, ""},
        {"exactly the cap", [&] { Write(path, std::string(64, 'x')); }, ReadStatus::Ok, std::string(64, 'x')},
        {"one byte over the cap", [&] { Write(path, std::string(65, 'x')); }, ReadStatus::TooLarge, ""},
        {"a link to a good file", [&] {
             Write(dir.Path() / "target", "hello");
             fs::create_symlink(dir.Path() / "target", path);
         }, ReadStatus::Ok, "hello"},
        // Each of these would block or never end with a plain stream.
        {"a pipe without a writer", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, ReadStatus::NotRegular, ""},
        {"an endless device", [&] { fs::create_symlink("/dev/zero", path); }, ReadStatus::NotRegular, ""},
        {"a folder", [&] { fs::create_directory(path); }, ReadStatus::NotRegular, ""},
        {"a socket", [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string name = path.string();
             // sun_path is a short fixed array, so a long temporary folder name could overflow it.
             // The strict comparison leaves room for the closing zero, which the {} above has
             // already set.
             ASSERT_LT(name.size(), sizeof address.sun_path);
             name.copy(address.sun_path, name.size());
             // bind creates the socket's entry in the folder, and that entry stays after close, so
             // the case needs no open descriptor.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         }, ReadStatus::NotRegular, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all because an earlier case may have left a folder; a link is removed without
        // touching its target.
        fs::remove_all(path);
        c.make();
        const engine::FileRead read = engine::ReadRegularFile(path, 64);
        EXPECT_EQ(read.status, c.status) << read.error;
        EXPECT_EQ(read.bytes, c.bytes);
        // A refusal has to name the path, so that the log line built from it is of use.
        if (c.status != ReadStatus::Ok && c.status != ReadStatus::Missing) {
            EXPECT_NE(read.error.find(path.string()), std::string::npos) << read.error;
        }
    }
}

TEST(Files, AnAtomicWriteReplacesWholeOrNotAtAll) {
    testsupport::DiskFaults disk;
    const fs::path path = disk.Path() / "cache.json";
    std::string error;
    ASSERT_TRUE(engine::WriteFileAtomically(path, "first", error)) << error;
    EXPECT_EQ(engine::ReadRegularFile(path).bytes, "first");

    ASSERT_TRUE(disk.Fill());
    // One mebibyte is far more than a full disk can take, so the failure comes while writing and
    // not merely at opening.
    EXPECT_FALSE(engine::WriteFileAtomically(path, std::string(1 << 20, 'y'), error)) << disk.Kind();
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(engine::ReadRegularFile(path).bytes, "first") << "the previous file stays whole";
    // The temporary file must go on failure too, or it would keep using space on the full disk.
    EXPECT_FALSE(fs::exists(disk.Path() / "cache.json.writing"));

    disk.Free();
    // Succeeds once there is space again, which shows that the failed attempt left nothing behind
    // that blocks the next.
    ASSERT_TRUE(engine::WriteFileAtomically(path, "second", error)) << error;
    EXPECT_EQ(engine::ReadRegularFile(path).bytes, "second");

    // The parent folder does not exist, and the write reports that instead of creating it.
    EXPECT_FALSE(engine::WriteFileAtomically(disk.Path() / "no" / "folder", "x", error));
    EXPECT_FALSE(error.empty());
}

// Whatever an earlier crash or a hand left at the temporary name, the write neither waits on it
// nor writes through it, and the target ends up whole.
TEST(Files, AnAtomicWriteIgnoresWhatSitsAtItsTemporaryName) {
    testsupport::TempDir dir;
    const fs::path path = dir.Path() / "notifications.json";
    const fs::path temporary = dir.Path() / "notifications.json.writing";
    const fs::path elsewhere = dir.Path() / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // The 5000 bytes are much longer than the new text, so writing over them without truncating
    // would leave a tail. Opening a pipe without a reader for writing would normally block, and a
    // plain open of the link would overwrite its target.
    const Case cases[] = {
        {"a half-written file", [&] { Write(temporary, std::string(5000, 'h')); }},
        {"a pipe without a reader", [&] { ASSERT_EQ(mkfifo(temporary.c_str(), 0644), 0); }},
        {"a link to another file", [&] {
             Write(elsewhere, "keep");
             fs::create_symlink(elsewhere, temporary);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temporary);
        c.make();
        std::string error;
        // The case's own name is the content, so each round writes different bytes and a leftover
        // from the round before cannot pass for success.
        ASSERT_TRUE(engine::WriteFileAtomically(path, c.name, error)) << error;
        EXPECT_EQ(engine::ReadRegularFile(path).bytes, c.name);
        // symlink_status does not follow links, so this fails if the planted link itself was
        // renamed onto the target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    }
    EXPECT_EQ(engine::ReadRegularFile(elsewhere).bytes, "keep") << "nothing written through the link";
}

TEST(Files, AppendingGoesToRegularFilesOnlyAndNeverWaits) {
    testsupport::TempDir dir;
    const fs::path path = dir.Path() / "records.jsonl";
    std::string error;
    ASSERT_TRUE(engine::AppendToRegularFile(path, "one\n", error)) << error;
    // The second call has to add to the file which the first one created, not replace it.
    ASSERT_TRUE(engine::AppendToRegularFile(path, "two\n", error)) << error;
    EXPECT_EQ(engine::ReadRegularFile(path).bytes, "one\ntwo\n");

    const fs::path pipe = dir.Path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // A normal open for writing would wait here until some reader turned up.
    EXPECT_FALSE(engine::AppendToRegularFile(pipe, "x", error)) << "a pipe without a reader is refused at once";
    EXPECT_FALSE(engine::AppendToRegularFile(dir.Path(), "x", error));
    // /dev/null accepts every write, so without a check of the file type the record would be lost
    // and success reported.
    EXPECT_FALSE(engine::AppendToRegularFile("/dev/null", "x", error)) << "a device is no record file";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
