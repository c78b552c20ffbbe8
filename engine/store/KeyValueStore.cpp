#include "engine/store/KeyValueStore.h"

#include "engine/core/FrameCaches.h"
#include "engine/core/Log.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
namespace {

// Marks our own databases, so a foreign SQLite file in our place is recognised as such.
constexpr int kApplicationId = 0x4756'4B56;  // "GVKV"
constexpr int kSchemaVersion = 1;
// The one table of a store, exactly as it is made; any other text (a changed column, a
// constraint, a trigger beside it) is not a store of ours, however sound its pages.
constexpr const char* kTableSql =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
// How long Open waits for another connection's lock; flushes never wait (they retry next frame).
constexpr int kOpenBusyTimeoutMs = 200;

// Stored in the "type" column. The numbers are on disk: never renumber.
enum class DiskType : int { Int = 0, Float = 1, String = 2 };

using Value = std::variant<std::int32_t, float, std::string>;

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Entry {
    Value value;
    bool present = true;  // false: deleted in memory, removed from disk at the next Flush
    bool dirty = false;
};

using Map = std::unordered_map<std::string, Entry, StringHash, std::equal_to<>>;

struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { Reset(); }
    void Reset() {
        sqlite3_finalize(handle);
        handle = nullptr;
    }
};

// Why opening a database failed. Only damage is moved aside; an unavailable file (full disk,
// write limit, read-only file or folder, another process's lock) is a healthy save that cannot be
// written just now, and is left exactly where it is.
enum class OpenResult { Ok, Damaged, Unavailable };

// The SQLite codes that say something about the machine rather than about the file's contents.
bool IsEnvironmentFailure(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
        case SQLITE_PROTOCOL: return true;
        default: return false;
    }
}

// Something other than a regular file (a folder, a pipe, a device) where the database belongs;
// opening a pipe would block forever, so this is decided before SQLite touches the path.
bool IsNonRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

// A URI for SQLite that names `path` exactly, whatever characters it holds.
std::string FileUri(const std::filesystem::path& path, std::string_view query) {
    std::string uri = "file:";
    for (const char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else uri += c;
    }
    uri += query;
    return uri;
}

bool HasWalContent(const std::filesystem::path& wal) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(wal, ec);
    return !ec && size > 0;
}

// Flushes between attempts to reach a file that could not be written (about two seconds of frames).
constexpr int kFlushesBetweenRetries = 120;

bool PathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

}  // namespace

struct KeyValueStore::Impl {
    Map map;
    std::vector<Map::value_type*> dirty;  // node pointers stay valid across rehashing
    // Nodes of removed entries, key memory included, taken again by new keys: a store wiped or
    // thinned and filled again (a level played afresh) allocates nothing for keys it had before.
    static constexpr std::size_t kSpareNodes = 64;
    std::vector<Map::node_type> spareNodes;

    Impl() { spareNodes.reserve(kSpareNodes); }

    // The entries of recent lookups, by where the key's characters lie: the game names a key by
    // the same constant or member string every time, so the set of that address mostly holds its
    // entry already and the key is neither hashed nor searched for. A hit still compares the
    // characters (a buffer reused for other words misses). Each set keeps two entries, the last
    // used first, so two keys read by turns whose addresses share a set (the wallet and the
    // tutorial flag, every strike) do not push each other out. Entries keep their place while the
    // map grows, so only removals forget them. Off with the frame caches.
    static constexpr std::size_t kRecentSets = 32;
    std::array<std::array<Map::value_type*, 2>, kRecentSets> recent{};

    static std::size_t RecentSet(std::string_view key) {
        const auto at = reinterpret_cast<std::uintptr_t>(key.data());
        return ((at >> 3) ^ (at >> 8) ^ key.size()) % kRecentSets;
    }
    // The usual case, the last entry of the key's set, is worked out where it is asked for.
    Map::value_type* Lookup(std::string_view key) {
        if (FrameCaches::Enabled()) {
            Map::value_type* first = recent[RecentSet(key)][0];
            if (first && std::string_view(first->first) == key) return first;
        }
        return LookupFurther(key);
    }
    [[gnu::noinline]] Map::value_type* LookupFurther(std::string_view key) {
        if (!FrameCaches::Enabled()) {
            auto it = map.find(key);
            return it == map.end() ? nullptr : &*it;
        }
        std::array<Map::value_type*, 2>& set = recent[RecentSet(key)];
        if (set[1] && std::string_view(set[1]->first) == key) {
            std::swap(set[0], set[1]);
            return set[0];
        }
        auto it = map.find(key);
        if (it == map.end()) return nullptr;
        set[1] = set[0];
        set[0] = &*it;
        return set[0];
    }
    void ForgetRecent() { recent.fill({}); }

