/*
 * Finds the assets folder, reads JSON settings from it by name, and strips numbers that do not fit
 * a 32-bit signed integer. Loading and limiting are separate steps: LoadJson does not call
 * LimitNumbers, so a caller wanting the range check runs it on the result. Failures are logged and
 * returned, leaving the caller to use its defaults.
 */
#include "engine/core/Assets.h"

#include <vector>

#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/JsonInput.h"

namespace engine {

namespace {
// Looks next to the executable rather than in the working directory, so the game can be started
// from anywhere; without an assets folder there, the path set at build time is used.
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
    // Compares whole path parts: "ui/../x" is refused, while "a..b" passes.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
bool IsOutOfRange(const nlohmann::json& value) {
    constexpr double kLow = -2147483648.0, kHigh = 2147483647.0;
    // Unsigned goes first because is_number_integer is also true for unsigned values:
    // 18446744073709551615 read as int64 would become -1 and pass.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() > 2147483647u;
    if (value.is_number_integer()) {
        const std::int64_t i = value.get<std::int64_t>();
        return i < -2147483648LL || i > 2147483647LL;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return !(d >= kLow && d <= kHigh);  // NaN too
    }
    return false;
}

// Removes out-of-range members below `value`; false when one sits in a list. `at` names `value`
// as the log does ("optionalManagers.tapticEnabled"). Nesting is bounded by the outside-input reader.
bool Limit(nlohmann::json& value, const std::string& at, std::string_view name) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            const std::string member = at.empty() ? it.key() : at + "." + it.key();
            if (IsOutOfRange(*it)) {
                Log::Errorf("Settings asset '{}': field '{}' ({}) is out of range; it keeps its default.", name, member,
                            it->dump());
                // erase returns the next member, so the loop continues without ++it; stepping
                // again would skip one unchecked.
                it = value.erase(it);
                continue;
            }
            if (!Limit(*it, member, name)) return false;
            ++it;
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string element = at + "[" + std::to_string(i) + "]";
            if (IsOutOfRange(value[i])) {
                Log::Errorf("Settings asset '{}': '{}' ({}) is out of range; using defaults.", name, element, value[i].dump());
                // Dropping a list element would shift the ones after it, so the whole asset is
                // refused. Members erased before this point stay erased, so the caller must not
                // use the value after false.
                return false;
            }
            if (!Limit(value[i], element, name)) return false;
        }
    }
    return true;
}

}  // namespace

bool Assets::LimitNumbers(nlohmann::json& settings, std::string_view name) {
    // Limit tests only what lies inside a value, so a bare number at the top is tested here.
    if (IsOutOfRange(settings)) {
        Log::Errorf("Settings asset '{}' is a number out of range; using defaults.", name);
        return false;
    }
    return Limit(settings, "", name);
}

void Assets::SetRoot(std::filesystem::path r) { root() = std::move(r); }
const std::filesystem::path& Assets::Root() { return root(); }

std::string Assets::DottedPath(const nlohmann::json::json_pointer& pointer) {
    std::string out;
    nlohmann::json::json_pointer rest = pointer;
    std::vector<std::string> parts;
    while (!rest.empty()) {
        // Parts come off the end first, hence the reverse walk below: "/a/b/0" is collected as 0,
        // b, a and returned as "a.b.0".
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
    // A missing file is an ordinary result and is not logged, unlike one that exists but cannot be
    // read or parsed.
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
