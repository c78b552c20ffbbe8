// sdk/remoteconfig/LMCorvaneRC.h — the A/B-test client ("CV RemoteConfig"), the remote-config
// family's child module.
//
// One signed GET per fetch to <abTestBaseUrl>/v1/abtests/<application id> returns CONFIG entries
// and at most one ABTEST entry. The client merges them with the cache file (RemoteConfigCache),
// applies the cohort rules, reports the cohort to analytics and copies the parameters of the
// cached entries into the value table, only for keys the game registered.
//
// Cohort rules (the cache holds at most one A/B test, the one the player belongs to):
//   cached test valid,   response has none         -> the player leaves it
//   cached test valid,   response has the same one -> stays
//   cached test valid,   response has another one  -> stays; "MultipleCohortWarning" is sent
//   cached test expired (or none)                  -> joins the response's test, if any, and
//                                                     "RemoteConfigCohort:<id>:<name>" is sent
// Parameters: configurations are applied first (the first in the cache last), the A/B test
// last, so it wins. A number becomes a double, a boolean a boolean, anything else its text.
//
// Failure path (no answer, an error status, a body that is not JSON, an A/B test without a
// parsable "endTs"): the cached values are applied, the cache file is not rewritten, and the
// callback still runs.
//
// Secrets: the Authorization header, the key material, the secret and the base address never
// reach a log line or an analytics field; the request description names only the path.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "sdk/modules/LMModuleTemplate.h"
#include "sdk/modules/SdkHttpClient.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"

namespace sdk {

class LMCorvaneRC : public LMModuleChild<LMCorvaneRC> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "CV RemoteConfig"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().remoteConfigColor; }

    // Once per process: creates the value table, fixes the request address, prepares the cache.
    void Initialize() override;
    void SetDefaultValues(const RemoteDefaults& defaults);
    void FetchVariables(LMRemoteConfig::FetchCallback callback);

    // The request address (base + "/v1/abtests/" + application id once initialised). A secret in
    // effect: not for logs.
    static const std::string& RemoteConfigApiPath();
    // What the last request and response were (the description holds no secret).
    const std::string& RequestInfo() const { return requestInfo_; }
    const std::string& ResponseInfo() const { return responseInfo_; }
    static bool IsInitialized() { return isInit; }

    static void ResetProcessState();

    // What the fetch's continuations run with an answer, or with the reason there is none; public
    // so that a recorded answer can be replayed (the fuzz targets do).
    void OnResponse(const engine::HttpResponse& response, const LMRemoteConfig::FetchCallback& callback);
    // `servicesAbsent`: nothing answered at the address (said once by the SDK; logged as info here).
    void OnFailure(const std::string& reason, const LMRemoteConfig::FetchCallback& callback, bool servicesAbsent = false);

protected:
    void InitializeCallbacks() override;

private:
    void ReadCache();
    void ReadResponse(const std::string& body);
    // `entry` names the A/B test the player is in, and that test has not ended.
    bool IsTheValidCachedTest(const nlohmann::ordered_json& entry) const;
    void MergeConfigs();
    void MergeAbTest();
    void ApplyCache();
    void ApplyPair(const std::string& key, const nlohmann::ordered_json& value);
    // The request address with the base address replaced, for texts that may be logged.
    std::string RedactAddress(std::string text) const;

    static inline bool isInit = false;
    static inline std::string remoteConfigApi_;

    SdkHttpClient client_;
    nlohmann::ordered_json cache_ = nlohmann::ordered_json::object();
    std::optional<nlohmann::ordered_json> cacheAbtest_;  // the cached A/B test, as read
    std::string cacheAbtestKey_;                          // and its member name in the cache
    std::vector<std::string> cacheConfigs_;   // member names of the cached configurations
    std::optional<nlohmann::ordered_json> responseAbtest_;
    std::vector<nlohmann::ordered_json> responseConfigs_;
    std::string requestInfo_;
    std::string responseInfo_;
};

}  // namespace sdk
