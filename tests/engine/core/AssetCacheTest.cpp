// The asset cache answers only with whole entries of its own key; everything else reads as absent,
// costs one log line at most per cache, and is replaced by the next store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/AssetCache.h"
#include "support/DiskFaults.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The payload, or "<none>" when the cache had no entry to trust (and `use` was not called).
std::string LoadText(const engine::AssetCache& cache, std::string_view name) {
    std::string text = "<none>";
    const bool ok = cache.Load(name, [&](std::string_view payload) {
        text = payload;
        return true;
    });
    EXPECT_EQ(ok, text != "<none>");
    return text;
}

// A payload with a zero byte and more than one checksum word, so no shortcut passes it.
const std::string kPayload = std::string("atlas\0pixels", 12) + std::string(100, '\x7f');

TEST(AssetCache, AnEntryStoredIsReadBackWholeByTheSameKeyOnly) {
    testsupport::TempDir dir;
    const engine::AssetCache cache(dir.Path() / "cache", "1.0/abc");
    EXPECT_EQ(LoadText(cache, "atlas"), "<none>") << "nothing stored yet";
    ASSERT_TRUE(cache.Store("atlas", kPayload));
    EXPECT_EQ(LoadText(cache, "atlas"), kPayload);
    EXPECT_EQ(LoadText(engine::AssetCache(dir.Path() / "cache", "1.0/abc"), "atlas"), kPayload) << "a later run";
    EXPECT_EQ(LoadText(engine::AssetCache(dir.Path() / "cache", "1.1/abc"), "atlas"), "<none>") << "another version";
    EXPECT_EQ(cache.Hits(), 1);
    EXPECT_EQ(cache.Rejected(), 0);

    // A payload that the caller cannot use counts as read but makes Load report false.
    EXPECT_FALSE(cache.Load("atlas", [](std::string_view) { return false; }));
}

TEST(AssetCache, DamagedOrForeignEntriesReadAsAbsentWithOneLineAndAreReplaced) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> spoil;
    };
    const Case cases[] = {
        {"cut in the payload", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 7); }},
        {"cut in the header", [](const fs::path& f) { fs::resize_file(f, 12); }},
        {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }},
        {"one payload byte changed",
         [](const fs::path& f) {
             std::string bytes = ReadAll(f);
             bytes[bytes.size() - 50] ^= 0x01;
             WriteAll(f, bytes);
         }},
        {"longer than its header says", [](const fs::path& f) { WriteAll(f, ReadAll(f) + "x"); }},
        {"not a cache file", [](const fs::path& f) { WriteAll(f, std::string(4096, 'z')); }},
        {"written by another build",
         [](const fs::path& f) {
             ASSERT_TRUE(engine::AssetCache(f.parent_path(), "0.9/old").Store(f.stem().string(), kPayload));
         }},
        {"a folder in its place",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directories(f / "inside");
         }},
        {"a pipe in its place",  // must not wait for a writer
         [](const fs::path& f) {
             fs::remove(f);
             ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::LogCapture log;
        const engine::AssetCache cache(dir.Path(), "1.0/abc");
        ASSERT_TRUE(cache.Store("atlas", kPayload));
        ASSERT_TRUE(cache.Store("sounds", kPayload));
        c.spoil(cache.PathOf("atlas"));
        c.spoil(cache.PathOf("sounds"));
        EXPECT_EQ(LoadText(cache, "atlas"), "<none>");
        EXPECT_EQ(LoadText(cache, "sounds"), "<none>");
        EXPECT_EQ(cache.Rejected(), 2);
        EXPECT_EQ(log.Lines().size(), 1u) << log.All();
        EXPECT_TRUE(log.Contains(cache.PathOf("atlas").string())) << log.All();

        // The game makes the asset again and stores it: the next run reads it.
        if (fs::is_directory(cache.PathOf("atlas"))) fs::remove_all(cache.PathOf("atlas"));
        if (fs::is_fifo(cache.PathOf("atlas"))) fs::remove(cache.PathOf("atlas"));
        ASSERT_TRUE(cache.Store("atlas", kPayload));
        EXPECT_EQ(LoadText(cache, "atlas"), kPayload);
    }
}

TEST(AssetCache, LeavesANearlyFullDiskToTheSaves) {
    testsupport::DiskFaults disk;  // 4 MiB of tmpfs as root
    if (std::string(disk.Kind()) != "a full tmpfs") GTEST_SKIP() << "needs a small disk of its own (root)";
    testsupport::LogCapture log;
    const engine::AssetCache cache(disk.Path() / "cache", "1.0/abc");
    EXPECT_FALSE(cache.Store("atlas", kPayload));
    EXPECT_FALSE(cache.Store("sounds", kPayload));
    EXPECT_FALSE(fs::exists(cache.PathOf("atlas")));
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_EQ(LoadText(cache, "atlas"), "<none>");
}

TEST(AssetCache, AFolderThatRefusesWritesCostsOneLineForEveryEntry) {
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    // A file where the cache folder should be: nothing can be written under it, as root too.
    WriteAll(dir.Path() / "cache", "in the way");
    const engine::AssetCache cache(dir.Path() / "cache", "1.0/abc");
    EXPECT_FALSE(cache.Store("atlas", kPayload));
    EXPECT_FALSE(cache.Store("sounds", kPayload));
    EXPECT_FALSE(cache.Store("music", kPayload));
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_EQ(LoadText(cache, "atlas"), "<none>");
}

TEST(AssetCache, ScopesInstallTheCurrentCacheAndNest) {
    engine::AssetCache outer("/nonexistent", "a"), inner("/nonexistent", "b");
    EXPECT_EQ(engine::AssetCache::Current(), nullptr);
    {
        engine::AssetCache::Scope a(&outer);
        EXPECT_EQ(engine::AssetCache::Current(), &outer);
        {
            engine::AssetCache::Scope b(&inner);
            EXPECT_EQ(engine::AssetCache::Current(), &inner);
        }
        EXPECT_EQ(engine::AssetCache::Current(), &outer);
    }
    EXPECT_EQ(engine::AssetCache::Current(), nullptr);
}

}  // namespace
