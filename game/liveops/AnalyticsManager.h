// game/liveops/AnalyticsManager.h — the game's own analytics start-up, once per process: starts
// the social SDK (and reports the app activation to it) and the game-analytics SDK, then sends
// the launch design events: "app_first_launch" the first time the game ever runs on this device
// (persisted flag "AppCore.Analytics.WasAnalyticsAlreadyLaunched"), then "app_launch" on every
// start.
//
// Lives on its own persistent object (AppInitializer makes it at boot); a second one logs
// "AnalyticsManager already exists!" and removes itself. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class IAnalyticsManager {
public:
    virtual ~IAnalyticsManager() = default;
    virtual void SendStartLevel(int levelNumber) = 0;
    virtual void SendFailLevel(int levelNumber) = 0;
    virtual void SendCompleteLevel(int levelNumber) = 0;
};

class AnalyticsManager : public engine::Component, public IAnalyticsManager {
public:
    static constexpr const char* kLaunchedKey = "AppCore.Analytics.WasAnalyticsAlreadyLaunched";

    AnalyticsManager() = default;
    AnalyticsManager(const AnalyticsManager&) = default;

    // The live manager, or nullptr.
    static AnalyticsManager* Instance() { return instance_.Get(); }

    // True once the social SDK has started and heard of the app activation.
    bool IsInitialized = false;

    // Progression events "level_{0}" straight to the game-analytics SDK.
    void SendStartLevel(int levelNumber) override;
    void SendFailLevel(int levelNumber) override;
    void SendCompleteLevel(int levelNumber) override;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    void StartSocialSdk();

    static engine::Ref<AnalyticsManager> instance_;
};

}  // namespace game
