/*
 * Keeps the cache document on disk and hands it out as a whole: GetRoot reads it, the caller edits
 * its copy, and SaveCache replaces the file. Reading repairs as it goes, creating an absent file
 * and setting an unusable one aside, so the result of GetRoot is an object in each case.
 */
#include "sdk/remoteconfig/RemoteConfigCache.h"

#include <string>
#include <system_error>

#include "engine/core/Device.h"
#include "engine/core/Files.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

namespace sdk {

namespace {

// Far above a real answer's size (a few kilobytes); a bigger file is not ours.
constexpr std::size_t kMaxCacheBytes = std::size_t{1} << 20;

bool WriteAtomically(const std::filesystem::path& target, const std::string& text) {
    std::string error;
    if (engine::WriteFileAtomically(target, text, error)) return true;
    engine::Log::Errorf("Remote config cache: {}; the previous file is kept", error);
    return false;
}

}  // namespace

std::filesystem::path RemoteConfigCache::CachePath() { return engine::Device::PersistentDataPath() / FileName; }

nlohmann::ordered_json RemoteConfigCache::EmptyDocument() {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root[""] = nlohmann::ordered_json::object();
    return root;
}

void RemoteConfigCache::CheckInitialization() {
    std::error_code ec;
    const auto path = CachePath();
    if (std::filesystem::exists(path, ec)) return;
    WriteAtomically(path, EmptyDocument().dump());
}

void RemoteConfigCache::Initialize() {
    CheckInitialization();
    engine::Log::Info("Remote config cache: " + CachePath().string());
}

nlohmann::ordered_json RemoteConfigCache::GetRoot() {
    CheckInitialization();
    const auto path = CachePath();
    const engine::FileRead file = engine::ReadRegularFile(path, kMaxCacheBytes);
    // Missing although just created: the folder cannot be written, which was logged already.
    if (file.status == engine::ReadStatus::Missing) return EmptyDocument();
    // Starts as the read error; when the read succeeded, the parser or the check below supplies
    // the reason instead.
    std::string why = file.error;
    if (file.Ok()) {
        auto root = engine::ParseJsonInput<nlohmann::ordered_json>(file.bytes, why);
        if (root && root->is_object()) return std::move(*root);
        // Valid JSON of the wrong shape, such as [1,2], parses without an error text, so the
        // reason is given here.
        if (root) why = "another kind of value";
    }

    std::filesystem::path aside = path;
    aside += ".damaged";
    std::error_code ec;
    // The error_code overload reports a failed move in the log line below instead of throwing.
    std::filesystem::rename(path, aside, ec);
    engine::Log::Errorf("Remote config cache: {} is not a JSON object; moved to {} and started empty ({})", path.string(),
                        ec ? "(could not be moved: " + ec.message() + ")" : aside.string(), why);
    nlohmann::ordered_json root = EmptyDocument();
    // The result is not needed: the caller gets the empty document even if the write fails, and
    // that failure is logged.
    WriteAtomically(path, root.dump());
    return root;
}

// Replaces the whole file, so root must hold the entries to keep as well as the changed ones.
bool RemoteConfigCache::SaveCache(const nlohmann::ordered_json& root) { return WriteAtomically(CachePath(), root.dump()); }

}  // namespace sdk
