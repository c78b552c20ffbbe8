/*
 * Keeps pending notifications sorted by fire time, reports the due ones in the log and writes the
 * list and badge to a JSON file. Changes to either go through Mirror, which leaves the write to
 * the scheduler's per-frame step when an engine and a host are there and writes at once otherwise.
 * That step delivers before it writes, so a notification that was just shown is gone from the file
 * in the same step. The start of the service also runs through the scheduler, with one flag for a
 * start under way and another for a finished one.
 */
#include "platform/notifications/LocalNotifications.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace platform {

namespace {

LocalNotifications*& Installed() {
    static LocalNotifications* notifications = nullptr;
    return notifications;
}

constexpr std::int64_t kTicksPerDay = engine::kTicksPerSecond * 86'400;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = engine::kUnixEpochTicks / kTicksPerDay;

// C++ division truncates toward zero; this rounds down instead. FloorDiv(-1, 10) has quotient 0, a
// remainder and differing signs, so it gives -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

std::string FormatWallTicks(engine::WallTicks ticks) {
    const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
    // Rounding the days down keeps this remainder at zero or above, even for negative ticks: one
    // second before day 0 is day -1 and second 86399, printed as 23:59:59.
    const std::int64_t seconds = (ticks - days * kTicksPerDay) / engine::kTicksPerSecond;
    // Ticks count from year 1 but sys_days counts from 1970, hence the shift by kEpochDays.
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days - kEpochDays}}};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), seconds / 3600,
                       seconds / 60 % 60, seconds % 60);
}

LocalNotifications& LocalNotifications::Current() {
    static auto* fallback = new DesktopLocalNotifications();  // never destroyed: callbacks may outlive statics
    LocalNotifications* notifications = Installed();
    return notifications ? *notifications : *fallback;
}

void LocalNotifications::SetCurrent(LocalNotifications* notifications) { Installed() = notifications; }

DesktopLocalNotifications::DesktopLocalNotifications(std::filesystem::path file)
    : file_(std::move(file)),
      scheduler_("~LocalNotifications",
                 {[this] {
                      Deliver();
                      // The file follows the list once per frame that changed it.
                      WriteIfChanged();
                  },
                  // A start cut short by the end of its engine may be asked for again in the next one.
                  [this] {
                      initializing_ = false;
                      WriteIfChanged();
                  },
                  [this](nlohmann::json& out) {
                      out["notificationsInitialized"] = initialized_;
                      out["pendingNotifications"] = pending_.size();
                      out["badge"] = badge_;
                      out["deliveredNotifications"] = delivered_;
                  }}) {}

// Saves a change still waiting for a per-frame step, since no further step will come for this
// object.
DesktopLocalNotifications::~DesktopLocalNotifications() { WriteIfChanged(); }

void DesktopLocalNotifications::InitializeNotifications() {
    ++initializeCalls_;
    // A repeated call is counted above but starts nothing while a start is pending or done.
    if (initialized_ || initializing_) return;
    if (!runtimeInitialized_) {
        engine::Log::Error("Notifications: the mobile utilities runtime has not started; the service cannot start yet.");
        return;
    }
    // The flag takes the scheduler's answer, so if that is false a later call can try again.
    initializing_ = scheduler_.Schedule(0.0, [this] {
        initializing_ = false;
        initialized_ = true;
        engine::Log::Infof("Notifications: initialised; the pending list is mirrored to '{}'.", Path().string());
    });
}

int DesktopLocalNotifications::Schedule(const NotificationContent& content, engine::WallTicks localFireTime) {
    // CancelAll does not reset the counter, so a cancelled id is not handed out again.
    const int id = nextId_++;
    ScheduledNotification notification{id, content, localFireTime};
    // Finds the first entry that is strictly later, so equal times keep their scheduling order:
    // adding 20 to 10, 20, 30 puts it just before the 30.
    const auto at = std::upper_bound(pending_.begin(), pending_.end(), localFireTime,
                                     [](engine::WallTicks t, const ScheduledNotification& n) { return t < n.fireTime; });
    pending_.insert(at, std::move(notification));
    Mirror();
    return id;
}

void DesktopLocalNotifications::CancelAll() {
    pending_.clear();
    Mirror();
}

void DesktopLocalNotifications::SetBadgeNumber(int number) {
    badge_ = std::max(number, 0);  // the icon shows no negative count
    Mirror();
}

std::filesystem::path DesktopLocalNotifications::Path() const {
    return file_.empty() ? engine::Device::PersistentDataPath() / "notifications.json" : file_;
}

void DesktopLocalNotifications::Deliver() {
    if (pending_.empty() || !engine::Engine::Exists()) return;
    const engine::WallTicks now = engine::Time::LocalNow();
    // The list is sorted, so the due entries form a prefix and the scan stops at the first future
    // one. With times 5, 8, 12 and now at 8, the first two are shown and erased.
    auto due = pending_.begin();
    for (; due != pending_.end() && due->fireTime <= now; ++due) {
        // The desktop has no notification centre: the console is where a person sees it.
        engine::Log::Infof("Notification shown: {} | {}", due->content.title, due->content.body);
        ++delivered_;
    }
    // Without this return, a frame with nothing due would still mark the list as changed and
    // rewrite the file.
    if (due == pending_.begin()) return;
    pending_.erase(pending_.begin(), due);
    Mirror();
}

void DesktopLocalNotifications::Mirror() {
    changed_ = true;
    // A burst of changes (a month of reminders) is one write, from the host's next per-frame step.
    if (engine::Engine::Exists() && scheduler_.EnsureHost()) return;
    WriteIfChanged();
}

void DesktopLocalNotifications::WriteIfChanged() {
    if (!changed_) return;
    // Cleared before the attempt, so a failed write is not repeated every frame; the next change
    // writes the whole list again.
    changed_ = false;
    nlohmann::ordered_json doc;
    doc["badge"] = badge_;
    doc["pending"] = nlohmann::ordered_json::array();
    for (const ScheduledNotification& n : pending_) {
        nlohmann::ordered_json item;
        item["id"] = n.id;
        item["title"] = n.content.title;
        item["body"] = n.content.body;
        item["fireTime"] = FormatWallTicks(n.fireTime);
        item["ticks"] = n.fireTime;
        doc["pending"].push_back(std::move(item));
    }
    // Texts from the game may hold broken UTF-8: replace it rather than lose the mirror.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);

    // Written beside and renamed over, so a reader never sees half a file.
    const std::filesystem::path path = Path();
    std::error_code ec;
    // An error here is not reported on its own: if the folder is still missing, the write below
    // fails and logs its reason.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    if (!engine::WriteFileAtomically(path, text + '\n', error)) {
        if (!writeFailed_)
            engine::Log::Errorf("Notifications: cannot write '{}' ({}); the pending list is kept in memory only.",
                                path.string(), error);
        writeFailed_ = true;
        return;
    }
    // A success rearms the error message for the next failure.
    writeFailed_ = false;
}

}  // namespace platform
