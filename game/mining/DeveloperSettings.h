// game/mining/DeveloperSettings.h — the one switch for developer shortcuts and cheats.
//
// On in developer builds (GRAVELORN_DEVELOPER) and off otherwise; the app turns it on for a run
// started with the developer option. Game code reads it where a shortcut lives (the Q key that
// breaks three blocks). Main thread only.
#pragma once

namespace game {

struct DeveloperSettings {
#ifdef GRAVELORN_DEVELOPER
    static inline bool enabled = true;
#else
    static inline bool enabled = false;
#endif
};

}  // namespace game
