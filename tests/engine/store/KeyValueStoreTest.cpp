/*
 * Tests the key-value store both as the game uses it, through its typed getters and setters, and
 * as a file that can be damaged, locked or impossible to write. The usual course is to set values,
 * call Flush, let the store go out of scope and open the same path with a new one, because only a
 * second store shows what reached the disk. Between the two, a test may alter the file by hand,
 * through its own SQLite connection or with DiskFaults. A LogCapture counts the error lines, since
 * a problem should be reported once and not on each frame.
 */
#include "engine/store/KeyValueStore.h"

#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "support/CountingAllocator.h"
#include "support/DiskFaults.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::StoreValueType;

namespace {

using testsupport::LogCapture;
using testsupport::TempDir;

// Keeps the lines that start with the error prefix; rfind with position 0 looks only at the start
// of the line, so the word further in does not count.
std::vector<std::string> Errors(const LogCapture& log) {
    std::vector<std::string> errors;
    for (const std::string& line : log.Lines())
        if (line.rfind("error: ", 0) == 0) errors.push_back(line);
    return errors;
}

// Binary mode keeps the bytes as they are for comparing whole files. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, or creates the file if there is none.
void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as another program would.
void RunSql(const fs::path& path, const char* sql) {
    // Reads and writes here go round the store, so the callers close their store first. A failed
    // ASSERT leaves only this helper, not the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Not fatal, so that a failing statement still gets to the close below and leaves no
    // connection holding the file.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace

TEST(KeyValueStore, ValuesOfEachTypeSurviveReopen) {
    TempDir dir;
    // Neither folder exists yet, so Open has to create both on the way to the file.
    const fs::path file = dir.Path() / "nested" / "folder" / "prefs.db";
    // The length is given because building from the literal alone would stop at the NUL and leave
    // just "a".
    const std::string nul("a\0b", 3);
    const std::string big(20000, 'x');
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("zero", 0);
        store.SetInt("min", std::numeric_limits<int>::min());
        store.SetInt("max", std::numeric_limits<int>::max());
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("negzero", -0.0f);
        // The smallest positive float, which would turn into 0 if it were rounded on its way
        // through the file.
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("inf", -std::numeric_limits<float>::infinity());
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetString("empty", "");
        store.SetString("utf8", "héllo, 世界");
        store.SetString("nul", nul);
        store.SetString("big", big);
        store.SetString(nul, "key with a NUL");
        // Pasted into a statement as text, this key would close the quote and drop the table;
        // reading it back shows that it stayed plain data.
        store.SetString("quote'; DROP TABLE kv; --", "sql-looking key");
        EXPECT_TRUE(store.Flush());
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    // Three ints, five floats, four strings and the two strings under odd keys make 14. Two keys
    // merged by a cut at the NUL, or one lost, would show here.
    EXPECT_EQ(store.Count(), 14u);
    // The default differs from the stored value, so a lost key cannot pass for a stored zero.
    EXPECT_EQ(store.GetInt("zero", 5), 0);
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
    // -0 equals 0 in a comparison, so the sign bit is checked; the positive default makes a lost
    // key fail too.
    EXPECT_TRUE(std::signbit(store.GetFloat("negzero", 1.f)));
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN is not equal to itself, so EXPECT_EQ could not be used.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    // An empty string is a value like any other: the key exists and the default is not used.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("utf8"), "héllo, 世界");
    EXPECT_EQ(store.GetString("nul"), nul);
    EXPECT_EQ(store.GetString("big"), big);
    EXPECT_EQ(store.GetString(nul), "key with a NUL");
    EXPECT_EQ(store.GetStringView("quote'; DROP TABLE kv; --"), "sql-looking key");
}

// A getter does not convert: it gives the stored value only if the type matches, and otherwise the
// caller's default, as if the key were absent.
TEST(KeyValueStore, AbsentKeysAndOtherTypesGiveTheDefault) {
    KeyValueStore store;  // memory only
    EXPECT_EQ(store.GetInt("none"), 0);
    EXPECT_EQ(store.GetFloat("none"), 0.f);
    EXPECT_EQ(store.GetString("none"), "");
    EXPECT_EQ(store.GetInt("none", 9), 9);

    store.SetFloat("k", 2.5f);
    // The answer is the default 7, not 2.5 cut down to 2.
    EXPECT_EQ(store.GetInt("k", 7), 7);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_EQ(store.GetFloat("k"), 2.5f);
    EXPECT_EQ(store.TypeOf("k"), StoreValueType::Float);

    store.SetString("k", "text");  // another type replaces the value
    EXPECT_EQ(store.GetFloat("k", -1.f), -1.f);
    EXPECT_EQ(store.GetString("k"), "text");
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_EQ(store.TypeOf("k"), StoreValueType::Int);
    // A key has one value whatever its type, so setting it as float, string and int leaves one
    // entry, not three.
    EXPECT_EQ(store.Count(), 1u);
}

TEST(KeyValueStore, ReplacedTypesAndDeletionsPersist) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        // Puts the three rows on disk first, so that what follows must change and remove existing
        // rows instead of only adding new ones.
        store.Flush();
        store.SetString("a", "now text");
        store.DeleteKey("b");
        store.DeleteKey("never-there");
        // Three changes to one key before a flush: only the last, the float, may reach the file.
        store.SetInt("c", 30);
        store.DeleteKey("c");
        store.SetFloat("c", 0.5f);  // deleted and set again in one frame
        EXPECT_FALSE(store.HasKey("b"));
        store.Flush();
    }
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        EXPECT_EQ(store.GetString("a"), "now text");
        EXPECT_EQ(store.GetInt("a", -1), -1);
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetFloat("c"), 0.5f);
        EXPECT_EQ(store.Count(), 2u);

        // The flush has to clear the table before it writes the new row; the other way round,
        // "after" would be deleted along with the old keys.
        store.DeleteAll();
        store.SetInt("after", 1);  // a set after DeleteAll in the same frame is kept
        EXPECT_EQ(store.Count(), 1u);
        store.Flush();
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.GetInt("after"), 1);
}

