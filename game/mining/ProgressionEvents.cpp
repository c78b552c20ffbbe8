/*
 * Turns a status into a word, logs it with the level name and then raises the event, so the log
 * line precedes whatever subscribers do.
 */
#include "game/mining/ProgressionEvents.h"

#include "engine/core/Log.h"

namespace game {

void SendProgressionEvent(ProgressionStatus status, const std::string& levelName) {
    const char* name = status == ProgressionStatus::Start      ? "Start"
                       : status == ProgressionStatus::Complete ? "Complete"
                                                               : "Fail";
    engine::Log::Infof("Progression {} {}", name, levelName);
    ProgressionEvents::Sent.Raise(status, levelName);
}

}  // namespace game
