/*
 * Writes analytics events as JSON lines, but only after a dependency check has answered that the
 * service is available. The check is posted to the main thread and, when it runs, opens the gate
 * that the event and collection methods test first. A shared token ties posted checks to the
 * object's current life: a reset replaces it, which silences older checks. Callers reach an
 * installed implementation or a lazily built fallback through one static pointer.
 */
#include "platform/cloudanalytics/CloudAnalytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace platform {

namespace {

// Returns a reference to the pointer, so the same function serves for reading and for installing.
CloudAnalytics*& Installed() {
    static CloudAnalytics* analytics = nullptr;
    return analytics;
}

FileCloudAnalytics& Fallback() {
    static auto* fallback = new FileCloudAnalytics();  // never destroyed: callbacks may outlive statics
    return *fallback;
}

std::string StatusFromSettings() {
    return engine::Assets::LoadSettings<CloudAnalyticsSettings>(CloudAnalyticsSettings::ResourcesPath).dependencyStatus;
}

}  // namespace

void from_json(const nlohmann::json& j, CloudAnalyticsSettings& s) {
    s.dependencyStatus = j.value("dependencyStatus", s.dependencyStatus);
}

CloudAnalytics& CloudAnalytics::Current() {
    CloudAnalytics* analytics = Installed();
    return analytics ? *analytics : Fallback();
}

void CloudAnalytics::SetCurrent(CloudAnalytics* analytics) { Installed() = analytics; }

// Resets only the built-in instance, creating it if needed; an installed implementation stays
// installed.
void CloudAnalytics::ResetFallback() { Fallback().Reset(); }

FileCloudAnalytics::FileCloudAnalytics(std::filesystem::path file)
    : records_("CloudAnalytics", "cloudanalytics.jsonl", std::move(file)), dependencyStatus_(StatusFromSettings()), self_(std::make_shared<FileCloudAnalytics*>(this)) {}

FileCloudAnalytics::~FileCloudAnalytics() = default;

void FileCloudAnalytics::Reset() {
    dependencyStatus_ = StatusFromSettings();
    available_ = false;
    collectionEnabled_ = true;
    records_.ForgetFailure();
    // Dropping the old token expires the weak copies in queued checks, so a check started before
    // the reset cannot mark the fresh object available.
    self_ = std::make_shared<FileCloudAnalytics*>(this);
}

void FileCloudAnalytics::CheckAndFixDependencies(DependencyCallback callback) {
    // Posted from inside a frame, the answer runs at the next frame's hand-over.
    engine::MainThread::Post([token = std::weak_ptr<FileCloudAnalytics*>(self_), status = dependencyStatus_,
                              callback = std::move(callback)] {
        std::shared_ptr<FileCloudAnalytics*> self = token.lock();
        // After a reset or destruction the callback is not called at all.
        if (!self) return;
        (*self)->available_ = (*self)->available_ || status == cloudanalytics::kDependencyAvailable;
        // Runs after the availability flag is updated, so the callback can log events straight
        // away. It is called for an unavailable status too.
        if (callback) callback(status);
    });
}

bool FileCloudAnalytics::Ready(std::string_view what) const {
    if (available_) return true;
    engine::Log::Warningf("CloudAnalytics: dependencies not checked yet; {} was dropped.", what);
    return false;
}

void FileCloudAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    // A switch made too early is dropped, not remembered, so it has to be repeated once the check
    // has answered.
    if (!Ready("the collection switch")) return;
    collectionEnabled_ = enabled;
}

void FileCloudAnalytics::LogEvent(const std::string& name, const CloudParameters& parameters) {
    if (!Ready("the event '" + name + "'")) return;
    if (!collectionEnabled_) return;  // collection off: the vendor keeps nothing
    nlohmann::ordered_json line;
    line["ts"] = engine::Time::UnixSeconds();
    line["event"] = name;
    // Starts as an empty object so that an event without parameters writes {} rather than null.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& parameter : parameters) {
        const std::string& key = parameter.first;  // a plain name: clang 14 (the fuzz build) cannot capture a binding
        // Each value keeps its own JSON type: the integer 5 is written as 5, the double 5.0 as
        // 5.0. A repeated key keeps its first position and takes the last value.
        std::visit([&params, &key](const auto& v) { params[key] = v; }, parameter.second);
    }
    line["params"] = std::move(params);
    records_.Append(line);
}

}  // namespace platform
