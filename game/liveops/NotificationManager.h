// game/liveops/NotificationManager.h — the month of reminder notifications: scheduled whenever
// the app goes to the background, cancelled whenever it comes back.
//
// Lives on its own persistent object, one per process: a second one removes itself. Before its
// first frame it waits for the mobile utilities runtime, starts its notification service, waits
// for that, then clears whatever an earlier run left pending and zeroes the app-icon badge.
// A focus loss schedules 32 reminders (now + 1 h, now + 24 h, then one a day for 30 more days,
// local time), each titled with the product name and a text picked from `notifications` that
// repeats none of the last 5 picks. Focus arrives through OnApplicationFocus. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "platform/notifications/LocalNotifications.h"

namespace game {

class NotificationManager : public engine::Component {
public:
    static constexpr int kNotRepeatedTexts = 5;
    static constexpr int kDailyReminders = 30;  // after the one at 24 h
    static constexpr int kScheduledCount = 2 + kDailyReminders;

    NotificationManager() = default;
    NotificationManager(const NotificationManager&) = default;

    // The live manager, or nullptr.
    static NotificationManager* Instance() { return instance_.Get(); }

    // True once the notification service has started and the old reminders were cleared.
    bool IsInitialized = false;
    // Editor field: the reminder texts.
    std::vector<std::string> notifications{"There are diamonds ahead! We need you!"};

    void ScheduleLocalNotification();
    platform::NotificationContent PrepareNotificationContent(const std::string& body) const;
    // Editor action: every text of `notifications` to the log.
    void TestNotifications() const;

    void OnApplicationFocus(bool focused) override;
    void Inspect(nlohmann::json& out) const override;

    static void ResetProcessState() { instance_.Reset(); }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine StartUp();

    static engine::Ref<NotificationManager> instance_;
};

}  // namespace game
