// game/mining/ProgressionEvents.h — the level's progression reports ("Level{0}" start and
// complete) on their way to the game-analytics back end.
//
// The level sends them itself, straight to the game-analytics SDK rather than through the
// publisher SDK's facade. The back end's stand-in subscribes to `Sent`; every report is also
// written to the log, so a headless run shows the progression without any back end.
#pragma once

#include <string>

#include "engine/core/Event.h"

namespace game {

enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

struct ProgressionEvents {
    static inline engine::Event<ProgressionStatus, const std::string&> Sent;
};

void SendProgressionEvent(ProgressionStatus status, const std::string& levelName);

}  // namespace game
