// game/liveops/RemoteSwitchKeys.h — the remote-config keys the game registers (with its local
// defaults, in this order) and reads back into ABTestVariables. Any other parameter the A/B-test
// service sends is ignored by the game; tools/publisher-services checks its answers against this
// list, so it is header-only and depends on nothing.
#pragma once

#include <array>
#include <string_view>

namespace game {

inline constexpr std::string_view kGemsEnabledKey = "gems_enabled";
inline constexpr std::string_view kRwDestroyFlyingKey = "is_rw_destroy_flying";
inline constexpr std::string_view kRwChestsEnabledKey = "is_rw_chests_enabled";
inline constexpr std::string_view kShowNoInternetKey = "show_no_internet";
inline constexpr std::string_view kIntDelayKey = "int_delay";
inline constexpr std::string_view kIntForceDelayKey = "int_force_delay";
inline constexpr std::string_view kMetaTypeKey = "meta_type";

inline constexpr std::array<std::string_view, 7> kRemoteSwitchKeys{
    kGemsEnabledKey, kRwDestroyFlyingKey, kRwChestsEnabledKey, kShowNoInternetKey,
    kIntDelayKey,    kIntForceDelayKey,   kMetaTypeKey,
};

}  // namespace game