// A level played afresh wipes its keys and sets them again: the entries' memory (keys longer
// than a short string included) is taken again, and what is written is what was set last.
TEST(KeyValueStore, KeysSetAgainAfterDeletionAllocateNothing) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    std::vector<std::string> keys;
    // The shortest key, "level0_destroyed_blocks", has 23 characters, more than the usual
    // std::string implementations hold without allocating (15 or 22), so a key copied into new
    // memory would be counted.
    for (int i = 0; i < 12; ++i) keys.push_back("level" + std::to_string(i) + "_destroyed_blocks");
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        for (const std::string& key : keys) store.SetInt(key, 1);
        store.Flush();
        store.DeleteAll();
        // The deletions are flushed before counting starts, so the entries have already left the
        // store when their memory is wanted again.
        store.Flush();
        // The key strings were built before this point, so any allocation counted in the loop
        // comes from the store.
        std::uint64_t before = testsupport::AllocationCount();
        for (const std::string& key : keys) store.SetInt(key, 2);
        EXPECT_EQ(testsupport::AllocationCount() - before, 0u) << "after DeleteAll";
        store.Flush();

        store.DeleteKey(keys[3]);
        store.DeleteKey(keys[7]);
        store.Flush();  // the deletions reach the disk and the entries leave memory
        EXPECT_EQ(store.Count(), keys.size() - 2);
        before = testsupport::AllocationCount();
        // Set again in the opposite order to their deletion, so that reuse does not hang on the
        // order. The different values, 3 and 4, show below that neither key got the other's entry.
        store.SetInt(keys[7], 3);
        store.SetInt(keys[3], 4);
        EXPECT_EQ(testsupport::AllocationCount() - before, 0u) << "after DeleteKey";
        store.Flush();
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.Count(), keys.size());
    EXPECT_EQ(store.GetInt(keys[0]), 2);
    EXPECT_EQ(store.GetInt(keys[3]), 4);
    EXPECT_EQ(store.GetInt(keys[7]), 3);
    EXPECT_EQ(store.GetInt(keys[11]), 2);
}

