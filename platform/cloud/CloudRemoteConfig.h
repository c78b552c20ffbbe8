// platform/cloud/CloudRemoteConfig.h — the cloud analytics vendor's remote configuration: the
// interface the game calls and its local stand-in.
//
// Calls are asynchronous: each returns a CloudCall that completes on the main thread in a later
// frame (never inside the call), with a result or a fault. The sequence the game runs is
// EnsureInitialized -> SetDefaults -> Fetch(cache expiration) -> Activate, then reads values.
//
// LocalCloudRemoteConfig answers from its settings (asset "CloudRemoteConfigSettings"): the
// values "the server" holds, how many frames an answer takes, and faults to inject — a call that
// fails outright, a call that never answers, a fetch that reports failure or throttling, an
// activation that reports false. The automation protocol can change them at run time (SetSettings).
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// One asynchronous call. Read its state once per frame; it never goes back to running.
class CloudCall {
public:
    bool IsCompleted() const { return completed_; }
    bool IsFaulted() const { return completed_ && faulted_; }
    bool Result() const { return result_; }  // Activate: whether fetched values were activated
    const std::string& Error() const { return error_; }

    void Complete(bool result) {
        completed_ = true;
        result_ = result;
    }
    void Fail(std::string error) {
        completed_ = true;
        faulted_ = true;
        error_ = std::move(error);
    }

private:
    bool completed_ = false;
    bool faulted_ = false;
    bool result_ = false;
    std::string error_;
};
using CloudCallPtr = std::shared_ptr<const CloudCall>;

enum class CloudFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class CloudFetchFailureReason { None, Error, Throttled };
const char* ToString(CloudFetchStatus status);
const char* ToString(CloudFetchFailureReason reason);

class ICloudRemoteConfig {
public:
    virtual ~ICloudRemoteConfig() = default;
    virtual CloudCallPtr EnsureInitialized() = 0;
    virtual CloudCallPtr SetDefaults(const std::map<std::string, nlohmann::json>& defaults) = 0;
    virtual CloudCallPtr Fetch(double cacheExpirationSeconds) = 0;
    virtual CloudCallPtr Activate() = 0;
    virtual CloudFetchStatus LastFetchStatus() const = 0;
    virtual CloudFetchFailureReason LastFetchFailureReason() const = 0;
    // The active value, else the default, read as a boolean (true, a non-zero number, or a text
    // "true"/"1" in any case); false when the key is unknown.
    virtual bool GetBoolean(std::string_view key) const = 0;

    // The instance the game uses: the local stand-in unless another was installed.
    static ICloudRemoteConfig& DefaultInstance();
    static void SetDefaultInstance(ICloudRemoteConfig* instance);  // nullptr: the stand-in
};

// Which call a fault applies to.
enum class CloudCallKind { None, EnsureInitialized, SetDefaults, Fetch, Activate };

struct CloudRemoteConfigSettings {
    static constexpr const char* ResourcesPath = "CloudRemoteConfigSettings";

    nlohmann::json serverValues = nlohmann::json::object();  // what a fetch brings
    int answerFrames = 1;                                    // frames until an answer, at least 1
    CloudCallKind failingCall = CloudCallKind::None;         // completes faulted
    CloudCallKind unansweredCall = CloudCallKind::None;      // never completes
    CloudFetchFailureReason fetchFailure = CloudFetchFailureReason::None;  // fetch reports failure
    bool activationReportsFalse = false;
};
void from_json(const nlohmann::json& j, CloudRemoteConfigSettings& s);

class LocalCloudRemoteConfig final : public ICloudRemoteConfig {
public:
    LocalCloudRemoteConfig();  // settings from the asset
    explicit LocalCloudRemoteConfig(CloudRemoteConfigSettings settings);
    ~LocalCloudRemoteConfig() override;

    CloudCallPtr EnsureInitialized() override;
    CloudCallPtr SetDefaults(const std::map<std::string, nlohmann::json>& defaults) override;
    CloudCallPtr Fetch(double cacheExpirationSeconds) override;
    CloudCallPtr Activate() override;
    CloudFetchStatus LastFetchStatus() const override;
    CloudFetchFailureReason LastFetchFailureReason() const override;
    bool GetBoolean(std::string_view key) const override;

    void SetSettings(CloudRemoteConfigSettings settings);
    const CloudRemoteConfigSettings& Settings() const;
    // Back to a new instance's state (tests start several engines in one process).
    void Reset();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
