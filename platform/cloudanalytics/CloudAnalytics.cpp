#include "platform/cloudanalytics/CloudAnalytics.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <system_error>

#include "engine/core/Assets.h"
#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"

namespace platform {

namespace {

CloudAnalytics*& Installed() {
    static CloudAnalytics* analytics = nullptr;
    return analytics;
}

FileCloudAnalytics& Fallback() {
    static auto* fallback = new FileCloudAnalytics();  // never destroyed: callbacks may outlive statics
    return *fallback;
}

std::int64_t UnixSecondsNow() {
    if (engine::Engine::Exists()) return (engine::Time::UtcNow() - engine::kUnixEpochTicks) / engine::kTicksPerSecond;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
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

void CloudAnalytics::ResetFallback() { Fallback().Reset(); }

FileCloudAnalytics::FileCloudAnalytics(std::filesystem::path file)
    : file_(std::move(file)), dependencyStatus_(StatusFromSettings()), self_(std::make_shared<FileCloudAnalytics*>(this)) {}

FileCloudAnalytics::~FileCloudAnalytics() = default;

void FileCloudAnalytics::Reset() {
    dependencyStatus_ = StatusFromSettings();
    available_ = false;
    collectionEnabled_ = true;
    writeFailed_ = false;
    self_ = std::make_shared<FileCloudAnalytics*>(this);
}

void FileCloudAnalytics::CheckAndFixDependencies(DependencyCallback callback) {
    // Posted from inside a frame, the answer runs at the next frame's hand-over.
    engine::MainThread::Post([token = std::weak_ptr<FileCloudAnalytics*>(self_), status = dependencyStatus_,
                              callback = std::move(callback)] {
        std::shared_ptr<FileCloudAnalytics*> self = token.lock();
        if (!self) return;
        (*self)->available_ = (*self)->available_ || status == cloudanalytics::kDependencyAvailable;
        if (callback) callback(status);
    });
}

bool FileCloudAnalytics::Ready(std::string_view what) const {
    if (available_) return true;
    engine::Log::Warningf("CloudAnalytics: dependencies not checked yet; {} was dropped.", what);
    return false;
}

void FileCloudAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    if (!Ready("the collection switch")) return;
    collectionEnabled_ = enabled;
}

std::filesystem::path FileCloudAnalytics::Path() const {
    return file_.empty() ? engine::Device::PersistentDataPath() / "cloudanalytics.jsonl" : file_;
}

void FileCloudAnalytics::LogEvent(const std::string& name, const CloudParameters& parameters) {
    if (!Ready("the event '" + name + "'")) return;
    if (!collectionEnabled_) return;  // collection off: the vendor keeps nothing
    nlohmann::ordered_json line;
    line["ts"] = UnixSecondsNow();
    line["event"] = name;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) std::visit([&params, &key](const auto& v) { params[key] = v; }, value);
    line["params"] = std::move(params);

    // Texts from the game may hold broken UTF-8: replace it rather than lose the event.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::filesystem::path path = Path();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << text << '\n';
    out.flush();
    if (!out) {
        if (!writeFailed_) engine::Log::Errorf("CloudAnalytics: cannot append to '{}'; events are lost until it can.", path.string());
        writeFailed_ = true;
        return;
    }
    writeFailed_ = false;
    ++written_;
}

}  // namespace platform
