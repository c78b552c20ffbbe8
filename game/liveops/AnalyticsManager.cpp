/*
 * Starts the social and game-analytics SDKs from Awake, sends the launch events, and turns level
 * numbers into progression events. The social start may finish after Awake has returned, and only
 * then does the manager's own IsInitialized turn true. The game-analytics events do not wait for
 * it.
 */
#include "game/liveops/AnalyticsManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "platform/social/SocialSdk.h"

namespace game {

namespace {

// Level 7 goes out as "level_7", whichever of the three statuses is sent.
void SendProgression(platform::GAProgressionStatus status, int levelNumber) {
    platform::GameAnalytics::Current().AddProgressionEvent(status, engine::FormatComposite("level_{0}", {levelNumber}));
}

}  // namespace

engine::Ref<AnalyticsManager> AnalyticsManager::instance_;

void AnalyticsManager::Awake() {
    // The early return keeps a duplicate from starting the SDKs and sending the launch events a
    // second time.
    if (AnalyticsManager* existing = instance_.Get(); existing && existing != this) {
        engine::Log::Error("AnalyticsManager already exists!");
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());

    StartSocialSdk();

    // The publisher SDK's game-analytics module may have started the SDK already.
    platform::GameAnalytics& analytics = platform::GameAnalytics::Current();
    if (!analytics.IsInitialized()) analytics.Initialize();

    engine::KeyValueStore& store = engine::KeyValueStore::Current();
    // A fresh store reads 0, so the first-launch event goes out and the flag becomes 1; later
    // starts read 1 and send the plain launch event alone.
    if (store.GetInt(kLaunchedKey, 0) != 1) {
        store.SetInt(kLaunchedKey, 1);
        analytics.AddDesignEvent("app_first_launch");
    }
    analytics.AddDesignEvent("app_launch");
}

void AnalyticsManager::StartSocialSdk() {
    platform::SocialSdk& social = platform::SocialSdk::Current();
    if (!social.IsInitialized()) {
        // Asked again when the start finishes; a failed start is retried the same way.
        social.Init([self = engine::Ref<AnalyticsManager>(this)] {
            if (self) self->StartSocialSdk();
        });
        return;
    }
    // Reached only with the SDK initialised; the flag is set after the activation, so code polling
    // it sees both done.
    social.ActivateApp();
    IsInitialized = true;
}

void AnalyticsManager::SendStartLevel(int levelNumber) { SendProgression(platform::GAProgressionStatus::Start, levelNumber); }
void AnalyticsManager::SendFailLevel(int levelNumber) { SendProgression(platform::GAProgressionStatus::Fail, levelNumber); }
void AnalyticsManager::SendCompleteLevel(int levelNumber) {
    SendProgression(platform::GAProgressionStatus::Complete, levelNumber);
}

void AnalyticsManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["IsInitialized"] = IsInitialized;
}

}  // namespace game
