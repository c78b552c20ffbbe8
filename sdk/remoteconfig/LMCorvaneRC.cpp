/*
 * Fetches the player's configurations and A/B test from a signed web address and writes their
 * values into the shared remote-config table. Callbacks registered with LMRemoteConfig drive it:
 * initialisation, then defaults, then the fetch. An answer is merged with the cached entries,
 * applied to the table and saved; a failure applies the cached entries instead. The cache and
 * response members are working state for one such pass, so the reading steps must run before the
 * merging ones.
 */
#include "sdk/remoteconfig/LMCorvaneRC.h"

#include <deque>
#include <optional>
#include <stdexcept>

#include "engine/core/Device.h"
#include "engine/core/JsonInput.h"
#include "engine/core/Time.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/remoteconfig/Iso8601.h"
#include "sdk/remoteconfig/LMAPIHelpers.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"
#include "sdk/remoteconfig/RemoteConfigCache.h"

namespace sdk {

using json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxLoggedBody = 4096;
constexpr std::size_t kMaxResponseBytes = 1u << 20;  // a few entries; anything bigger is refused
constexpr const char* kRedactedBase = "<A/B-test service>";

// "/v1/abtests/<id>" of "https://host:port/v1/abtests/<id>".
std::string PathOf(const std::string& url) {
    // The search for the slash starts after "://", since its own slashes would match first. An
    // address without a path gives "/".
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? std::string("/") : url.substr(slash);
}

// An entry that is no object, or has no text type, yields "" and so matches neither known type.
std::string TypeOf(const json& entry) {
    if (!entry.is_object()) return {};
    auto it = entry.find("type");
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A member as text: a string as is, anything else as its JSON text ("" when absent).
std::string TextOf(const json& entry, const char* member) {
    if (!entry.is_object()) return {};
    auto it = entry.find(member);
    if (it == entry.end()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string EntryName(const json& entry) { return TextOf(entry, "name"); }

// Throws when the end is missing or unreadable, so callers need no special value for "unknown
// end"; the exception leads them to the failure path.
std::int64_t EndOf(const json& entry) {
    auto it = entry.find("endTs");
    if (it != entry.end() && it->is_string()) {
        if (auto end = ParseIso8601ToUnixMilliseconds(it->get<std::string>())) return *end;
    }
    throw std::runtime_error("the A/B test '" + EntryName(entry) + "' has no parsable \"endTs\"");
}

bool IsExpired(const json& entry) {
    // Ticks since the Unix epoch are divided by the ticks in one millisecond, which matches the
    // unit EndOf returns.
    const std::int64_t nowMs = (engine::Time::UtcNow() - engine::kUnixEpochTicks) / (engine::kTicksPerSecond / 1000);
    return nowMs > EndOf(entry);
}

std::string ForLog(const std::string& body) {
    if (body.size() <= kMaxLoggedBody) return body;
    return body.substr(0, kMaxLoggedBody) + "... (" + std::to_string(body.size()) + " bytes)";
}

}  // namespace

const std::string& LMCorvaneRC::RemoteConfigApiPath() { return remoteConfigApi_; }

// Clearing the flag makes the next Initialize build the address again from the current settings.
void LMCorvaneRC::ResetProcessState() {
    isInit = false;
    remoteConfigApi_.clear();
}

// The registered handlers capture a raw `this`, so they must be gone before the module is;
// `subscriptions` sees to that when it is cleared or destroyed.
void LMCorvaneRC::InitializeCallbacks() {
    subscriptions.Add(LMRemoteConfig::Initialisation, [this] { Initialize(); });
    LMRemoteConfig::RegisterSetDefaultVariables(this, [this](const RemoteDefaults& d) { SetDefaultValues(d); });
    LMRemoteConfig::RegisterFetchVariables(this, [this](LMRemoteConfig::FetchCallback cb) { FetchVariables(std::move(cb)); });
    // The default and fetch handlers are keyed by module and are not events, so their removal has
    // to be added by hand.
    subscriptions.AddRemover([this] {
        LMRemoteConfig::RemoveSetDefaultVariables(this);
        LMRemoteConfig::RemoveFetchVariables(this);
    });
}

// Runs once per process until ResetProcessState. The address is fixed here, so a later change of
// the service base has no effect on fetches until then.
void LMCorvaneRC::Initialize() {
    if (isInit) return;
    LMRemoteConfig::CreateValuesDictionary();
    remoteConfigApi_ = LMRemoteConfigSettings::ServiceBase() + "/v1/abtests/" + engine::Device::ApplicationIdentifier();
    RemoteConfigCache::Initialize();
    isInit = true;
}

// May arrive before the initialisation event, in which case it initialises first. A key already in
// the table keeps its value, so repeated defaults cannot overwrite a fetched one.
void LMCorvaneRC::SetDefaultValues(const RemoteDefaults& defaults) {
    if (!isInit) {
        Log("Initialization of the remote config via the set default value");
        Initialize();
    }
    RemoteValues& table = LMRemoteConfig::CreateValuesDictionary();
    for (const auto& [key, value] : defaults) {
        auto it = table.find(key);
        if (it != table.end()) {
            Log("Default variable already set : " + key + "=" + ToText(it->second));
        } else {
            table.emplace(key, value);
        }
    }
}

std::string LMCorvaneRC::RedactAddress(std::string text) const {
    return LMRemoteConfigSettings::RedactServiceBase(std::move(text), kRedactedBase);
}

// Both early exits go through OnFailure, so the cached values are still applied and the callback
// still runs when nothing is sent.
void LMCorvaneRC::FetchVariables(LMRemoteConfig::FetchCallback callback) {
    if (!isInit) Initialize();
    const std::string url = remoteConfigApi_;
    if (std::string problem = CheckSignedRequestAddress(url); !problem.empty()) {
        OnFailure("The A/B-test request was not sent: " + problem + " (LMRemoteConfigSettings.abTestBaseUrl)", callback);
        return;
    }
    if (!LMAPIHelpers::HasKeys()) {
        OnFailure("The A/B-test request was not sent: no signing keys.", callback);
        return;
    }

    const std::string& model = engine::Device::DeviceModel();
    const std::string& deviceId = engine::Device::UniqueIdentifier();
    const std::string version = engine::Device::Version();

    engine::HttpClient& http = client_.Get();
    // Limits are set before the request starts, so they cover this transfer.
    LMRemoteConfigSettings::PrepareClient(http, kMaxResponseBytes);
    http.SetDefaultHeader("User-Agent", model);
    // The token signs the complete address, so it has to be computed from the very `url` that is
    // requested below.
    http.SetDefaultHeader("Authorization", "HMAC " + LMAPIHelpers::GetBitString() + " " + LMAPIHelpers::CreateToken(url));

    // The description goes to the log and into analytics fields: the path only, no address.
    requestInfo_ = "_remoteConfigApi : " + PathOf(url) + " User-Agent : " + model + " x-device-id : " + deviceId +
                   " x-app-build : " + version;
    engine::Log::Info(requestInfo_);

    // A weak handle: if the module is destroyed before the answer comes, Get() gives null and
    // neither the handlers nor the callback run.
    engine::Ref<LMCorvaneRC> self(this);
    http.Get(url)
        .Then([self, callback](const engine::HttpResponse& response) {
            if (LMCorvaneRC* rc = self.Get()) rc->OnResponse(response, callback);
        })
        .Catch([self, callback](const engine::HttpError& error) {
            if (LMCorvaneRC* rc = self.Get()) rc->OnFailure(rc->RedactAddress(error.message), callback, NoteIfServicesAbsent(error));
        });
}

// Runs the whole merge inside one try block, so an exception from any step ends in OnFailure,
// which falls back to the cache and runs the callback itself.
void LMCorvaneRC::OnResponse(const engine::HttpResponse& response, const LMRemoteConfig::FetchCallback& callback) {
    try {
        LMAnalytics::NewDesignEvent("RemoteConfigResponseRecived");
        responseInfo_ = response.body;
        Log(ForLog(responseInfo_));
        // Must come before ReadResponse, which compares the received test with the cached one.
        ReadCache();
        ReadResponse(response.body);
        MergeConfigs();
        MergeAbTest();
        ApplyCache();
        // Saving comes last, so an answer that fails in an earlier step is not stored.
        RemoteConfigCache::SaveCache(cache_);
        Log("[Remote Config] Fetch OK");
    } catch (const std::exception& e) {
        OnFailure(e.what(), callback);
        return;
    }
    // Stands outside the try block; otherwise an exception thrown by the callback would count as a
    // failed fetch and run it a second time.
    if (callback) callback();
}

void LMCorvaneRC::OnFailure(const std::string& reason, const LMRemoteConfig::FetchCallback& callback, bool servicesAbsent) {
    Log("[Remote Config] Fetch KO");
    if (servicesAbsent) {
        Log(reason);  // the SDK said once that the services are not there
    } else {
        LogWarning(reason);
    }
    try {
        // Reading again discards whatever a broken merge left in cache_. The separate try block
        // makes sure that a damaged cache does not keep the callback from running.
        ReadCache();
        ApplyCache();
    } catch (const std::exception& e) {
        LogError(std::string("The cached configuration could not be applied: ") + e.what());
    }
    if (callback) callback();
}

// Sorts the cached entries by type and resets the results of the previous pass. If several tests
// are cached, the last one is remembered.
void LMCorvaneRC::ReadCache() {
    cache_ = RemoteConfigCache::GetRoot();
    cacheAbtest_.reset();
    cacheAbtestKey_.clear();
    cacheConfigs_.clear();
    std::vector<std::string> dropped;
    for (const auto& [name, entry] : cache_.items()) {
        const std::string type = TypeOf(entry);
        if (type == "ABTEST") {
            cacheAbtest_ = entry;
            cacheAbtestKey_ = name;
        } else if (type == "CONFIG") {
            cacheConfigs_.push_back(name);
        } else {
            // Names are collected and erased after the loop, because erasing during iteration
            // would invalidate the iterators.
            dropped.push_back(name);
        }
    }
    for (const auto& name : dropped) cache_.erase(name);
}

// Accepts a list or an object of entries; the keys of an object are ignored, as entries are later
// stored under their own "name". Entries of other types are skipped, and of several tests the last
// one counts.
void LMCorvaneRC::ReadResponse(const std::string& body) {
    std::string why;
    const std::optional<json> answer = engine::ParseJsonInput<json>(body, why);
    if (!answer) throw std::runtime_error("the A/B-test answer is " + why);  // the failure path
    const json& parsed = *answer;
    responseAbtest_.reset();
    responseConfigs_.clear();
    if (!parsed.is_array() && !parsed.is_object())
        throw std::runtime_error("the A/B-test answer is neither a list nor an object of entries");
    for (const json& entry : parsed) {
        const std::string type = TypeOf(entry);
        if (type == "CONFIG") {
            responseConfigs_.push_back(entry);
        } else if (type == "ABTEST") {
            responseAbtest_ = entry;
        }
    }
    // A test the player might join must say when it ends; checked now, so a bad one never
    // reaches the cache. The test the player is already in, sent again without its end, is
    // neither joined nor cached again, so it does not hold up the configurations.
    if (responseAbtest_ && !IsTheValidCachedTest(*responseAbtest_)) EndOf(*responseAbtest_);
}

// The names are compared first, so the end date is read only for the same test. A cached test with
// an unreadable end makes this throw.
bool LMCorvaneRC::IsTheValidCachedTest(const json& entry) const {
    return cacheAbtest_ && EntryName(*cacheAbtest_) == EntryName(entry) && !IsExpired(*cacheAbtest_);
}

// The answer replaces the full set of configurations: a cached one that is not sent again
// disappears. When two received entries share a name, the later one stays.
void LMCorvaneRC::MergeConfigs() {
    for (const auto& name : cacheConfigs_) cache_.erase(name);
    cacheConfigs_.clear();
    for (const json& entry : responseConfigs_) cache_[EntryName(entry)] = entry;
}

// A running cached test is kept when the answer holds any test, even a different one, and is
// dropped when the answer holds none. An expired one is removed first, after which a received test
// can take its place.
void LMCorvaneRC::MergeAbTest() {
    auto removeCached = [this] {
        auto it = cache_.find(cacheAbtestKey_);
        // MergeConfigs has already run and may have stored a configuration under the same name;
        // the type check keeps that one from being erased.
        if (it != cache_.end() && TypeOf(*it) == "ABTEST") cache_.erase(it);
        cacheAbtest_.reset();
    };
    if (cacheAbtest_) {
        const std::string cachedName = EntryName(*cacheAbtest_);
        if (!IsExpired(*cacheAbtest_)) {
            if (!responseAbtest_) {
                removeCached();
                return;
            }
            Log("User already affected to a valid A/B Test : " + cachedName);
            if (EntryName(*responseAbtest_) != cachedName) {
                LMAnalytics::NewDesignEvent("MultipleCohortWarning",
                                            CustomFields{{"RequestInfo", requestInfo_}, {"ResponseInfo", responseInfo_}});
            }
            // The received test is deliberately not stored, so the player stays in the group
            // assigned earlier.
            return;
        }
        Log("Last A/B Test is expired");
        removeCached();
    }
    if (!responseAbtest_) {
        Log("Response doesn't contain any A/B Test");
        return;
    }
    const std::string name = EntryName(*responseAbtest_);
    Log("Attribution changed with new A/B Test : " + name);
    cacheAbtest_ = *responseAbtest_;
    cacheAbtestKey_ = name;
    cache_[name] = *responseAbtest_;
    LMAnalytics::NewDesignEvent("RemoteConfigCohort:" + TextOf(*responseAbtest_, "id") + ":" + name);
}

// Cache order A, test T, B is applied as B, A, T, so A overrides B and the test overrides both.
void LMCorvaneRC::ApplyCache() {
    if (!LMRemoteConfig::GetValuesDictionary()) LMRemoteConfig::CreateValuesDictionary();
    // Configurations in reverse cache order, then the A/B test: later ones win.
    std::deque<std::string> order;
    for (const auto& [name, entry] : cache_.items()) {
        if (TypeOf(entry) == "ABTEST") {
            order.push_back(name);
        } else {
            order.push_front(name);
        }
    }
    for (const std::string& name : order) {
        json& entry = cache_[name];
        if (!entry.is_object()) continue;
        // Erased from cache_ itself, so these members are also missing from what is saved
        // afterwards. "type", "name" and "endTs" stay, since later passes need them to sort
        // entries and check expiry.
        for (const char* member : {"id", "startTs", "cohort", "app_id", "updateTime"}) entry.erase(member);
        // "params" takes precedence: when it is present the single "param_name" form is not looked
        // at, even if "params" is no object.
        if (auto params = entry.find("params"); params != entry.end()) {
            if (params->is_object())
                for (const auto& [key, value] : params->items()) ApplyPair(key, value);
        } else if (entry.contains("param_name")) {
            ApplyPair(TextOf(entry, "param_name"), entry.value("param_value", json()));
        }
    }
}

// The received value also decides the stored type, whatever type the default had. Numbers become
// double, so 3 is stored as 3.0, and lists, objects and null are kept as their JSON text.
void LMCorvaneRC::ApplyPair(const std::string& key, const json& value) {
    RemoteValues* table = LMRemoteConfig::GetValuesDictionary();
    if (!table) return;
    auto it = table->find(key);
    if (it == table->end()) return;  // only keys the game registered
    if (value.is_number()) {
        it->second = value.get<double>();
    } else if (value.is_boolean()) {
        it->second = value.get<bool>();
    } else if (value.is_string()) {
        it->second = value.get<std::string>();
    } else {
        it->second = value.dump();
    }
}

}  // namespace sdk
