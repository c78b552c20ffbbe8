#include "sdk/remoteconfig/RemoteConfigCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/Device.h"
#include "engine/core/Log.h"

namespace sdk {

namespace {

// Writes `text` to a file beside `target`, flushes it to disk, then renames it over `target`.
bool WriteAtomically(const std::filesystem::path& target, const std::string& text) {
    std::filesystem::path temporary = target;
    temporary += ".writing";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::Log::Errorf("Remote config cache: cannot write {} ({})", temporary.string(), std::strerror(errno));
        return false;
    }
    std::size_t written = 0;
    bool ok = true;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    const int savedErrno = errno;
    if (::close(fd) != 0) ok = false;
    std::error_code ec;
    if (ok) std::filesystem::rename(temporary, target, ec);
    if (!ok || ec) {
        engine::Log::Errorf("Remote config cache: cannot replace {} ({}); the previous file is kept", target.string(),
                            ec ? ec.message() : std::string(std::strerror(savedErrno)));
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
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
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (in && !root.is_discarded() && root.is_object()) return root;

    std::filesystem::path aside = path;
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    engine::Log::Errorf("Remote config cache: {} is not a JSON object; moved to {} and started empty", path.string(),
                        ec ? "(could not be moved: " + ec.message() + ")" : aside.string());
    root = EmptyDocument();
    WriteAtomically(path, root.dump());
    return root;
}

bool RemoteConfigCache::SaveCache(const nlohmann::ordered_json& root) { return WriteAtomically(CachePath(), root.dump()); }

}  // namespace sdk
