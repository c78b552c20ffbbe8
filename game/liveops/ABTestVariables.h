// game/liveops/ABTestVariables.h — the remote switches every other part of the game reads.
//
// All false or 0 at process start; LMAInitializer writes them, first from its local defaults
// (before its first frame, in the boot scene) and again when the remote answer arrives, which
// may be after the game started. Readers take the value when they need it. Main thread only.
#pragma once

#include <cstdint>

namespace game {

struct ABTestVariables {
    static inline bool GemsEnabled = false;             // "gems_enabled"
    static inline bool RwDestroyFlyingEnabled = false;  // "is_rw_destroy_flying"
    static inline bool RwChestsEnabled = false;         // "is_rw_chests_enabled"
    static inline bool ShowNoInternet = false;          // "show_no_internet"
    static inline std::int32_t IntDelay = 0;            // "int_delay", seconds of real time
    static inline std::int32_t IntForceDelay = 0;       // "int_force_delay", seconds of real time
    static inline bool NewVillageEnabled = false;       // "meta_type" == 1

    // Back to the process-start values (tests run several boots in one process).
    static void ResetProcessState() {
        GemsEnabled = RwDestroyFlyingEnabled = RwChestsEnabled = ShowNoInternet = NewVillageEnabled = false;
        IntDelay = IntForceDelay = 0;
    }
};

}  // namespace game
