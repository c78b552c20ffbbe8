#include "game/liveops/LevelCompleteAttributionEvents.h"

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "platform/attribution/AttributionSdk.h"

namespace game {

std::string LevelCompleteAttributionEvents::GetPrefsKey(int level) {
    return engine::FormatComposite(PREFS_TOKEN_SEND_FORM, {level});
}

bool LevelCompleteAttributionEvents::IsTokenSentForLevel(int level) {
    return engine::KeyValueStore::Current().GetInt(GetPrefsKey(level), 0) != 0;
}

void LevelCompleteAttributionEvents::SetIsTokenSentForLevel(int level, bool sent) {
    engine::KeyValueStore::Current().SetInt(GetPrefsKey(level), sent ? 1 : 0);
}

void LevelCompleteAttributionEvents::Start() {
    LevelManager* level = LevelManager::Instance();
    if (!level) {
        engine::Log::Error("LevelCompleteAttributionEvents: there is no level manager; no level-complete event will be sent.");
        return;
    }
    level->OnWin.Add(this, &LevelCompleteAttributionEvents::CheckForSendEvent);
    subscribedTo_ = level;
}

void LevelCompleteAttributionEvents::OnDestroy() {
    if (LevelManager* level = subscribedTo_.Get()) level->OnWin.Remove(this, &LevelCompleteAttributionEvents::CheckForSendEvent);
    subscribedTo_.Reset();
}

void LevelCompleteAttributionEvents::CheckForSendEvent() {
    const framework::DataContainer* data = Data();
    if (!data) {
        // Without the level count a wrong level's event could go out; better none.
        engine::Log::Error("LevelCompleteAttributionEvents: the data service does not exist; no event was sent.");
        return;
    }
    const int completed = data->Level();  // not yet counting this win
    for (const LevelCompleteToken& entry : levelCompleteTokens) {
        if (static_cast<std::int64_t>(completed) + 1 < entry.levelNumber) continue;
        if (IsTokenSentForLevel(entry.levelNumber)) continue;
        if (entry.token.empty()) {
            // Left unflagged, so a build with the token still sends it.
            engine::Log::Errorf("LevelCompleteAttributionEvents: level {} has no token; nothing was sent.", entry.levelNumber);
            continue;
        }
        platform::AttributionSdk::Current().TrackEvent(entry.token);
        SetIsTokenSentForLevel(entry.levelNumber, true);
    }
}

void LevelCompleteAttributionEvents::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    nlohmann::json levels = nlohmann::json::array();
    // Tokens are event ids, not secrets; the flags show what was already sent.
    for (const LevelCompleteToken& entry : levelCompleteTokens)
        levels.push_back({{"levelNumber", entry.levelNumber}, {"token", entry.token}, {"sent", IsTokenSentForLevel(entry.levelNumber)}});
    out["levelCompleteTokens"] = levels;
}

}  // namespace game