    void Remove(Map::iterator it) {
        ForgetRecent();
        if (spareNodes.size() < kSpareNodes) spareNodes.push_back(map.extract(it));
        else map.erase(it);
    }
    void RemoveAll() {
        ForgetRecent();
        while (!map.empty() && spareNodes.size() < kSpareNodes) spareNodes.push_back(map.extract(map.begin()));
        map.clear();
    }
    template <class Stored, class T>
    Map::iterator Insert(std::string_view key, const T& value) {
        if (spareNodes.empty()) return map.emplace(std::string(key), Entry{Value(std::in_place_type<Stored>, value)}).first;
        // The one with the least key memory that holds the new key, else the last one.
        std::size_t pick = spareNodes.size() - 1;
        std::size_t room = 0;
        for (std::size_t i = 0; i < spareNodes.size(); ++i) {
            const std::size_t capacity = spareNodes[i].key().capacity();
            if (capacity >= key.size() && (room == 0 || capacity < room)) {
                pick = i;
                room = capacity;
            }
        }
        Map::node_type node = std::move(spareNodes[pick]);
        if (pick != spareNodes.size() - 1) spareNodes[pick] = std::move(spareNodes.back());
        spareNodes.pop_back();
        node.key().assign(key);
        node.mapped() = Entry{Value(std::in_place_type<Stored>, value)};
        return map.insert(std::move(node)).position;
    }
    std::size_t presentCount = 0;
    bool deleteAllPending = false;

    std::filesystem::path path;
    sqlite3* db = nullptr;
    Statement begin, commit, rollback, upsert, erase, eraseAll;
    bool flushFailing = false;  // log a failing flush once, not every frame
    std::string lastError;
    // The file at `path` could not be opened for writing, but memory holds everything it held
    // (or it did not exist): flushes keep trying to reach it and then write what is pending.
    bool waitingForDisk = false;
    int flushesUntilRetry = 0;

    ~Impl() { CloseDatabase(); }

    // ---- memory -------------------------------------------------------------------------------

    const Entry* Find(std::string_view key) {
        const Map::value_type* node = Lookup(key);
        if (!node || !node->second.present) return nullptr;
        return &node->second;
    }

    void MarkDirty(Map::value_type& node) {
        if (!node.second.dirty) {
            node.second.dirty = true;
            dirty.push_back(&node);
        }
    }

    static bool SameValue(std::int32_t a, std::int32_t b) { return a == b; }
    static bool SameValue(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }  // -0 and NaN too
    static bool SameValue(const std::string& a, std::string_view b) { return a == b; }

    // Stores `value` under `key`, marking it dirty unless the key already holds exactly that.
    template <class Stored, class T>
    void Set(std::string_view key, const T& value) {
        Map::value_type* node = Lookup(key);
        if (!node) {
            node = &*Insert<Stored>(key, value);
            ++presentCount;
        } else {
            Entry& entry = node->second;
            auto* same = std::get_if<Stored>(&entry.value);
            if (entry.present && same && SameValue(*same, value)) return;
            if (!entry.present) {
                entry.present = true;
                ++presentCount;
            }
            if (!same) same = &entry.value.template emplace<Stored>();
            if constexpr (std::is_same_v<Stored, std::string>) {
                same->assign(value);  // reuses the capacity
            } else {
                *same = value;
            }
        }
        MarkDirty(*node);
    }

    void Delete(std::string_view key) {
        Map::value_type* node = Lookup(key);
        if (!node || !node->second.present) return;
        node->second.present = false;
        --presentCount;
        MarkDirty(*node);
    }

    void DeleteEverything() {
        RemoveAll();
        dirty.clear();
        presentCount = 0;
        deleteAllPending = true;
    }

    // Drops dirty marks and deleted entries once the disk agrees with memory.
    void SettleDirty() {
        for (Map::value_type* node : dirty) {
            node->second.dirty = false;
        }
        for (Map::value_type* node : dirty) {
            if (!node->second.present) Remove(map.find(node->first));
        }
        dirty.clear();
        deleteAllPending = false;
    }

    // ---- database -----------------------------------------------------------------------------

