#include "framework/prefs/StoredNumbers.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Log.h"

namespace framework {

int ClampStored(std::string_view key, int value, int min, int max) {
    if (value >= min && value <= max) return value;
    const int used = std::clamp(value, min, max);
    // Reported once per key and bad value: the getters run every frame, but a key that goes bad
    // again with another value is news.
    static std::map<std::string, int, std::less<>> reported;
    auto it = reported.find(key);
    if (it != reported.end() && it->second == value) return used;
    if (it == reported.end()) reported.emplace(std::string(key), value);
    else it->second = value;
    engine::Log::Errorf("Saved value '{}' is {}, outside {}..{}; the game uses {}.", key, value, min, max, used);
    return used;
}

}  // namespace framework
