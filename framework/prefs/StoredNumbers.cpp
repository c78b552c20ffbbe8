#include "framework/prefs/StoredNumbers.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "engine/core/Log.h"

namespace framework {

int ClampStored(std::string_view key, int value, int min, int max) {
    if (value >= min && value <= max) return value;
    const int used = std::clamp(value, min, max);
    // Reported once per key: the getters run every frame.
    static std::set<std::string, std::less<>> reported;
    if (reported.find(key) == reported.end()) {
        reported.emplace(key);
        engine::Log::Errorf("Saved value '{}' is {}, outside {}..{}; the game uses {}.", key, value, min, max, used);
    }
    return used;
}

}  // namespace framework