    void CloseDatabase() {
        for (Statement* s : {&begin, &commit, &rollback, &upsert, &erase, &eraseAll}) s->Reset();
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool Prepare(Statement& statement, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement.handle, nullptr) == SQLITE_OK;
    }

    // Runs a statement that returns one integer (a PRAGMA); the SQLite code on failure.
    int QueryInt(const char* sql, int& out) {
        Statement s;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s.handle, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(s.handle);
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
        out = sqlite3_column_int(s.handle, 0);
        return SQLITE_OK;
    }

    OpenResult Classify(int rc, std::string& why) {
        if (why.empty()) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return IsEnvironmentFailure(rc) ? OpenResult::Unavailable : OpenResult::Damaged;
    }

    // Checks that the open connection holds a sound database of ours; `fresh` says it is empty.
    OpenResult Validate(bool& fresh, std::string& why) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
        int rc = SQLITE_OK;

        // The full check reads every page, so garbage and truncation show up here rather than
        // later; unlike the quick one it also finds keys out of order, which would make updates
        // of those keys miss their rows while reporting success.
        {
            Statement check;
            rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check.handle, nullptr);
            if (rc != SQLITE_OK) return Classify(rc, why);
            rc = sqlite3_step(check.handle);
            if (rc != SQLITE_ROW) return Classify(rc, why);
            const unsigned char* verdict = sqlite3_column_text(check.handle, 0);
            if (!verdict || std::string_view(reinterpret_cast<const char*>(verdict)) != "ok") {
                why = verdict ? std::string("integrity check: ") + reinterpret_cast<const char*>(verdict)
                              : "integrity check failed";
                return OpenResult::Damaged;
            }
        }

        int applicationId = 0, userVersion = 0, tableCount = 0;
        if ((rc = QueryInt("PRAGMA application_id", applicationId)) != SQLITE_OK) return Classify(rc, why);
        if ((rc = QueryInt("PRAGMA user_version", userVersion)) != SQLITE_OK) return Classify(rc, why);
        if ((rc = QueryInt("SELECT count(*) FROM sqlite_schema", tableCount)) != SQLITE_OK) return Classify(rc, why);

        fresh = tableCount == 0 && applicationId == 0 && userVersion == 0;
        if (!fresh && (applicationId != kApplicationId || userVersion != kSchemaVersion)) {
            why = fmt::format("not a Gravelorn store (application id {:#x}, schema version {})",
                              static_cast<unsigned>(applicationId), userVersion);
            return OpenResult::Damaged;
        }
        if (fresh) return OpenResult::Ok;
        // Marked as ours, but with a table the writes would not fit (a damaged schema page):
        // every flush would fail while the session believed it was saved.
        Statement table;
        rc = sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'kv'", -1,
                                &table.handle, nullptr);
        if (rc != SQLITE_OK) return Classify(rc, why);
        rc = sqlite3_step(table.handle);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Classify(rc, why);
        const unsigned char* sql = rc == SQLITE_ROW ? sqlite3_column_text(table.handle, 0) : nullptr;
        if (tableCount != 1 || !sql || std::string_view(reinterpret_cast<const char*>(sql)) != kTableSql) {
            why = "the store's table is not the one it was made with";
            return OpenResult::Damaged;
        }
        return OpenResult::Ok;
    }

    // Opens the file for writing, validates it, creates the schema in an empty database and, when
    // `load`, loads every row into memory (otherwise memory is taken to be newer than the file).
    OpenResult OpenDatabase(std::string& why, bool load) {
        if (IsNonRegularFile(path)) {
            why = "not a regular file";
            return OpenResult::Damaged;
        }
        const std::string file = path.string();
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            CloseDatabase();
            return IsEnvironmentFailure(rc) || !PathExists(path) ? OpenResult::Unavailable : OpenResult::Damaged;
        }
        bool fresh = false;
        if (OpenResult checked = Validate(fresh, why); checked != OpenResult::Ok) return checked;

        if (sqlite3_db_readonly(db, "main") == 1) {
            why = "the file is read-only";
            return OpenResult::Unavailable;
        }

        // WAL with synchronous=NORMAL: a commit is in the OS's hands when it returns, which is
        // what surviving a process kill needs; power loss may lose the last frames, never the file.
        {
            Statement journal;
            rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &journal.handle, nullptr);
            if (rc != SQLITE_OK) return Classify(rc, why);
            rc = sqlite3_step(journal.handle);
            if (rc != SQLITE_ROW) return Classify(rc, why);
        }
        if (!Exec("PRAGMA synchronous=NORMAL")) return Classify(sqlite3_errcode(db), why);

        if (fresh) {
            // One transaction, so a kill halfway never leaves a half-made schema.
            const std::string schema = fmt::format(
                "BEGIN IMMEDIATE;"
                "{};PRAGMA application_id={};PRAGMA user_version={};COMMIT;",
                kTableSql, kApplicationId, kSchemaVersion);
            if (!Exec(schema.c_str())) {
                rc = sqlite3_errcode(db);
                Exec("ROLLBACK");
                return Classify(rc, why);
            }
        } else if (load) {
            rc = LoadRows(why);
            if (rc != SQLITE_OK) return Classify(rc, why);
        }

        if (!Prepare(begin, "BEGIN IMMEDIATE") || !Prepare(commit, "COMMIT") || !Prepare(rollback, "ROLLBACK") ||
            !Prepare(upsert, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)") ||
            !Prepare(erase, "DELETE FROM kv WHERE key = ?1") || !Prepare(eraseAll, "DELETE FROM kv")) {
            return Classify(sqlite3_errcode(db), why);
        }
        sqlite3_busy_timeout(db, 0);
        return OpenResult::Ok;
    }

    // Loads every row into memory. Rows of an unknown type stay on disk and are skipped (and
    // reported once); they do not make the whole database damaged.
    int LoadRows(std::string& why) {
        Statement select;
        int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv", -1, &select.handle, nullptr);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return rc;
        }
        int skipped = 0;
        while ((rc = sqlite3_step(select.handle)) == SQLITE_ROW) {
            sqlite3_stmt* row = select.handle;
            const char* keyText = static_cast<const char*>(sqlite3_column_blob(row, 0));
            std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
            const int valueKind = sqlite3_column_type(row, 2);
            std::optional<Value> value;
            switch (sqlite3_column_int(row, 1)) {
                case static_cast<int>(DiskType::Int):
                    if (valueKind == SQLITE_INTEGER) {
                        sqlite3_int64 v = sqlite3_column_int64(row, 2);
                        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
                            value = Value(static_cast<std::int32_t>(v));
                    }
                    break;
                case static_cast<int>(DiskType::Float):
                    // SQLite stores NaN as NULL.
                    if (valueKind == SQLITE_NULL) value = Value(std::numeric_limits<float>::quiet_NaN());
                    else if (valueKind == SQLITE_FLOAT || valueKind == SQLITE_INTEGER)
                        value = Value(static_cast<float>(sqlite3_column_double(row, 2)));
                    break;
                case static_cast<int>(DiskType::String):
                    if (valueKind == SQLITE_TEXT || valueKind == SQLITE_BLOB) {
                        const char* text = static_cast<const char*>(sqlite3_column_blob(row, 2));
                        value = Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
                    } else if (valueKind == SQLITE_NULL) {
                        value = Value(std::string());
                    }
                    break;
                default: break;
            }
            if (!value) {
                ++skipped;
                continue;
            }
            auto [it, inserted] = map.insert_or_assign(std::move(key), Entry{std::move(*value)});
            (void)it;
            if (inserted) ++presentCount;
        }
        if (rc != SQLITE_DONE) {
            why = sqlite3_errmsg(db);
            return rc;
        }
        if (skipped > 0) {
            Log::Errorf("Key-value store {}: {} unreadable row(s) ignored (left in the file)", path.string(), skipped);
        }
        return SQLITE_OK;
    }

    // Loads the rows of a file that cannot be opened for writing, through a read-only connection.
    // Without a WAL to replay, an immutable open needs no lock or shared-memory file, which a
    // read-only folder or a full disk would refuse. The connection is closed again.
    bool LoadReadOnly(std::string& why) {
        const bool walPending = HasWalContent(WithSuffix(path, "-wal"));
        for (const bool immutable : {false, true}) {
            if (immutable && walPending) break;  // it would skip the commits still in the WAL
            const char* query = immutable ? "?mode=ro&immutable=1" : "?mode=ro";
            why.clear();
            ClearMemory();
            const std::string uri = FileUri(path, query);
            int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            bool fresh = false;
            bool loaded = false;
            if (rc != SQLITE_OK) {
                why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            } else if (Validate(fresh, why) == OpenResult::Ok) {
                loaded = fresh || LoadRows(why) == SQLITE_OK;
            }
            CloseDatabase();
            if (loaded) return true;
        }
        ClearMemory();
        return false;
    }

    // Renames the damaged file (and its WAL) to "<file>.damaged-<n>" with the first free n.
    bool MoveAside(std::filesystem::path& movedTo) {
        std::error_code ec;
        for (int n = 1; n < 10000; ++n) {
            std::filesystem::path candidate = WithSuffix(path, ".damaged-" + std::to_string(n));
            if (PathExists(candidate) || PathExists(WithSuffix(candidate, "-wal"))) continue;
            std::filesystem::rename(path, candidate, ec);
            if (ec) return false;
            movedTo = candidate;
            // A stale WAL next to a fresh database would be replayed into it; the index is rebuilt.
            std::filesystem::path wal = WithSuffix(path, "-wal");
            if (PathExists(wal)) std::filesystem::rename(wal, WithSuffix(candidate, "-wal"), ec);
            std::filesystem::remove(WithSuffix(path, "-shm"), ec);
            return true;
        }
        return false;
    }

    void ClearMemory() {
        RemoveAll();
        dirty.clear();
        presentCount = 0;
        deleteAllPending = false;
        flushFailing = false;
        waitingForDisk = false;
    }

    bool Open(const std::filesystem::path& target) {
        ClearMemory();
        path = target;
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            Log::Errorf("Key-value store: cannot create folder {} ({}); keeping values in memory only",
                        path.parent_path().string(), ec.message());
            path.clear();
            return false;
        }

        // SQLite takes an empty file for a new database; a save truncated to nothing must not pass
        // in silence.
        std::error_code sizeError;
        if (std::filesystem::is_regular_file(path, sizeError) && std::filesystem::file_size(path, sizeError) == 0 &&
            !sizeError && !HasWalContent(WithSuffix(path, "-wal"))) {
            Log::Errorf("Key-value store {} is an empty file: if it held a save, that save is lost; starting an empty store",
                        path.string());
        }

        std::string why;
        OpenResult result = OpenDatabase(why, true);
        if (result == OpenResult::Damaged) {
            CloseDatabase();
            ClearMemory();
            std::filesystem::path movedTo;
            if (!MoveAside(movedTo)) {
                Log::Errorf("Key-value store {} is damaged ({}) and cannot be moved aside; keeping values in memory only",
                            path.string(), why);
                path.clear();
                return false;
            }
            Log::Errorf("Key-value store {} is damaged ({}); moved it to {} and started an empty store",
                        path.string(), why, movedTo.string());
            why.clear();
            result = OpenDatabase(why, true);
        }
        if (result == OpenResult::Ok) return true;

        CloseDatabase();
        ClearMemory();
        const bool exists = PathExists(path);
        std::string readWhy;
        if (!exists || LoadReadOnly(readWhy)) {
            waitingForDisk = true;
            flushesUntilRetry = kFlushesBetweenRetries;
            Log::Errorf("Key-value store {} cannot be written ({}); {} and the game goes on, keeping changes in memory "
                        "and saving them as soon as the file can be written",
                        path.string(), why, exists ? "the saved values are loaded" : "there is no save yet");
            return false;
        }
        Log::Errorf("Key-value store {} cannot be opened ({}; reading it: {}); the file is left untouched and this "
                    "session is kept in memory only",
                    path.string(), why, readWhy);
        path.clear();
        return false;
    }

    // Tries to open the file a store is waiting for; memory is newer than the file, so nothing is
    // loaded and the pending changes are written by the flush that follows.
    bool Reconnect() {
        std::string why;
        if (OpenDatabase(why, false) == OpenResult::Ok) {
            waitingForDisk = false;
            Log::Infof("Key-value store {}: the file can be written again; saving resumes", path.string());
            return true;
        }
        CloseDatabase();
        return false;
    }

    bool StepDone(Statement& s) {
        int rc = sqlite3_step(s.handle);
        if (rc != SQLITE_DONE) lastError = sqlite3_errmsg(db);
        sqlite3_reset(s.handle);
        return rc == SQLITE_DONE;
    }

    bool WriteDirty() {
        if (!StepDone(begin)) return false;
        bool ok = !deleteAllPending || StepDone(eraseAll);
        for (std::size_t i = 0; ok && i < dirty.size(); ++i) {
            const std::string& key = dirty[i]->first;
            const Entry& entry = dirty[i]->second;
            if (!entry.present) {
                sqlite3_bind_text(erase.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                ok = StepDone(erase);
                continue;
            }
            sqlite3_stmt* s = upsert.handle;
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (auto* i32 = std::get_if<std::int32_t>(&entry.value)) {
                sqlite3_bind_int(s, 2, static_cast<int>(DiskType::Int));
                sqlite3_bind_int(s, 3, *i32);
            } else if (auto* f = std::get_if<float>(&entry.value)) {
                sqlite3_bind_int(s, 2, static_cast<int>(DiskType::Float));
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else {
                const std::string& text = std::get<std::string>(entry.value);
                sqlite3_bind_int(s, 2, static_cast<int>(DiskType::String));
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
            ok = StepDone(upsert);
        }
        if (ok) ok = StepDone(commit);
        if (!ok && !sqlite3_get_autocommit(db)) {
            std::string error = std::move(lastError);  // the failure, not the rollback's outcome
            StepDone(rollback);
            lastError = std::move(error);
        }
        return ok;
    }

    // `now`: try a waiting file at once (closing time) instead of on the next retry.
    bool Flush(bool now = false) {
        if (dirty.empty() && !deleteAllPending) return true;
        if (waitingForDisk) {
            if (!now && --flushesUntilRetry > 0) return false;  // changes stay pending
            flushesUntilRetry = kFlushesBetweenRetries;
            if (!Reconnect()) return false;
        }
        if (db) {
            if (!WriteDirty()) {
                if (!flushFailing) {
                    Log::Errorf("Key-value store {}: saving failed ({}); the game goes on with the changes in memory "
                                "and saves them as soon as it can", path.string(), lastError);
                }
                flushFailing = true;
                return false;
            }
            if (flushFailing) Log::Infof("Key-value store {}: saving works again", path.string());
            flushFailing = false;
        }
        SettleDirty();
        return true;
    }
};

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

KeyValueStore::~KeyValueStore() {
    if (installed_ == this) installed_ = nullptr;
    impl_->Flush(true);
}

bool KeyValueStore::Open(const std::filesystem::path& path) {
    Close();
    return impl_->Open(path);
}

void KeyValueStore::Close() {
    impl_->Flush(true);
    impl_->CloseDatabase();
    impl_->ClearMemory();
    impl_->path.clear();
}

bool KeyValueStore::IsPersistent() const { return impl_->db != nullptr; }
bool KeyValueStore::IsWaitingForDisk() const { return impl_->waitingForDisk; }
const std::filesystem::path& KeyValueStore::Path() const { return impl_->path; }

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    const Entry* entry = impl_->Find(key);
    if (!entry) return defaultValue;
    const auto* value = std::get_if<std::int32_t>(&entry->value);
    return value ? *value : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const Entry* entry = impl_->Find(key);
    if (!entry) return defaultValue;
    const auto* value = std::get_if<float>(&entry->value);
    return value ? *value : defaultValue;
}

std::string_view KeyValueStore::GetStringView(std::string_view key, std::string_view defaultValue) const {
    const Entry* entry = impl_->Find(key);
    if (!entry) return defaultValue;
    const auto* value = std::get_if<std::string>(&entry->value);
    return value ? std::string_view(*value) : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return std::string(GetStringView(key, defaultValue));
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    impl_->Set<std::int32_t>(key, static_cast<std::int32_t>(value));
}
void KeyValueStore::SetFloat(std::string_view key, float value) { impl_->Set<float>(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { impl_->Set<std::string>(key, value); }

bool KeyValueStore::HasKey(std::string_view key) const { return impl_->Find(key) != nullptr; }

std::optional<StoreValueType> KeyValueStore::TypeOf(std::string_view key) const {
    const Entry* entry = impl_->Find(key);
    if (!entry) return std::nullopt;
    return static_cast<StoreValueType>(entry->value.index());
}

void KeyValueStore::DeleteKey(std::string_view key) { impl_->Delete(key); }
void KeyValueStore::DeleteAll() { impl_->DeleteEverything(); }
std::size_t KeyValueStore::Count() const { return impl_->presentCount; }

bool KeyValueStore::Flush() { return impl_->Flush(); }
bool KeyValueStore::HasPendingChanges() const { return !impl_->dirty.empty() || impl_->deleteAllPending; }

KeyValueStore& KeyValueStore::MemoryOnly() {
    static KeyValueStore memoryOnly;
    return memoryOnly;
}

void KeyValueStore::SetCurrent(KeyValueStore* store) { installed_ = store; }

}  // namespace engine
