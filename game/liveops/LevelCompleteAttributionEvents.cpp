/*
 * Sends an attribution event for each configured level token once a win reaches its level, with a
 * stored flag per level against repeats. LoadTokens and ParseTokens turn a settings asset into
 * token entries. Start subscribes CheckForSendEvent to the level manager's OnWin, each win then
 * walks levelCompleteTokens, and OnDestroy ends the subscription.
 */
#include "game/liveops/LevelCompleteAttributionEvents.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

#include "engine/core/Assets.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "platform/attribution/AttributionSdk.h"

namespace game {

// The flag belongs to the level number, not the token: a changed token is not sent again for a
// level already flagged, and of two entries for one level only the first with a token goes out.
std::string LevelCompleteAttributionEvents::GetPrefsKey(int level) {
    return engine::FormatComposite(PREFS_TOKEN_SEND_FORM, {level});
}

bool LevelCompleteAttributionEvents::IsTokenSentForLevel(int level) {
    return engine::KeyValueStore::Current().GetInt(GetPrefsKey(level), 0) != 0;
}

void LevelCompleteAttributionEvents::SetIsTokenSentForLevel(int level, bool sent) {
    engine::KeyValueStore::Current().SetInt(GetPrefsKey(level), sent ? 1 : 0);
}

std::vector<LevelCompleteToken> LevelCompleteAttributionEvents::LoadTokens(std::string_view assetName) {
    const std::optional<nlohmann::json> settings = engine::Assets::LoadJson(assetName);
    return settings ? ParseTokens(*settings) : std::vector<LevelCompleteToken>{};
}

std::vector<LevelCompleteToken> LevelCompleteAttributionEvents::ParseTokens(const nlohmann::json& settings) {
    std::vector<LevelCompleteToken> tokens;
    // find is used on an object only; for other JSON kinds the test below stops at is_object and
    // never looks at list.
    const auto list = settings.is_object() ? settings.find("levelCompleteTokens") : settings.end();
    if (!settings.is_object() || list == settings.end() || !list->is_array()) {
        engine::Log::Error("LevelCompleteAttributionEvents: the token settings hold no \"levelCompleteTokens\" list.");
        return tokens;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        // The order matters: kind and key are checked before the entry is indexed, since a const
        // lookup of a missing key is undefined behaviour in nlohmann::json.
        const bool ok = entry.is_object() && entry.contains("levelNumber") && entry["levelNumber"].is_number_integer() &&
                        entry.contains("token") && entry["token"].is_string();
        // Read as 64 bits so the range test comes before the narrowing: 3000000000 is above
        // 2147483647 and gets skipped instead of wrapping to a negative level.
        const std::int64_t level = ok ? entry["levelNumber"].get<std::int64_t>() : 0;
        if (!ok || level < 1 || level > INT32_MAX) {
            engine::Log::Errorf("LevelCompleteAttributionEvents: token entry {} is not {{\"levelNumber\": 1 or more, \"token\": text}}; skipped.", i);
            continue;
        }
        tokens.push_back({static_cast<std::int32_t>(level), entry["token"].get<std::string>()});
    }
    return tokens;
}

void LevelCompleteAttributionEvents::Start() {
    LevelManager* level = LevelManager::Instance();
    if (!level) {
        engine::Log::Error("LevelCompleteAttributionEvents: there is no level manager; no level-complete event will be sent.");
        return;
    }
    level->OnWin.Add(this, &LevelCompleteAttributionEvents::CheckForSendEvent);
    // Remembered so that OnDestroy unsubscribes from this same manager, not from whichever one
    // Instance() returns by then.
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
        // With 4 levels completed before this win, 5 is compared: entries for level 5 and below
        // qualify, level 6 waits. Lower levels still unflagged are therefore caught up here. The
        // 64-bit sum keeps the +1 from overflowing.
        if (static_cast<std::int64_t>(completed) + 1 < entry.levelNumber) continue;
        if (IsTokenSentForLevel(entry.levelNumber)) continue;
        if (entry.token.empty()) {
            // Left unflagged, so a build with the token still sends it.
            engine::Log::Errorf("LevelCompleteAttributionEvents: level {} has no token; nothing was sent.", entry.levelNumber);
            continue;
        }
        platform::AttributionSdk::Current().TrackEvent({.token = entry.token});
        // Flagged after the event is handed over, so a stop between the two steps can repeat an
        // event but not flag one that was never handed over.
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