// Reads remember the entry of a recent key: whatever was set, deleted, flushed away or reloaded in
// between, and however the key's characters are passed (the same literal, a kept string, one
// buffer rewritten with other keys, a fresh string), a read gives what a full lookup gives and
// what was last set.
TEST(KeyValueStore, RememberedEntriesGiveWhatAFullLookupGives) {
    using Value = std::variant<int, float, std::string>;
    // Some names differ by a single character at the same length, such as "Tool_0_Level" and
    // "Tool_1_Level", so a shortcut that compared only lengths or ends would mix them up. One is
    // long enough to need memory of its own as a std::string.
    static const char* const kNames[] = {"Money", "GemsCount", "a", "b", "level3_destroyed_blocks_of_the_long_kind",
                                         "Tool_0_Level", "Tool_1_Level", "SpeedLevel"};
    const std::vector<std::string> kept(std::begin(kNames), std::end(kNames));
    char buffer[64] = {};
    // These strings live until the test ends, so each has an address of its own; the vector moves
    // only the pointers when it grows.
    std::vector<std::unique_ptr<std::string>> fresh;  // a new string each time
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    // The plain model the store is compared with: each change below is made to both.
    std::map<std::string, Value> expected;
    // A fixed seed gives the same 4000 steps on each run, so a failing step number can be reached
    // again.
    engine::Random::Seed(29);
    // The key as one of four callers would pass it.
    auto key = [&](int name) -> std::string_view {
        switch (engine::Random::Range(0, 4)) {
            case 0: return kNames[name];
            case 1: return kept[static_cast<std::size_t>(name)];
            case 2:
                // Different keys appear at the same address, which would fool a memory that went
                // by the pointer alone. The view is good only until this case is chosen again, so
                // each step takes one key and is done with it.
                std::memset(buffer, 0, sizeof buffer);
                std::memcpy(buffer, kNames[name], std::strlen(kNames[name]));
                return {buffer, std::strlen(kNames[name])};
            default: return *fresh.emplace_back(std::make_unique<std::string>(kNames[name]));
        }
    };
    int reads = 0;
    for (int step = 0; step < 4000; ++step) {
        const int name = engine::Random::Range(0, static_cast<int>(std::size(kNames)));
        const std::string_view k = key(name);
        // Out of 100 numbers, 20 set an int, 7 a float, 7 a string, 12 delete a key, 1 deletes
        // everything, 13 flush, 2 close and reopen, and the remaining 38 read.
        const int op = engine::Random::Range(0, 100);
        if (op < 20) {
            // Only seven values, from -3 to 3, so setting the value a key already holds comes up
            // often.
            const int v = engine::Random::Range(-3, 4);
            store.SetInt(k, v);
            expected[kNames[name]] = v;
        } else if (op < 27) {
            const float v = engine::Random::Range(0, 2) ? 0.5f : -0.0f;
            store.SetFloat(k, v);
            expected[kNames[name]] = v;
        } else if (op < 34) {
            // Lengths from 0 to 39 cover the empty string as well as short ones and ones that need
            // their own memory.
            const std::string v(static_cast<std::size_t>(engine::Random::Range(0, 40)), 'x');
            store.SetString(k, v);
            expected[kNames[name]] = v;
        } else if (op < 46) {
            store.DeleteKey(k);
            expected.erase(kNames[name]);
        } else if (op < 47) {
            store.DeleteAll();
            expected.clear();
        } else if (op < 60) {
            store.Flush();  // deleted entries leave memory here
        } else if (op < 62) {
            // There is no flush before this, and the model keeps its entries, so Close must write
            // the pending changes itself.
            store.Close();
            ASSERT_TRUE(store.Open(file));
        } else {
            const auto it = expected.find(kNames[name]);
            // At most one of these three is set: get_if gives null for a value of another type,
            // and an absent key leaves them all null. Each getter is then expected to give its
            // default for every null.
            const int* i = it == expected.end() ? nullptr : std::get_if<int>(&it->second);
            const float* f = it == expected.end() ? nullptr : std::get_if<float>(&it->second);
            const std::string* s = it == expected.end() ? nullptr : std::get_if<std::string>(&it->second);
            const int gotInt = store.GetInt(k, 99);
            const float gotFloat = store.GetFloat(k, 9.f);
            const std::string gotString(store.GetStringView(k, "none"));
            const bool has = store.HasKey(k);
            ASSERT_EQ(gotInt, i ? *i : 99) << kNames[name] << " at step " << step;
            const float fallback = 9.f;
            // Compared bit by bit, because == would accept 0 where -0 was stored.
            ASSERT_EQ(std::memcmp(&gotFloat, f ? f : &fallback, sizeof gotFloat), 0)
                << kNames[name] << " at step " << step;
            ASSERT_EQ(gotString, s ? *s : "none") << kNames[name] << " at step " << step;
            ASSERT_EQ(has, it != expected.end()) << kNames[name] << " at step " << step;
            {
                // Asks again with the remembered entries switched off, which forces the full
                // lookup; the two ways must agree.
                engine::ScopedFrameCachesOff off;
                ASSERT_EQ(store.GetInt(k, 99), gotInt);
                ASSERT_EQ(store.GetStringView(k, "none"), gotString);
                // The variant's index is used as the type, so int, float and string must stay in
                // the same order as the values of StoreValueType.
                ASSERT_EQ(store.TypeOf(k), it == expected.end() ? std::nullopt
                                                                : std::optional(static_cast<StoreValueType>(it->second.index())));
            }
            ++reads;
        }
        ASSERT_EQ(store.Count(), expected.size()) << "at step " << step;
    }
    // About 38 in 100 of 4000 steps, some 1520, should be reads. The bound catches a change to the
    // ranges above that would leave the test checking little.
    EXPECT_GT(reads, 1000);
    store.Close();
    ASSERT_TRUE(store.Open(file));  // and the file holds the same
    EXPECT_EQ(store.Count(), expected.size());
    for (const auto& [name, value] : expected) {
        if (const int* i = std::get_if<int>(&value)) {
            EXPECT_EQ(store.GetInt(name, 99), *i) << name;
        }
        if (const std::string* s = std::get_if<std::string>(&value)) {
            EXPECT_EQ(store.GetString(name), *s) << name;
        }
    }
}

