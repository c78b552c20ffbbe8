// platform/notifications/LocalNotifications.h — the phone's local notification service, as the
// game schedules its reminders with it.
//
// LocalNotifications is the narrow interface a phone build implements with the mobile utilities
// runtime. The runtime starts itself with the app (IsRuntimeInitialized); its notification service
// is started by the game (InitializeNotifications) and reports itself initialised on a later
// frame, never inside the call. Fire times are local wall-clock date-time ticks.
//
// DesktopLocalNotifications is the desktop stand-in: it keeps the pending list in memory and
// mirrors it, with the badge number, to "notifications.json" in the persistent-data folder, so a
// person can see what is scheduled: once per frame that changed it (at once without an engine,
// and when the engine or this object ends). A file that cannot be written is one error
// in the log (again only after a write succeeded); the list in memory is kept either way.
// A notification whose fire time has passed on the engine's local clock is shown as an info line
// in the log (the desktop has no notification centre) and leaves the list. Main thread only.
//
// File format (members in this order; "fireTime" is the local time as text, "ticks" the same
// instant as date-time ticks):
//   {"badge":0,"pending":[{"id":1,"title":..,"body":..,"fireTime":"2026-01-01 01:00:00","ticks":..}]}
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "platform/ads/RealTimeScheduler.h"

namespace platform {

struct NotificationContent {
    std::string title;
    std::string body;
};

struct ScheduledNotification {
    int id = 0;
    NotificationContent content;
    engine::WallTicks fireTime = 0;  // local
};

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    virtual bool IsRuntimeInitialized() const = 0;
    // Starts the notification service; IsNotificationsInitialized turns true on a later frame.
    virtual void InitializeNotifications() = 0;
    virtual bool IsNotificationsInitialized() const = 0;
    // Returns the notification's id (ids are never reused within a process).
    virtual int Schedule(const NotificationContent& content, engine::WallTicks localFireTime) = 0;
    virtual void CancelAll() = 0;
    virtual void SetBadgeNumber(int number) = 0;

    // The service the game uses: a DesktopLocalNotifications unless another is installed (the
    // caller of SetCurrent keeps ownership).
    static LocalNotifications& Current();
    static void SetCurrent(LocalNotifications* notifications);
};

class DesktopLocalNotifications final : public LocalNotifications {
public:
    // Empty: "notifications.json" in the persistent-data folder, resolved at each write.
    explicit DesktopLocalNotifications(std::filesystem::path file = {});
    ~DesktopLocalNotifications() override;
    DesktopLocalNotifications(const DesktopLocalNotifications&) = delete;
    DesktopLocalNotifications& operator=(const DesktopLocalNotifications&) = delete;

    bool IsRuntimeInitialized() const override { return runtimeInitialized_; }
    void InitializeNotifications() override;
    bool IsNotificationsInitialized() const override { return initialized_; }
    int Schedule(const NotificationContent& content, engine::WallTicks localFireTime) override;
    void CancelAll() override;
    void SetBadgeNumber(int number) override;

    // Soonest first; equal times in scheduling order.
    const std::vector<ScheduledNotification>& Pending() const { return pending_; }
    int BadgeNumber() const { return badge_; }
    std::filesystem::path Path() const;
    std::uint32_t InitializeCalls() const { return initializeCalls_; }
    std::uint64_t DeliveredCount() const { return delivered_; }
    // Test hook: a runtime that is still starting (it starts at once by default).
    void SetRuntimeInitialized(bool initialized) { runtimeInitialized_ = initialized; }

private:
    void Deliver();
    void Mirror();
    void WriteIfChanged();

    std::filesystem::path file_;
    std::vector<ScheduledNotification> pending_;
    int badge_ = 0;
    int nextId_ = 1;
    bool runtimeInitialized_ = true;
    bool initialized_ = false;
    bool initializing_ = false;
    bool changed_ = false;      // the file is behind the list
    bool writeFailed_ = false;  // logged once, not per change
    std::uint32_t initializeCalls_ = 0;
    std::uint64_t delivered_ = 0;
    RealTimeScheduler scheduler_;  // last: its host goes before the state it drives
};

// "yyyy-MM-dd HH:mm:ss" of date-time ticks (no time zone is applied).
std::string FormatWallTicks(engine::WallTicks ticks);

}  // namespace platform
