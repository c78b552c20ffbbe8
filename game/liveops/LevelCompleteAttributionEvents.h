// game/liveops/LevelCompleteAttributionEvents.h — one attribution event per configured level, the
// first time the player wins it.
//
// A component of the mining scene. Before its first frame it listens to the level manager's
// OnWin (and stops listening when destroyed). At a win, with L the completed-level count read
// before the win is counted, every entry whose levelNumber is at most L + 1 and whose persisted
// sent-flag is not set is sent and flagged, in list order: a win also sends lower levels' tokens
// that were never sent (the list may grow in an update). Flags live in the engine's key-value
// store under "Adjust.Level_{0}_Complete_Sent" (1 = sent). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class LevelManager;

struct LevelCompleteToken {
    std::int32_t levelNumber = 0;  // as shown to the player (the first level is 1)
    std::string token;             // the attribution service's event token (deployment data)
};

class LevelCompleteAttributionEvents : public engine::Component {
public:
    static constexpr std::string_view PREFS_TOKEN_SEND_FORM = "Adjust.Level_{0}_Complete_Sent";

    LevelCompleteAttributionEvents() = default;
    LevelCompleteAttributionEvents(const LevelCompleteAttributionEvents& other)
        : Component(other), levelCompleteTokens(other.levelCompleteTokens) {}

    // Editor field.
    std::vector<LevelCompleteToken> levelCompleteTokens;

    static std::string GetPrefsKey(int level);
    static bool IsTokenSentForLevel(int level);
    static void SetIsTokenSentForLevel(int level, bool sent);

    // The deployment's list, from the settings asset `assetName`:
    //   {"levelCompleteTokens":[{"levelNumber":5,"token":".."}, ..]}
    // A missing asset is an empty list; a malformed entry is an error in the log and is skipped.
    static std::vector<LevelCompleteToken> LoadTokens(std::string_view assetName = "LevelCompleteTokens");
    static std::vector<LevelCompleteToken> ParseTokens(const nlohmann::json& settings);

    // The OnWin listener.
    void CheckForSendEvent();

    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<LevelManager> subscribedTo_;
};

}  // namespace game