TEST(KeyValueStore, FlushOnlyWritesWhenSomethingChanged) {
    TempDir dir;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(dir.Path() / "prefs.db"));
    EXPECT_FALSE(store.HasPendingChanges());
    store.SetInt("a", 1);
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.HasPendingChanges());
    // Neither deleting an absent key nor setting the same value counts as a change, so the flush
    // at the end of a quiet frame has nothing to write.
    store.DeleteKey("missing");
    store.SetInt("a", 1);  // the value it already holds
    EXPECT_FALSE(store.HasPendingChanges());

    store.SetFloat("f", 0.f);
    store.SetString("s", "x");
    store.Flush();
    store.SetFloat("f", -0.f);
    EXPECT_TRUE(store.HasPendingChanges()) << "-0 is a different value";
    store.Flush();
    store.SetString("s", "x");
    store.SetFloat("s", 0.f);  // same bits, other type
    EXPECT_TRUE(store.HasPendingChanges());
}

// A flush that cannot commit (another process holds the write lock) loses nothing: the changes
// stay pending and go out with the next successful flush.
TEST(KeyValueStore, FailedFlushKeepsChangesForTheNextOne) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    LogCapture log;
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        // A second connection stands in for the other process; SQLite locks apply between
        // connections, even within one program.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
        // write and leave the store free to commit.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        store.SetInt("money", 100);
        EXPECT_FALSE(store.Flush());
        // Added while the first change is still waiting, so the later flush must carry both.
        store.SetInt("gems", 2);
        EXPECT_FALSE(store.Flush());
        EXPECT_EQ(Errors(log).size(), 1u) << "a failing flush is reported once, not every frame";
        EXPECT_TRUE(store.HasPendingChanges());

        // Ends the transaction and with it the lock; the next flush can then commit.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_TRUE(store.Flush());
        EXPECT_FALSE(store.HasPendingChanges());
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("money"), 100);
    EXPECT_EQ(store.GetInt("gems"), 2);
}

// A way to spoil a sound file, as a plain function pointer; the lambdas below capture nothing, so
// they convert to it.
struct DamageCase {
    const char* name;
    void (*damage)(const fs::path& file);
};

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

