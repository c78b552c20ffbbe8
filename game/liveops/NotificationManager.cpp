/*
 * Keeps the pending reminders in step with the app's focus: a loss of focus schedules a fresh
 * batch, a return cancels it. Awake claims the static instance, and Start then runs a routine that
 * brings the notification service up in two waits. Start and the focus handler both check the
 * claim, so a duplicate on its way out touches nothing.
 */
#include "game/liveops/NotificationManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Device.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/helpers/RandomList.h"

namespace game {

namespace {

constexpr engine::WallTicks kHour = engine::kTicksPerSecond * 3600;
constexpr engine::WallTicks kDay = kHour * 24;

platform::LocalNotifications& Service() { return platform::LocalNotifications::Current(); }

}  // namespace

engine::Ref<NotificationManager> NotificationManager::instance_;

void NotificationManager::Awake() {
    if (NotificationManager* existing = instance_.Get(); existing && existing != this) {
        engine::Log::Warning("NotificationManager: another one is live; this one removes itself.");
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

void NotificationManager::Start() {
    if (instance_.Get() != this) return;
    StartRoutine(StartUp());
}

engine::Routine NotificationManager::StartUp() {
    co_await engine::WaitUntil{[] { return Service().IsRuntimeInitialized(); }};
    Service().InitializeNotifications();
    // Cancelling and the badge reset wait for the notification service itself, since the runtime
    // being ready does not mean that the service is.
    co_await engine::WaitUntil{[] { return Service().IsNotificationsInitialized(); }};
    IsInitialized = true;
    // Reminders of an earlier run that the player came back before are stale now.
    Service().CancelAll();
    Service().SetBadgeNumber(0);
}

void NotificationManager::OnApplicationFocus(bool focused) {
    if (instance_.Get() != this) return;
    if (focused)
        Service().CancelAll();
    else
        ScheduleLocalNotification();
}

platform::NotificationContent NotificationManager::PrepareNotificationContent(const std::string& body) const {
    return platform::NotificationContent{engine::Device::ProductName(), body};
}

void NotificationManager::ScheduleLocalNotification() {
    if (notifications.empty()) {
        engine::Log::Error("NotificationManager: there are no reminder texts; nothing was scheduled.");
        return;
    }
    // The list is built anew for each batch, so its memory of recent picks spans the 32 texts of
    // one batch, not the previous one.
    framework::RandomList<std::string> texts(notifications, kNotRepeatedTexts);
    platform::LocalNotifications& service = Service();
    const engine::WallTicks first = engine::Time::LocalNow() + kHour;
    // One hour plus 23 makes now + 24 h. The loop counts from here: d = 1 is now + 48 h, and d =
    // 30 is 31 days from now.
    const engine::WallTicks second = first + 23 * kHour;
    service.Schedule(PrepareNotificationContent(texts.GetRandomItem()), first);
    service.Schedule(PrepareNotificationContent(texts.GetRandomItem()), second);
    for (int d = 1; d <= kDailyReminders; ++d)
        service.Schedule(PrepareNotificationContent(texts.GetRandomItem()), second + d * kDay);
    engine::Log::Infof("NotificationManager: {} reminders scheduled from {}.", kScheduledCount,
                       platform::FormatWallTicks(first));
}

void NotificationManager::TestNotifications() const {
    for (const std::string& text : notifications) engine::Log::Info(text);
}

void NotificationManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["IsInitialized"] = IsInitialized;
    out["notifications"] = notifications;
}

}  // namespace game
