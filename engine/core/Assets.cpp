#include "engine/core/Assets.h"

#include <vector>

#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/JsonInput.h"

namespace engine {

namespace {
std::filesystem::path defaultRoot() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside, ec)) return beside;
    }
    return GRAVELORN_ASSETS_DIR;
}
std::filesystem::path& root() {
    static std::filesystem::path r = defaultRoot();
    return r;
}
bool isSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::filesystem::path p{std::string(name)};
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

void Assets::SetRoot(std::filesystem::path r) { root() = std::move(r); }
const std::filesystem::path& Assets::Root() { return root(); }

std::string Assets::DottedPath(const nlohmann::json::json_pointer& pointer) {
    std::string out;
    nlohmann::json::json_pointer rest = pointer;
    std::vector<std::string> parts;
    while (!rest.empty()) {
        parts.push_back(rest.back());
        rest.pop_back();
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : ".") + *it;
    return out;
}

std::optional<nlohmann::json> Assets::LoadJson(std::string_view name) {
    if (!isSafeName(name)) {
        Log::Errorf("Asset name '{}' is not allowed.", name);
        return std::nullopt;
    }
    const auto path = root() / (std::string(name) + ".json");
    const FileRead file = ReadRegularFile(path);
    if (file.status == ReadStatus::Missing) return std::nullopt;
    if (!file.Ok()) {
        Log::Errorf("Settings asset '{}' cannot be read: {}; using defaults.", path.string(), file.error);
        return std::nullopt;
    }
    std::string why;
    auto json = ParseJsonInput(file.bytes, why);
    if (!json) Log::Errorf("Settings asset '{}' is {}; using defaults.", path.string(), why);
    return json;
}

}  // namespace engine