// Each case spoils a sound save, then opens it. The store must move the old file aside unchanged,
// say so once, and go on with an empty store that does save.
TEST_P(DamagedStore, IsMovedAsideAndReplacedByAnEmptyStore) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    {
        KeyValueStore store;  // a real store with enough rows to span many pages
        ASSERT_TRUE(store.Open(file));
        // 500 values of 200 bytes are 100,000 bytes before keys, over 24 pages of 4096 bytes, so
        // cutting the file in half or scribbling past the first page hits real rows.
        for (int i = 0; i < 500; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
        store.Flush();
    }
    GetParam().damage(file);
    // Noted after the damage and before Open moves the file, since the path will then hold a new
    // store.
    const bool wasDirectory = fs::is_directory(file);
    const bool wasRegular = fs::is_regular_file(file);  // reading a pipe here would block
    const std::string damagedBytes = wasRegular ? ReadFile(file) : std::string();
    WriteFile(dir.Path() / "prefs.db.damaged-1", "an earlier casualty");  // the next free number is 2

    LogCapture log;
    {
        KeyValueStore store;
        EXPECT_TRUE(store.Open(file));
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.Count(), 0u);
        store.SetInt("fresh", 1);
        store.Flush();
    }
    const fs::path aside = dir.Path() / "prefs.db.damaged-2";
    const auto errors = Errors(log);
    // One error in all, naming both the file and the place it went, so that a player can find the
    // old save.
    ASSERT_EQ(errors.size(), 1u) << log.All();
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(fs::is_directory(aside), wasDirectory);
    if (wasRegular) {
        // The file set aside must hold the damaged bytes exactly as they were; nothing may be
        // repaired or shortened on the way.
        EXPECT_EQ(ReadFile(aside), damagedBytes);
    }
    // An older file set aside under the first number must not be overwritten.
    EXPECT_EQ(ReadFile(dir.Path() / "prefs.db.damaged-1"), "an earlier casualty");

    // A third store shows that the replacement was a real file on disk and not just values in
    // memory.
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("fresh"), 1);
    EXPECT_EQ(store.Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    KeyValueStore, DamagedStore,
    ::testing::Values(
        DamageCase{"Garbage", [](const fs::path& f) { WriteFile(f, std::string(5000, '\x5a') + "not a database"); }},
        DamageCase{"TruncatedHalf", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        DamageCase{"TruncatedHeader", [](const fs::path& f) { fs::resize_file(f, 60); }},
        DamageCase{"ScribbledPages",
                   [](const fs::path& f) {
                       // The first 4104 bytes are left alone, so the file still starts like a
                       // database and the damage shows only when later pages are read. From there
                       // on every third byte is overwritten.
                       std::string bytes = ReadFile(f);
                       for (std::size_t i = 4096 + 8; i < bytes.size(); i += 3) bytes[i] = '\x7f';
                       WriteFile(f, bytes);
                   }},
        // Sound pages whose keys are out of order: an update would miss its row.
        DamageCase{"KeysOutOfOrder",
                   [](const fs::path& f) {
                       std::string bytes = ReadFile(f);
                       const std::size_t at = bytes.find("key100");
                       ASSERT_NE(at, std::string::npos);
                       // Six characters replace six, so sizes and offsets still fit and only the
                       // order is wrong: "zzz100" now stands among the keys that start with "key".
                       bytes.replace(at, 6, "zzz100");
                       WriteFile(f, bytes);
                   }},
        DamageCase{"ForeignSchema",
                   [](const fs::path& f) {
                       // A sound database, but without the store's own table.
                       fs::remove(f);
                       RunSql(f, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
                   }},
        DamageCase{"NewerSchemaVersion", [](const fs::path& f) { RunSql(f, "PRAGMA user_version = 99"); }},
        // Sound pages marked as ours, but a table every write would fail on (a fuzz find: one
        // byte of the schema text changed, and "type INTEGER" became a column "ER NOT NULL").
        DamageCase{"AlteredTable",
                   [](const fs::path& f) {
                       std::string bytes = ReadFile(f);
                       const std::size_t at = bytes.find("type INTEGER");
                       ASSERT_NE(at, std::string::npos);
                       // Nine characters in is the G of INTEGER. "type INTEGER" becomes "type
                       // INTE,ER", which SQL reads as a column "type" and a further column "ER".
                       bytes[at + 9] = ',';
                       WriteFile(f, bytes);
                   }},
        DamageCase{"TriggerBesideTheTable",
                   [](const fs::path& f) {
                       // The table itself is untouched, but the trigger makes each insert fail, so
                       // the store could load the rows and not save new ones.
                       RunSql(f, "CREATE TRIGGER refuse BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'no'); END");
                   }},
        DamageCase{"Directory",
                   [](const fs::path& f) {
                       // The folder inside means that a plain remove would fail; the directory has
                       // to be moved with its contents.
                       fs::remove(f);
                       fs::create_directories(f / "inside");
                   }},
        // Opening a pipe for reading waits for a writer that never comes.
        DamageCase{"Pipe",
                   [](const fs::path& f) {
                       fs::remove(f);
                       // mkfifo fails if the name is taken, so the file is removed first.
                       ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& test) { return std::string(test.param.name); });

TEST(KeyValueStore, RowsOfUnknownTypeAreSkippedNotFatal) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        store.SetInt("good", 5);
        store.Flush();
    }
    // The first row has a type number the store does not use. The second says int, type 0, but
    // 99999999999 is beyond the int limit of 2147483647 and must not be cut to fit.
    RunSql(file, "INSERT INTO kv VALUES ('odd', 9, 'x'); INSERT INTO kv VALUES ('wide', 0, 99999999999)");
    LogCapture log;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("good"), 5);
    EXPECT_FALSE(store.HasKey("odd"));
    EXPECT_FALSE(store.HasKey("wide"));
    // One error for both rows together, and below, no file moved aside: two odd rows do not make
    // the rest of the save worthless.
    EXPECT_EQ(Errors(log).size(), 1u) << log.All();
    EXPECT_FALSE(fs::exists(dir.Path() / "prefs.db.damaged-1"));
}

TEST(KeyValueStore, UncreatableFolderFallsBackToMemory) {
    TempDir dir;
    // A regular file stands where the path needs a folder, so "sub" cannot be created under it,
    // whatever the user's rights are.
    WriteFile(dir.Path() / "plain-file", "x");
    LogCapture log;
    KeyValueStore store;
    EXPECT_FALSE(store.Open(dir.Path() / "plain-file" / "sub" / "prefs.db"));
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(Errors(log).size(), 1u) << log.All();
    store.SetInt("a", 4);
    // With no file to write to, Flush succeeds and the values stay in memory. That differs from a
    // store waiting for its disk, whose Flush fails until the disk can take the data.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.GetInt("a"), 4);
}

TEST(KeyValueStore, CurrentIsReplaceableAndNeverDangles) {
    KeyValueStore& builtIn = KeyValueStore::Current();
    {
        KeyValueStore mine;
        KeyValueStore::SetCurrent(&mine);
        // The block ends without resetting the current store; the destructor of "mine" has to do
        // that, or Current would refer to a dead object.
        EXPECT_EQ(&KeyValueStore::Current(), &mine);
    }
    EXPECT_EQ(&KeyValueStore::Current(), &builtIn);
}

// The frame-end guarantee: once Flush returns, a kill of the process loses nothing.
TEST(KeyValueStore, FlushedValuesSurviveSigkill) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, which skips the exit handlers and buffered output it shares with
    // the parent. The codes 2, 3 and 4 tell the failed open, the failed flush and a kill that did
    // not happen apart.
    if (child == 0) {
        // Child: no gtest assertions here; any failure shows as a normal exit in the parent.
        engine::Log::SetEcho(false);
        KeyValueStore store;
        if (!store.Open(file)) _exit(2);
        store.SetInt("Money", 1234);
        store.SetString("LastTimeInGame", "638000000000000000");
        store.SetFloat("AudioMasterVolume", 0.25f);
        if (!store.Flush()) _exit(3);
        store.SetInt("Unflushed", 1);  // may or may not survive: not checked
        // SIGKILL cannot be caught, so no destructor and no closing flush runs; what the parent
        // finds is what the Flush above left on disk.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // If the child exited by itself, the message gives its code.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    LogCapture log;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("Money"), 1234);
    EXPECT_EQ(store.GetString("LastTimeInGame"), "638000000000000000");
    EXPECT_EQ(store.GetFloat("AudioMasterVolume"), 0.25f);
    // Opening after the kill must not take the leftovers of a process that never closed the file
    // for damage.
    EXPECT_TRUE(Errors(log).empty()) << log.All();
}

// ---- A healthy save on a disk that cannot be written is not damage ---------------------------

namespace {

// A fault made and undone through DiskFaults; kind chooses how a full disk is produced and may be
// left out.
struct DiskFault {
    const char* name;
    bool (*apply)(testsupport::DiskFaults&);  // false: this machine cannot make the fault
    void (*undo)(testsupport::DiskFaults&);
    testsupport::FullDiskKind kind = testsupport::FullDiskKind::TmpfsWhereAllowed;
};

class UnwritableDisk : public ::testing::TestWithParam<DiskFault> {};

// With 100 characters each, these keys give a save of over 20,000 bytes, so losing part of it
// would show.
constexpr int kSavedKeys = 200;

// The letter depends on the key, so a value under the wrong key is likely to be noticed: key0
// holds only "a", key1 and key27 only "b".
void WriteSave(KeyValueStore& store) {
    for (int i = 0; i < kSavedKeys; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    store.SetInt("Money", 1234);
    store.SetFloat("AudioMasterVolume", 0.5f);
}

// Money is left out because the tests change it after the save and check it themselves. The fatal
// check stops at the first wrong key instead of reporting up to 200.
void ExpectSave(const KeyValueStore& store) {
    for (int i = 0; i < kSavedKeys; ++i)
        ASSERT_EQ(store.GetString("key" + std::to_string(i)), std::string(100, 'a' + i % 26)) << i;
    EXPECT_EQ(store.GetFloat("AudioMasterVolume"), 0.5f);
}

// Flushes as the frame loop would until one succeeds (the store retries every couple of seconds).
bool FlushWithin(KeyValueStore& store, int frames) {
    // Nothing sleeps between the calls, so the limit is a number of flushes and not a length of
    // time.
    for (int i = 0; i < frames; ++i)
        if (store.Flush()) return true;
    return false;
}

// Looks for the word in the names directly inside the folder, where the store puts files it sets
// aside.
bool AnythingMovedAside(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find("damaged") != std::string::npos) return true;
    return false;
}

}  // namespace

// The fault comes between two runs: the next start must load the save, play on in memory, and
// write everything once the disk can take it again.
TEST_P(UnwritableDisk, BetweenRunsKeepsTheSaveAndWritesOnceItCan) {
    // 4 << 20 is 4 MiB, small enough to fill quickly and far larger than the save.
    testsupport::DiskFaults disk(std::size_t{4} << 20, GetParam().kind);
    const fs::path file = disk.Path() / "prefs.db";
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        WriteSave(store);
        ASSERT_TRUE(store.Flush());
    }
    // Applied after the first store has closed its file; a machine that cannot make this fault
    // skips the test instead of failing it.
    if (!GetParam().apply(disk)) GTEST_SKIP() << "this machine cannot make the fault without a mount";
    LogCapture log;
    {
        KeyValueStore store;
        // False here means that nothing can be written yet, not that the save was lost: the values
        // are loaded, and IsWaitingForDisk tells this state from a store that has only memory.
        EXPECT_FALSE(store.Open(file)) << disk.Kind();
        EXPECT_TRUE(store.IsWaitingForDisk());
        ExpectSave(store);
        EXPECT_EQ(store.GetInt("Money"), 1234);
        EXPECT_TRUE(log.Contains("the saved values are loaded and the game goes on")) << log.All();

        store.SetInt("Money", 5000);  // the player plays on
        store.SetInt("Level", 3);
        // As long as the fault lasts, no call may claim success, and the changes must still be
        // pending afterwards.
        EXPECT_FALSE(FlushWithin(store, 300));
        EXPECT_TRUE(store.HasPendingChanges());

        GetParam().undo(disk);
        // Several calls are allowed, since the store does not try the disk on each one. Once a
        // call succeeds, the store counts as persistent again.
        EXPECT_TRUE(FlushWithin(store, 300)) << log.All();
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(log.Contains("saving resumes")) << log.All();
    }
    // The log covers the whole second run, from the failed open to the late save, so the disk
    // fault was at no point taken for damage.
    EXPECT_FALSE(log.Contains("damaged")) << log.All();
    EXPECT_FALSE(AnythingMovedAside(disk.Path()));

    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    ExpectSave(store);
    // The saved 1234 would mean that the changes made while waiting were dropped.
    EXPECT_EQ(store.GetInt("Money"), 5000);
    EXPECT_EQ(store.GetInt("Level"), 3);
}

