// sdk/remoteconfig/RemoteConfigCache.h — the A/B-test client's cache file, "remoteConfig.json" in
// the persistent-data folder: one JSON object whose members are entries keyed by their "name".
//
// - A missing file is created as {"":{}}.
// - Writes go to a file beside it that is flushed to disk and then renamed over it, so a crash in
//   the middle of a write leaves the previous file whole.
// - A file that is not a JSON object (or is not a regular file, is over 1 MiB or is nested
//   deeper than the outside-input limit) is moved aside to "remoteConfig.json.damaged" (an error in
//   the log names both paths) and replaced by the empty document; nothing else is lost.
// All access is synchronous, on the main thread.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>

namespace sdk {

class RemoteConfigCache {
public:
    static constexpr const char* FileName = "remoteConfig.json";

    static std::filesystem::path CachePath();
    static void CheckInitialization();
    static void Initialize();  // CheckInitialization, then logs the path
    static nlohmann::ordered_json GetRoot();
    // False (with an error in the log) when the document could not be written; the old file stays.
    static bool SaveCache(const nlohmann::ordered_json& root);

    static nlohmann::ordered_json EmptyDocument();  // {"":{}}
};

}  // namespace sdk
