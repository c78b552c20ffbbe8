// engine/core/AssetCache.h — assets the game generates in code that are slow to make (the UI
// atlas, the synthesised sounds), kept between runs in a folder of the persistent-data folder.
//
// Each entry is one file, "<name>.bin", holding the cache's key, the payload's length and a
// checksum of it. The key names what made the payload (the game's version and a fingerprint of
// the generators' sources), so a cache written by another build never answers. A missing,
// damaged, truncated or foreign entry reads as absent: the caller makes the asset again and
// stores it, which overwrites the bad file. Reading never throws and never blocks on a special
// file. Writing leaves a disk with less than 64 MiB free alone (the saves need it more). A cache
// says at most one log line in its life: the first bad entry, a nearly full disk or a write the
// disk refused; everything after that is made again silently.
//
// No cache is installed by default (tests that make assets directly never touch the disk); the
// runtime installs one with `AssetCache::Scope` for the game's lifetime. Load and Store may be
// called from any thread; entries are independent files, written atomically.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class AssetCache {
public:
    AssetCache(std::filesystem::path folder, std::string key);

    // Calls `use` with the payload of a whole, matching entry (a view of the file mapped into
    // memory, valid during the call) and returns what `use` returns; false without calling it
    // when there is no entry to trust.
    bool Load(std::string_view name, const std::function<bool(std::string_view payload)>& use) const;
    // Writes (or replaces) the entry; false when the disk is nearly full or refuses it.
    bool Store(std::string_view name, std::string_view payload) const;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& Key() const { return key_; }
    std::filesystem::path PathOf(std::string_view name) const;

    // Entries answered from disk and entries refused as bad, since this cache was made.
    int Hits() const { return hits_.load(); }
    int Rejected() const { return rejected_.load(); }

    // The cache generated assets go through, or nullptr (then they are always made afresh).
    static AssetCache* Current();

    // Installs `cache` as current for its lifetime (nests; restores the previous one).
    class Scope {
    public:
        explicit Scope(AssetCache* cache);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AssetCache* previous_;
    };

    // 64 bits of FNV-1a over words: cheap, and enough to tell a damaged payload from a whole one.
    static std::uint64_t Checksum(std::string_view bytes);

private:
    void Reject(const std::filesystem::path& path, std::string_view why) const;

    std::filesystem::path folder_;
    std::string key_;
    mutable std::atomic<int> hits_{0};
    mutable std::atomic<int> rejected_{0};
    mutable std::atomic<bool> reported_{false};
};

}  // namespace engine