// The first two cases use the same pair of functions and differ in the kind of full disk. The
// captureless lambdas convert to the function pointers in DiskFault.
INSTANTIATE_TEST_SUITE_P(
    KeyValueStore, UnwritableDisk,
    ::testing::Values(DiskFault{"FullDisk", [](testsupport::DiskFaults& d) { return d.Fill(); },
                                [](testsupport::DiskFaults& d) { d.Free(); }},
                      DiskFault{"FileSizeLimit", [](testsupport::DiskFaults& d) { return d.Fill(); },
                                [](testsupport::DiskFaults& d) { d.Free(); }, testsupport::FullDiskKind::FileSizeLimit},
                      DiskFault{"ReadOnlyFolder", [](testsupport::DiskFaults& d) { return d.ReadOnly(); },
                                [](testsupport::DiskFaults& d) { d.Writable(); }}),
    [](const ::testing::TestParamInfo<DiskFault>& test) { return std::string(test.param.name); });

// Both ways a test can fill a disk: a small tmpfs (where this machine allows the mount) and a
// file-size limit (how machines without one do it).
class FullDisk : public ::testing::TestWithParam<testsupport::FullDiskKind> {};

INSTANTIATE_TEST_SUITE_P(KeyValueStore, FullDisk,
                         ::testing::Values(testsupport::FullDiskKind::TmpfsWhereAllowed,
                                           testsupport::FullDiskKind::FileSizeLimit),
                         [](const ::testing::TestParamInfo<testsupport::FullDiskKind>& test) {
                             return test.param == testsupport::FullDiskKind::FileSizeLimit ? "FileSizeLimit" : "Tmpfs";
                         });

