// platform/cloudanalytics/CloudAnalytics.h — the cloud analytics vendor's SDK: a dependency check,
// a collection switch and named events with ordered parameters.
//
// CloudAnalytics is the narrow interface a phone build implements with the vendor's SDK.
// FileCloudAnalytics is the desktop stand-in: every event it would send is appended as one JSON
// object per line to "cloudanalytics.jsonl" in the persistent-data folder. Like the real SDK it
// does nothing before its dependency check has answered "available": until then events and the
// collection switch are dropped with a warning. The check answers on the next frame, on the main
// thread; the settings asset "CloudAnalyticsSettings" ({"dependencyStatus": "..."}) or
// SetDependencyStatus may make it answer something else. Main thread only.
//
// Line format (members in this order; "ts" is whole seconds since 1970-01-01 UTC on the
// engine's wall clock; parameters in the order given):
//   {"ts":..,"event":"Show-RewardedVideo","params":{"ad_Placement":"x","ad_Network":"app_lovin"}}
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/JsonLinesFile.h"

namespace platform {

// The vendor's standard event and parameter names.
namespace cloudanalytics {
inline constexpr const char* kEventAdImpression = "ad_impression";
inline constexpr const char* kParameterLevelName = "level_name";
inline constexpr const char* kParameterValue = "value";
inline constexpr const char* kDependencyAvailable = "available";
}  // namespace cloudanalytics

using CloudParameterValue = std::variant<std::string, std::int64_t, double>;
using CloudParameters = std::vector<std::pair<std::string, CloudParameterValue>>;

class CloudAnalytics {
public:
    using DependencyCallback = std::function<void(const std::string& status)>;

    virtual ~CloudAnalytics() = default;

    // Asynchronous: `callback` runs in a later frame with "available" or what is missing.
    virtual void CheckAndFixDependencies(DependencyCallback callback) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(const std::string& name, const CloudParameters& parameters = {}) = 0;

    // The SDK the game uses: a FileCloudAnalytics unless another is installed (the caller of
    // SetCurrent keeps ownership).
    static CloudAnalytics& Current();
    static void SetCurrent(CloudAnalytics* analytics);
    // The built-in instance back to a fresh SDK (tests run several engines in one process).
    static void ResetFallback();
};

struct CloudAnalyticsSettings {
    static constexpr const char* ResourcesPath = "CloudAnalyticsSettings";
    std::string dependencyStatus = cloudanalytics::kDependencyAvailable;
};
void from_json(const nlohmann::json& j, CloudAnalyticsSettings& s);

class FileCloudAnalytics final : public CloudAnalytics {
public:
    // Empty `file`: "cloudanalytics.jsonl" in the persistent-data folder, resolved at each write.
    // The dependency answer comes from the settings asset.
    explicit FileCloudAnalytics(std::filesystem::path file = {});
    ~FileCloudAnalytics() override;
    FileCloudAnalytics(const FileCloudAnalytics&) = delete;
    FileCloudAnalytics& operator=(const FileCloudAnalytics&) = delete;

    void CheckAndFixDependencies(DependencyCallback callback) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void LogEvent(const std::string& name, const CloudParameters& parameters = {}) override;

    // What later dependency checks answer ("available" or anything else).
    void SetDependencyStatus(std::string status) { dependencyStatus_ = std::move(status); }
    bool DependenciesAvailable() const { return available_; }
    bool CollectionEnabled() const { return collectionEnabled_; }
    std::filesystem::path Path() const { return records_.Path(); }
    std::uint64_t WrittenCount() const { return records_.WrittenCount(); }
    // Back to a fresh SDK (unchecked, collection on, status from the settings); the file is kept.
    // Checks still on their way answer no one.
    void Reset();

private:
    bool Ready(std::string_view what) const;

    JsonLinesFile records_;
    std::string dependencyStatus_;
    bool available_ = false;
    bool collectionEnabled_ = true;  // the vendor's default once it runs
    // Handed to pending checks so they go quiet once this object is gone or reset.
    std::shared_ptr<FileCloudAnalytics*> self_;
};

}  // namespace platform
