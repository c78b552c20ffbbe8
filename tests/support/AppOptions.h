// tests/support/AppOptions.h — the game as tests run it: headless (simulated clock, software
// picture), without the publisher's outside services, in its own data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/Runtime.h"

namespace testsupport {

inline app::Options OfflineHeadless(const std::filesystem::path& dataDir, std::optional<std::uint64_t> seed = std::nullopt) {
    app::Options options;
    options.headless = true;
    options.offline = true;
    options.dataDir = dataDir;
    options.seed = seed;
    return options;
}

}  // namespace testsupport