// The disk fills while the game runs: saving fails without harm and catches up when space returns.
TEST_P(FullDisk, FillingDuringPlayLosesNothing) {
    testsupport::DiskFaults disk(std::size_t{4} << 20, GetParam());
    const fs::path file = disk.Path() / "prefs.db";
    LogCapture log;
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(file));
        WriteSave(store);
        ASSERT_TRUE(store.Flush());

        // The store is already open and holds its file here, unlike in the test above, where the
        // fault is there before Open.
        ASSERT_TRUE(disk.Fill());
        store.SetInt("Money", 777);
        // 256 << 10 is 262,144 bytes. The small change to Money alone might still fit into free
        // space inside the file, and the flush would then succeed.
        store.SetString("Large", std::string(256 << 10, 'L'));  // more than any slack left
        EXPECT_FALSE(FlushWithin(store, 10)) << disk.Kind();
        EXPECT_EQ(Errors(log).size(), 1u) << "said once: " << log.All();

        disk.Free();
        // A single call has to be enough here; the tests that open on a faulty disk allow up to
        // 300.
        EXPECT_TRUE(store.Flush()) << log.All();
    }
    EXPECT_FALSE(AnythingMovedAside(disk.Path()));
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    ExpectSave(store);
    EXPECT_EQ(store.GetInt("Money"), 777);
    // The length alone is compared, so a failure does not print a quarter of a million letters.
    EXPECT_EQ(store.GetStringView("Large").size(), std::size_t{256} << 10);
}

// No file yet and no room to make one: the new game runs in memory and is saved later.
TEST_P(FullDisk, AFirstStartOnItSavesLater) {
    testsupport::DiskFaults disk(std::size_t{4} << 20, GetParam());
    const fs::path file = disk.Path() / "prefs.db";
    // Filled before the first Open, so there is no save to load and no room for a new file.
    ASSERT_TRUE(disk.Fill());
    LogCapture log;
    {
        KeyValueStore store;
        EXPECT_FALSE(store.Open(file));
        // The store must remember that it still owes the disk a file, instead of settling for
        // memory as it does when the folder cannot be created.
        EXPECT_TRUE(store.IsWaitingForDisk()) << log.All();
        store.SetInt("Money", 9);
        // None of these calls may report success, or the game would believe that its first values
        // are saved.
        EXPECT_FALSE(FlushWithin(store, 300));
        disk.Free();
        // Only now can the file be made, and the value set before it existed has to be in it when
        // it is opened again below.
        EXPECT_TRUE(FlushWithin(store, 300)) << log.All();
    }
    KeyValueStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("Money"), 9);
}
