// engine/store/KeyValueStore.h — the persistent key-value store (player preferences).
//
// A key holds one 32-bit integer, one 32-bit float or one string. Setting a key with another type
// replaces the old value; a getter of the wrong type returns its default, as if the key were absent.
//
// Contract:
// - Reads are in-memory lookups: the whole database is loaded at Open, and a key read or set again
//   through the same characters (a constant, a kept string) is found without hashing it. Get*
//   never allocates (GetString copies the value into the returned string; GetStringView does not).
// - Set*/Delete* only change memory and mark the key dirty (setting the value a key already holds
//   marks nothing). The frame loop calls Flush() once at the end of every frame; Flush commits
//   everything changed since the previous Flush in one SQLite transaction (WAL journal), so every
//   value set during a frame survives a kill of the process after that frame. A Flush with
//   nothing dirty does nothing.
// - A damaged database (not SQLite, foreign schema or a table other than its own, truncated,
//   failing its integrity check, not a regular file) is renamed to "<file>.damaged-<n>", an error naming both paths is logged, and
//   the store carries on with a fresh empty database.
// - A healthy file that cannot be written (full disk, file-size limit, read-only file or folder,
//   locked by another process) is not damage: it stays where it is, its values are loaded
//   through a read-only connection, an error says the game goes on in memory, and flushes keep
//   the changes pending and try the file again every couple of seconds; once it opens, every
//   pending change is written. If even reading fails, the file is left untouched and the
//   session stays in memory only. Nothing here throws.
// - A failed Flush (disk full, locked) keeps the changes dirty and retries on the next Flush.
// - Main thread only.
//
// Current(): the process-wide store the game reads and writes. The app installs its store at
// start; tests may install their own. Without one installed, Current() is a memory-only store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class StoreValueType { Int, Float, String };

class KeyValueStore {
public:
    KeyValueStore();  // memory-only until Open
    ~KeyValueStore();  // flushes and closes
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (or creates, with its folders) the database at `path` and loads it, replacing what is
    // in memory. Returns true when the store is backed by a file afterwards, false when it fell
    // back to memory (for now or for good). An open database is flushed and closed first.
    bool Open(const std::filesystem::path& path);
    // Flushes, closes the database and empties memory. The store stays usable (memory only).
    void Close();
    bool IsPersistent() const;  // backed by a database file
    // The file could not be written at Open; flushes keep trying it (Path() names it).
    bool IsWaitingForDisk() const;
    const std::filesystem::path& Path() const;  // empty when memory only for good

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    // The stored string without a copy; valid until the key is next changed or deleted.
    std::string_view GetStringView(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    std::optional<StoreValueType> TypeOf(std::string_view key) const;  // nullopt when absent
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::size_t Count() const;

    // Commits every change since the last Flush in one transaction. Returns false when the commit
    // failed (the changes stay pending). Memory-only stores just forget their dirty marks.
    bool Flush();
    bool HasPendingChanges() const;

    // Inline: the game reads through it at every wallet and upgrade lookup.
    static KeyValueStore& Current() { return installed_ ? *installed_ : MemoryOnly(); }
    // nullptr restores the built-in memory-only store. The caller keeps ownership.
    static void SetCurrent(KeyValueStore* store);

private:
    static KeyValueStore& MemoryOnly();
    static inline KeyValueStore* installed_ = nullptr;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
