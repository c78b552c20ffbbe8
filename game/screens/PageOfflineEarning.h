// game/screens/PageOfflineEarning.h — money for the time the game was away, offered once per launch.
//
// Contents
//   LastTimeInGame      the stored moment the game was last left: "LastTimeInGame", the local
//                       clock's date-time ticks as a decimal string; read and written only here
//   LastTimeInGameKeeper  a persistent component that keeps that moment current while the game
//                       runs (every minute of real time, on focus loss, on going to the
//                       background, on quit), so a killed game pays for the time it was away and
//                       not for the time it was played
//   PageOfflineEarning  the popup of the mining scene: before its first frame it measures the
//                       absence; at the first mining-scene load of a launch, after at least
//                       `minMinutesCount` minutes away, it offers `moneyPerMinuteOffline` per
//                       minute up to `maxMoney`, paid plainly or tripled for a rewarded ad
//                       ("claim_3x_offline_reward")
//
// A clock that moved backwards, or a stored value that is not a time, pays nothing and says why
// in the log. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "uikit/OwnedTween.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

namespace game {

namespace LastTimeInGame {
inline constexpr const char* PREFS_LAST_TIME_STRING = "LastTimeInGame";
// The stored ticks; nullopt when absent or not plain decimal digits of a 64-bit integer.
std::optional<engine::WallTicks> Read();
// Parses the stored form (plain decimal digits, no sign, no separators).
std::optional<engine::WallTicks> Parse(std::string_view text);
// Stores the local clock's now.
void StoreNow();
}  // namespace LastTimeInGame

class LastTimeInGameKeeper final : public engine::Component {
public:
    static constexpr double kStoreIntervalSeconds = 60.0;
    // Makes the persistent keeper if none runs yet.
    static void Ensure();
    static void ResetProcessState() { instance_.Reset(); }

    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine KeepCurrent();
    static engine::Ref<LastTimeInGameKeeper> instance_;
};

class PageOfflineEarning final : public engine::Component {
public:
    // ---- Editor fields ----
    engine::Ref<engine::GameObject> bg;          // the dimmed background (holds the popup)
    engine::Ref<engine::GameObject> popup;       // the popup window
    engine::Ref<engine::Text> earnedMoneyDisplay;
    engine::Ref<engine::CanvasGroup> claimButton;  // the plain claim
    int minMinutesCount = 5;
    int moneyPerMinuteOffline = 5;
    int maxMoney = 25000;

    int earnedMoney = 0;  // the computed offer

    // Bound to the plain claim button.
    void Claim();
    // Bound to the rewarded claim button: three times the offer after a watched ad.
    void Claim3xReward();

    // The offer for `minutes` away with these settings (0 below the minimum).
    int OfferFor(double minutes) const;
    bool IsShown() const;

    void Inspect(nlohmann::json& out) const override;

    // A fresh process: the next first mining-scene load evaluates again.
    static void ResetProcessState() { isFirstLaunch = true; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Evaluate();
    void Open();
    void Close();

    uikit::OwnedTween<> popupScaleTweener;
    uikit::OwnedTween<engine::Sequence> claimButtonSequence;
    static inline bool isFirstLaunch = true;
};

}  // namespace game
