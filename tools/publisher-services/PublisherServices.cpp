/*
 * Runs a local HTTP server that plays the geolocation, A/B-test and tracking services for the game
 * and records the requests they receive. Settings come from JSON over defaults taken from the
 * game's assets, can be checked against the game, and go to the constructor; Start then serves on
 * a background thread until Stop. A service handler takes its endpoint's fault, checks the
 * signature where one is needed, answers and records the request. The public methods and the
 * /control routes change the same faults, answers and records, so mutex_ guards them, and stalled
 * requests sleep on stallWake_ until time, a new fault or Stop ends the wait.
 */
#include "tools/publisher-services/PublisherServices.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <tuple>

#include "engine/core/Assets.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/net/Signing.h"
#include "game/liveops/RemoteSwitchKeys.h"

namespace tools {
namespace {

using json = nlohmann::ordered_json;  // keeps member order, as the services send it
namespace Signing = engine::Signing;

// Sent with status 200 and a JSON content type when a garbage fault has no body of its own, so a
// client notices only when it parses the text.
constexpr const char* kDefaultGarbage = "<html><body>502 Bad Gateway</body></html>";

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Lengths are compared first, so std::equal cannot run past the end of b. The casts matter
    // because std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Subscript for the per-endpoint arrays of faults, stall generations and requests; a new endpoint
// needs a slot in each of them.
int Index(Endpoint e) { return static_cast<int>(e); }

// What a real IP-geolocation service answers, for an address in New York (no consent panel);
// the consent flow reads "countryCode" and "region".
json DefaultGeolocation() {
    // "query" is only a placeholder here: HandleGeolocation overwrites it with the caller's
    // address on each normal answer.
    return json{{"status", "success"},        {"country", "United States"}, {"countryCode", "US"},
                {"region", "NY"},             {"regionName", "New York"},   {"city", "New York"},
                {"zip", "10001"},             {"lat", 40.7128},             {"lon", -74.006},
                {"timezone", "America/New_York"}, {"isp", "Loopback"},      {"org", "Loopback"},
                {"as", "AS0 Loopback"},       {"query", ""}};
}

json ErrorBody(const std::string& message) { return json{{"error", message}}; }

void SetJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// The answer starts with its headers, then the connection closes long before the promised body.
void CutConnection(httplib::Response& res) {
    res.status = 200;
    // Returning false makes httplib give up the transfer, so none of the 1024 announced bytes
    // follow.
    res.set_content_provider(1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
}

SeenRequest Describe(const httplib::Request& req) {
    SeenRequest seen;
    seen.method = req.method;
    // The target as sent, query string included; the A/B-test signature covers the same text.
    seen.target = req.target;
    for (const auto& [name, value] : req.headers) {
        // httplib files the peer's addresses among the headers; they were never sent.
        bool pseudo = name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
        // The Authorization header is left out, so its token does not show up in what GET
        // /control/requests returns. CheckSignature keeps just the scheme and the key id.
        if (!pseudo && !EqualsIgnoreCase(name, "Authorization")) seen.headers.emplace_back(name, value);
    }
    seen.body = req.body;
    return seen;
}

// Checks "<scheme> <key id> <token>" over `signedText`. Returns 0 when valid, else the status to
// refuse with: 401 for a missing or malformed header, 403 for a wrong key or signature.
int CheckSignature(const httplib::Request& req, std::string_view expectedScheme, const std::string& keyMaterial,
                   const std::string& secret, std::string_view signedText, SeenRequest& seen) {
    if (!req.has_header("Authorization")) return 401;
    auto auth = Signing::ParseAuthorization(req.get_header_value("Authorization"));
    if (!auth) return 401;
    // Stored before the checks that can still refuse, so a refused request also shows which scheme
    // and key it claimed.
    seen.scheme = auth->scheme;
    seen.keyId = auth->keyId;
    // Authentication schemes are case-insensitive in HTTP; the clients send "HMAC" and "hmac".
    if (!EqualsIgnoreCase(auth->scheme, expectedScheme)) return 401;
    if (keyMaterial.empty() && secret.empty()) return 403;  // nothing configured: refuse everything
    // Both results are worked out before either one decides, and both failures give the same 403,
    // so the answer does not tell a wrong key from a wrong token.
    bool keyOk = Signing::EqualConstantTime(auth->keyId, Signing::KeyIdentifier(keyMaterial));
    bool tokenOk = Signing::VerifyToken(secret, signedText, auth->token);
    if (!keyOk || !tokenOk) return 403;
    seen.signatureValid = true;
    return 0;
}

// Answers the faults that replace the whole answer. False when the normal path should go on.
bool AnswerFault(const Fault& fault, httplib::Response& res) {
    switch (fault.mode) {
        case FaultMode::Fail: CutConnection(res); return true;
        case FaultMode::ErrorStatus:
            res.status = fault.status;
            // A body given with the fault goes out as it is, even if it is not JSON. Without one
            // the client gets {"error":"injected failure"}.
            res.set_content(fault.body.empty() ? ErrorBody("injected failure").dump() : fault.body, "application/json");
            return true;
        case FaultMode::Garbage:
            res.status = 200;
            res.set_content(fault.body.empty() ? kDefaultGarbage : fault.body, "application/json");
            return true;
        // These leave the normal answer in place: a stall has already done its waiting in
        // ApplyFault, and a missing field is removed by the handler from the body it builds.
        case FaultMode::None:
        case FaultMode::Stall:
        case FaultMode::MissingField: return false;
    }
    return false;
}

const char* RefusalText(int status) {
    // CheckSignature refuses with 401 or 403 only, so whatever is not 401 is worded as a 403.
    return status == 401 ? "missing or malformed Authorization" : "bad key identifier or signature";
}

// A tracking record: an object of texts with one metric, as the SDK's tracking client sends it.
std::optional<TrackingRecord> ParseTrackingRecord(const std::string& body, std::string& error) {
    // The last argument switches exceptions off, so bad JSON comes back as a discarded value and
    // is tested for on the next line.
    json doc = json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the body is not a JSON object";
        return std::nullopt;
    }
    // Writes an error only while there is none, so the first complaint survives later ones. The
    // caller has to pass in an empty error text.
    auto text = [&](const json& object, const char* name, std::string& out) {
        auto it = object.find(name);
        if (it == object.end() || !it->is_string()) {
            if (error.empty()) error = std::string("member \"") + name + "\" is missing or not a text";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    TrackingRecord record;
    record.body = body;
    // A single & runs all five checks, where && would stop at the first failure. The language does
    // not fix the order of its operands, so with several bad members the one named in the error
    // may vary.
    bool ok = text(doc, "idfa", record.idfa) & text(doc, "bundle_id", record.bundleId) &
              text(doc, "session_id", record.sessionId) & text(doc, "os", record.os) & text(doc, "build", record.build);
    auto metrics = doc.find("metrics");
    // The size is tested before element 0 is touched. Both [] and a list of two metrics are
    // refused.
    if (metrics == doc.end() || !metrics->is_array() || metrics->size() != 1 || !(*metrics)[0].is_object()) {
        if (error.empty()) error = "\"metrics\" must be an array of exactly one object";
        return std::nullopt;
    }
    const json& metric = (*metrics)[0];
    // The & terms bind tighter than &&, so the metric's members are all checked first and the
    // earlier result is joined last.
    ok = text(metric, "evt", record.evt) & text(metric, "value", record.value) & text(metric, "ts", record.ts) && ok;
    if (!ok) return std::nullopt;
    return record;
}

template <class T>
bool ReadOptional(const json& j, const char* name, T& out, std::string& error) {
    // An absent member is no error and leaves out untouched, so a default put there by the caller
    // survives. A null counts as present and fails for texts and numbers. A fraction read into an
    // integer loses its decimals: 80.9 gives 80.
    auto it = j.find(name);
    if (it == j.end()) return true;
    try {
        out = it->get<T>();
        return true;
    } catch (const json::exception&) {
        error = std::string("\"") + name + "\" has the wrong type";
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names and JSON forms

const char* ToString(Endpoint endpoint) {
    switch (endpoint) {
        case Endpoint::Geolocation: return "geolocation";
        case Endpoint::AbTests: return "abtests";
        case Endpoint::Tracking: return "tracking";
    }
    // Reached only by a value outside the enumerators.
    return "geolocation";
}

std::optional<Endpoint> ParseEndpoint(std::string_view name) {
    // Compares with ToString, so the two directions cannot drift apart, and the match is
    // case-sensitive. A new endpoint has to be added to this list and to the one in ClearFaults.
    for (Endpoint e : {Endpoint::Geolocation, Endpoint::AbTests, Endpoint::Tracking}) {
        if (name == ToString(e)) return e;
    }
    return std::nullopt;
}

const char* ToString(FaultMode mode) {
    switch (mode) {
        case FaultMode::None: return "none";
        case FaultMode::Fail: return "fail";
        case FaultMode::Stall: return "stall";
        case FaultMode::ErrorStatus: return "error";
        case FaultMode::Garbage: return "garbage";
        case FaultMode::MissingField: return "missing";
    }
    return "none";
}

json ToJson(const Fault& fault) {
    // Writes the same members FaultFromJson reads, so a fault survives the round trip.
    return json{{"mode", ToString(fault.mode)}, {"seconds", fault.seconds}, {"status", fault.status},
                {"body", fault.body},           {"field", fault.field},     {"count", fault.count}};
}

std::optional<Fault> FaultFromJson(const json& j, std::string& error) {
    if (!j.is_object()) {
        error = "a fault must be a JSON object";
        return std::nullopt;
    }
    Fault fault;
    // A missing "mode" reads as "none", so {} is accepted and stands for no fault.
    std::string mode = "none";
    if (!ReadOptional(j, "mode", mode, error) || !ReadOptional(j, "seconds", fault.seconds, error) ||
        !ReadOptional(j, "status", fault.status, error) || !ReadOptional(j, "body", fault.body, error) ||
        !ReadOptional(j, "field", fault.field, error) || !ReadOptional(j, "count", fault.count, error)) {
        return std::nullopt;
    }
    bool known = false;
    for (FaultMode m : {FaultMode::None, FaultMode::Fail, FaultMode::Stall, FaultMode::ErrorStatus, FaultMode::Garbage,
                        FaultMode::MissingField}) {
        if (mode == ToString(m)) {
            fault.mode = m;
            known = true;
        }
    }
    if (!known) {
        error = "unknown fault mode \"" + mode + "\" (none, fail, stall, error, garbage, missing)";
        return std::nullopt;
    }
    // Checked only for the mode that sends it: a stall with status 9 passes, because the number is
    // not used there.
    if (fault.mode == FaultMode::ErrorStatus && (fault.status < 100 || fault.status > 599)) {
        error = "an error status must lie in 100..599";
        return std::nullopt;
    }
    // With no name there would be nothing to erase, and the fault would quietly give a normal
    // answer.
    if (fault.mode == FaultMode::MissingField && fault.field.empty()) {
        error = "fault \"missing\" needs a \"field\"";
        return std::nullopt;
    }
    // Zero is allowed and has its own meaning: StallFor then waits until it is released.
    if (fault.seconds < 0) {
        error = "\"seconds\" must not be negative";
        return std::nullopt;
    }
    return fault;
}

std::string SeenRequest::Header(std::string_view name) const {
    // The first match wins when a header was sent twice. An absent header and an empty one both
    // give an empty text.
    for (const auto& [n, v] : headers) {
        if (EqualsIgnoreCase(n, name)) return v;
    }
    return {};
}

json ToJson(const SeenRequest& request) {
    json headers = json::object();
    // A JSON object holds one value per name, so a header repeated under the same spelling keeps
    // its last value here, while Header() returns the first.
    for (const auto& [name, value] : request.headers) headers[name] = value;
    return json{{"method", request.method}, {"target", request.target},   {"headers", headers},
                {"body", request.body},     {"scheme", request.scheme},   {"keyId", request.keyId},
                {"signatureValid", request.signatureValid}, {"status", request.status}};
}

namespace {

// "http://<host>:<port>" with an optional path: the host and port; nullopt for anything else.
std::optional<std::pair<std::string, int>> LoopbackHostPort(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme)) return std::nullopt;
    url.remove_prefix(scheme.size());
    url = url.substr(0, url.find('/'));
    const std::size_t colon = url.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    int port = 0;
    const std::string_view digits = url.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The test on end refuses trailing text such as "80a", which from_chars alone would read as
    // 80. Empty digits fail through ec.
    if (ec != std::errc() || end != digits.data() + digits.size() || port <= 0 || port > 65535) return std::nullopt;
    return std::pair{std::string(url.substr(0, colon)), port};
}

std::string TrimSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string AssetText(const char* asset, const char* member) {
    auto j = engine::Assets::LoadJson(asset);
    // A missing asset, a missing member and one that is not a text all end as an empty string;
    // callers cannot tell them apart.
    if (!j || !j->is_object()) return {};
    auto it = j->find(member);
    return it != j->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

GameIdentity LoadGameIdentity() {
    GameIdentity game;
    game.keyMaterial = AssetText("LMApiSettings", "keyMaterial");
    game.secret = AssetText("LMApiSettings", "signingSecret");
    game.appId = engine::Device::ApplicationIdentifier();
    game.abTestBaseUrl = TrimSlash(AssetText("LMRemoteConfigSettings", "abTestBaseUrl"));
    game.geolocationBaseUrl = TrimSlash(AssetText("LMConsentSettings", "geolocationBaseUrl"));
    // This host stands when the A/B-test address cannot be split; otherwise host and port are
    // replaced together. The geolocation address has no say in where the server listens and is
    // only compared in CheckConfig.
    game.host = "127.0.0.1";
    if (auto hostPort = LoopbackHostPort(game.abTestBaseUrl)) std::tie(game.host, game.port) = *hostPort;
    return game;
}

std::vector<std::string> CheckAbTestEntries(const json& entries) {
    std::vector<std::string> problems;
    std::string registered;
    for (std::string_view key : game::kRemoteSwitchKeys) registered += (registered.empty() ? "" : ", ") + std::string(key);
    auto isRegistered = [](const std::string& name) {
        return std::find(game::kRemoteSwitchKeys.begin(), game::kRemoteSwitchKeys.end(), name) != game::kRemoteSwitchKeys.end();
    };
    if (!entries.is_array()) return {"the served entries are not a list"};
    for (const json& entry : entries) {
        if (!entry.is_object()) {
            problems.push_back("a served entry is not an object; the game ignores it");
            continue;
        }
        const std::string name = entry.value("name", std::string());
        const std::string type = entry.value("type", std::string());
        // Matched in exact upper case. The continue skips the remaining checks, since the game
        // does not read such an entry whatever it holds.
        if (type != "CONFIG" && type != "ABTEST") {
            problems.push_back("entry '" + name + "' has the type '" + type + "'; the game only reads CONFIG and ABTEST entries");
            continue;
        }
        // Does not end the entry's checks: its parameters are still looked at, so one entry can
        // give several messages.
        if (type == "ABTEST" && !(entry.contains("endTs") && entry["endTs"].is_string()))
            problems.push_back("A/B test '" + name + "' has no \"endTs\"; the game refuses to join it");
        std::vector<std::string> params;
        // An object under "params" wins, and "param_name" is looked at only without one:
        // {"params":{"a":1},"param_name":"b"} checks just a.
        if (auto it = entry.find("params"); it != entry.end() && it->is_object()) {
            for (const auto& [param, value] : it->items()) params.push_back(param);
        } else if (auto single = entry.find("param_name"); single != entry.end() && single->is_string()) {
            params.push_back(single->get<std::string>());
        }
        for (const std::string& param : params)
            if (!isRegistered(param))
                problems.push_back("entry '" + name + "' sets '" + param + "', which the game does not register, so it is ignored (the game registers " + registered + ")");
    }
    return problems;
}

std::vector<std::string> CheckConfig(const PublisherServicesConfig& config, const GameIdentity& game) {
    std::vector<std::string> problems;
    // The results are texts for a person to read; nothing in the configuration is changed or
    // refused here.
    if (config.keyMaterial != game.keyMaterial || config.secret != game.secret)
        problems.push_back("the signing keys are not the game's (assets/LMApiSettings.json): its signed requests will be refused");
    // An empty appId is skipped because HandleAbTests then answers for whatever application id is
    // asked for.
    if (!config.appId.empty() && config.appId != game.appId)
        problems.push_back("\"appId\" is '" + config.appId + "' but the game asks for '" + game.appId + "': its A/B-test requests get 404");
    // Reached through another name (publicBaseUrl), or on a port picked at start: the game's
    // addresses cannot be compared with this server's own.
    if (config.port != 0 && config.publicBaseUrl.empty()) {
        const std::string here = "http://" + config.host + ":" + std::to_string(config.port);
        if (game.abTestBaseUrl != here)
            problems.push_back("the game calls the A/B-test and tracking services at '" + game.abTestBaseUrl +
                               "', this server listens at '" + here + "'");
        if (game.geolocationBaseUrl != here)
            problems.push_back("the game calls the geolocation service at '" + game.geolocationBaseUrl +
                               "', this server listens at '" + here + "'");
    }
    for (std::string& p : CheckAbTestEntries(config.abtestEntries)) problems.push_back(std::move(p));
    return problems;
}

std::optional<PublisherServicesConfig> ParseConfig(const json& j, std::string& error, const GameIdentity& game) {
    if (!j.is_object()) {
        error = "the configuration must be a JSON object";
        return std::nullopt;
    }
    PublisherServicesConfig config;
    // The game's own values go in first and the JSON is read over them, so {} gives a server that
    // matches the game.
    config.keyMaterial = game.keyMaterial;
    config.secret = game.secret;
    config.appId = game.appId;
    config.host = game.host;
    config.port = game.port;
    if (!ReadOptional(j, "host", config.host, error) || !ReadOptional(j, "port", config.port, error) ||
        !ReadOptional(j, "keyMaterial", config.keyMaterial, error) || !ReadOptional(j, "secret", config.secret, error) ||
        !ReadOptional(j, "publicBaseUrl", config.publicBaseUrl, error) || !ReadOptional(j, "appId", config.appId, error)) {
        return std::nullopt;
    }
    // Port 0 is accepted: Start then lets the system pick a free one.
    if (config.port < 0 || config.port > 65535) {
        error = "\"port\" must lie in 0..65535";
        return std::nullopt;
    }
    if (auto it = j.find("geolocation"); it != j.end()) {
        if (!it->is_object()) {
            error = "\"geolocation\" must be an object";
            return std::nullopt;
        }
        // Kept as given; the constructor lays it over the built-in answer, so it may name just a
        // few members.
        config.geolocation = *it;
    }
    if (auto it = j.find("abtests"); it != j.end()) {
        if (!it->is_array()) {
            error = "\"abtests\" must be an array of entries";
            return std::nullopt;
        }
        // Only the outer shape is checked here. CheckConfig looks into the entries and reports
        // what the game would ignore.
        config.abtestEntries = *it;
    }
    if (auto it = j.find("faults"); it != j.end()) {
        if (!it->is_object()) {
            error = "\"faults\" must be an object keyed by endpoint";
            return std::nullopt;
        }
        for (const auto& [name, value] : it->items()) {
            auto endpoint = ParseEndpoint(name);
            if (!endpoint) {
                error = "unknown endpoint \"" + name + "\" in \"faults\" (geolocation, abtests, tracking)";
                return std::nullopt;
            }
            auto fault = FaultFromJson(value, error);
            if (!fault) {
                // Puts the endpoint in front of the reason, as in: faults.tracking: "seconds" must
                // not be negative.
                error = "faults." + name + ": " + error;
                return std::nullopt;
            }
            config.faults.emplace_back(*endpoint, *fault);
        }
    }
    return config;
}

std::optional<PublisherServicesConfig> LoadConfig(const std::string& path, std::string& error, const GameIdentity& game) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        error = path + " is not valid JSON";
        return std::nullopt;
    }
    auto config = ParseConfig(j, error, game);
    // The file name is added only on failure; on success the error text is left as it was.
    if (!config) error = path + ": " + error;
    return config;
}

// ---------------------------------------------------------------------------------------------
// Server lifetime

PublisherServices::PublisherServices(PublisherServicesConfig config) : config_(std::move(config)) {
    // Configured members are laid over the default answer, so {"region":"CA"} changes the region
    // and keeps country code US. No lock is taken, because no server thread exists before Start.
    geolocation_ = DefaultGeolocation();
    if (config_.geolocation.is_object()) geolocation_.update(config_.geolocation);
    // If an endpoint is listed twice, the later fault replaces the earlier one.
    for (const auto& [endpoint, fault] : config_.faults) faults_[Index(endpoint)] = fault;
}

// The routes and the logger capture this, so the server thread has to end before the members are
// destroyed.
PublisherServices::~PublisherServices() { Stop(); }

bool PublisherServices::Start() {
    // One server at a time. After Stop the object can be started again, and its faults, answers
    // and records are still there.
    if (server_) {
        engine::Log::Error("publisher-services: already running");
        return false;
    }
    // Held locally until the port is bound, so a failed start leaves server_ null and Start can be
    // tried again.
    auto server = std::make_unique<httplib::Server>();
    // Enough threads that stalled requests never starve the others, whatever the core count.
    server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    // One request per connection: an idle kept-alive connection would hold Stop up.
    server->set_keep_alive_max_count(1);
    server->set_keep_alive_timeout(1);
    // 1 << 20 is 1048576 bytes; httplib turns larger bodies away.
    server->set_payload_max_length(1u << 20);
    InstallRoutes(*server);

    // Both branches end in the bound port or -1, so one check covers them. With port 0 the number
    // picked by the system is kept in port_.
    int port = config_.port == 0 ? server->bind_to_any_port(config_.host)
                                 : (server->bind_to_port(config_.host, config_.port) ? config_.port : -1);
    if (port <= 0) {
        engine::Log::Errorf("publisher-services: cannot listen on {}:{}", config_.host, config_.port);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        // Without this, after an earlier Stop each stall would end at once and have its connection
        // cut.
        stopping_ = false;
    }
    server_ = std::move(server);
    port_ = port;
    // The thread holds a bare pointer to the server that server_ owns. This works because Stop
    // joins the thread before it resets server_.
    thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
    // Stop() only works once the accept loop runs.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Only a warning: geolocation is not signed and answers as usual.
    if (config_.keyMaterial.empty() && config_.secret.empty()) {
        engine::Log::Warning("publisher-services: no signing key configured; signed requests will be refused");
    }
    return true;
}

void PublisherServices::Stop() {
    // Makes a second Stop do nothing, so the destructor may follow an explicit call.
    if (!server_) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a request that has just tested the flag and is about to sleep
        // cannot miss the wake-up that follows.
        stopping_ = true;
    }
    // Stalled requests are released before the join. httplib waits for its worker threads on the
    // way out, so one endless stall would otherwise keep join from returning.
    stallWake_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

bool PublisherServices::IsRunning() const { return server_ && server_->is_running(); }
int PublisherServices::Port() const { return port_; }
// Built from the port really bound, not from the configured one, which may be 0. Ask for it after
// Start.
std::string PublisherServices::BaseUrl() const { return "http://" + config_.host + ":" + std::to_string(port_); }

// ---------------------------------------------------------------------------------------------
// Controls

void PublisherServices::SetFault(Endpoint endpoint, Fault fault) {
    {
        std::lock_guard lock(mutex_);
        faults_[Index(endpoint)] = std::move(fault);
        // The new number tells requests already stalled on this endpoint to stop waiting. They go
        // on with the copy of the fault they took earlier, so the new fault applies to later
        // requests.
        ++stallGeneration_[Index(endpoint)];
    }
    stallWake_.notify_all();
}

// Goes through SetFault, so clearing also releases whatever is stalled on the endpoint.
void PublisherServices::ClearFault(Endpoint endpoint) { SetFault(endpoint, Fault{}); }

void PublisherServices::ClearFaults() {
    for (Endpoint e : {Endpoint::Geolocation, Endpoint::AbTests, Endpoint::Tracking}) ClearFault(e);
}

void PublisherServices::SetGeolocation(const std::string& countryCode, const std::string& region) {
    // Touches just these two members: after SetGeolocation("DE", "BE") the answer still has the
    // "country" it had before.
    SetGeolocationAnswer(json{{"countryCode", countryCode}, {"region", region}});
}

void PublisherServices::SetGeolocationAnswer(const json& members) {
    std::lock_guard lock(mutex_);
    // Members are added or replaced and none are removed; a value that is not an object is ignored
    // without a message.
    if (members.is_object()) geolocation_.update(members);
}

void PublisherServices::SetAbTestEntries(json entries) {
    std::lock_guard lock(mutex_);
    // Replaces the whole list without checking it. An answer being built works on its own copy and
    // is not affected.
    config_.abtestEntries = std::move(entries);
}

std::vector<SeenRequest> PublisherServices::Requests(Endpoint endpoint) const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can go through it while handlers add more.
    return requests_[Index(endpoint)];
}

int PublisherServices::StalledCount() const {
    std::lock_guard lock(mutex_);
    // Counts the requests waiting right now, not all that ever stalled, so a test can wait until
    // its request has reached the stall.
    return stalled_;
}

std::vector<TrackingRecord> PublisherServices::TrackingRecords() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void PublisherServices::Reset() {
    // Runs before the lock is taken because SetFault locks the same mutex. The geolocation answer
    // and the A/B-test entries are not reset.
    ClearFaults();
    std::lock_guard lock(mutex_);
    for (auto& r : requests_) r.clear();
    records_.clear();
}

// ---------------------------------------------------------------------------------------------
// Request handling

Fault PublisherServices::TakeFault(Endpoint endpoint) {
    std::lock_guard lock(mutex_);
    Fault& fault = faults_[Index(endpoint)];
    // Copied before the count drops, so the request that uses the fault up still gets it. With
    // count 2 the first request leaves 1, the second clears the fault and the third is answered
    // normally; count 0 lasts until cleared. Clearing here leaves the stall generation alone, so
    // it does not release the stall just handed out.
    Fault taken = fault;
    if (fault.count > 0 && --fault.count == 0) fault = Fault{};
    return taken;
}

bool PublisherServices::StallFor(Endpoint endpoint, double seconds) {
    std::unique_lock lock(mutex_);
    // Remembers the generation at the start of the wait; when SetFault raises it, the comparison
    // below fails and the wait ends.
    unsigned generation = stallGeneration_[Index(endpoint)];
    auto released = [&] { return stopping_ || stallGeneration_[Index(endpoint)] != generation; };
    ++stalled_;
    if (seconds > 0) {
        // The condition is tested again on each wake-up, so a notification meant for another
        // endpoint does not end this stall.
        stallWake_.wait_for(lock, std::chrono::duration<double>(seconds), released);
    } else {
        stallWake_.wait(lock, released);
    }
    --stalled_;
    // True both when the time ran out and when the stall was released, and the request then goes
    // on normally. False means the server is closing.
    return !stopping_;
}

bool PublisherServices::ApplyFault(Endpoint endpoint, const Fault& fault, httplib::Response& res, SeenRequest& seen) {
    // A stall that ends in the usual way falls through to AnswerFault, which returns false for it,
    // so the handler sends its normal answer late.
    if (fault.mode == FaultMode::Stall && !StallFor(endpoint, fault.seconds)) {
        CutConnection(res);
        seen.status = 0;
        return true;
    }
    if (!AnswerFault(fault, res)) return false;
    // Status 0 marks an answer that was cut off, although the response object itself says 200.
    seen.status = fault.mode == FaultMode::Fail ? 0 : res.status;
    return true;
}

void PublisherServices::Record(Endpoint endpoint, SeenRequest request) {
    std::lock_guard lock(mutex_);
    // Handlers call this last, with the final status filled in, so a stalled request is not listed
    // until its stall is over.
    requests_[Index(endpoint)].push_back(std::move(request));
}

void PublisherServices::HandleGeolocation(const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen = Describe(req);
    Fault fault = TakeFault(Endpoint::Geolocation);
    if (!ApplyFault(Endpoint::Geolocation, fault, res, seen)) {
        json answer;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock and changed outside it, so the per-request edits below stay
            // out of the stored answer.
            answer = geolocation_;
        }
        // Written last over the stored members, so a configured "query" has no effect on what is
        // sent. The erase comes after it, so a missing-field fault can remove "query" too.
        answer["query"] = req.remote_addr;
        if (fault.mode == FaultMode::MissingField) answer.erase(fault.field);
        SetJson(res, 200, answer);
        seen.status = 200;
    }
    Record(Endpoint::Geolocation, std::move(seen));
}

void PublisherServices::HandleAbTests(const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen = Describe(req);
    // Taken before the signature is looked at, so a request that is refused afterwards still uses
    // up one count of the fault.
    Fault fault = TakeFault(Endpoint::AbTests);
    std::string base, appId, keyMaterial, secret;
    {
        std::lock_guard lock(mutex_);
        base = config_.publicBaseUrl;
        appId = config_.appId;
        keyMaterial = config_.keyMaterial;
        secret = config_.secret;
    }
    // The client signs the very address it requests.
    if (base.empty()) base = "http://" + req.get_header_value("Host");
    while (!base.empty() && base.back() == '/') base.pop_back();
    int refusal = CheckSignature(req, "HMAC", keyMaterial, secret, base + req.target, seen);

    const std::string id = req.matches.size() > 1 ? req.matches[1].str() : std::string();
    // The order sets the priority: a fault beats a refusal, and a refusal beats the 404. A badly
    // signed request under an error fault gets the fault's status.
    if (ApplyFault(Endpoint::AbTests, fault, res, seen)) {
        // answered (or cut) as the fault says
    } else if (refusal != 0) {
        SetJson(res, refusal, ErrorBody(RefusalText(refusal)));
        seen.status = refusal;
    } else if (id.empty() || (!appId.empty() && id != appId)) {
        // An empty configured appId accepts any id in the path, but an empty id in the path is not
        // found either way.
        SetJson(res, 404, ErrorBody("no A/B tests for this application"));
        seen.status = 404;
    } else {
        json entries;
        {
            std::lock_guard lock(mutex_);
            entries = config_.abtestEntries;
        }
        if (fault.mode == FaultMode::MissingField) {
            // The field is taken out of each entry, while the list and its length stay as they
            // are.
            for (auto& entry : entries) {
                if (entry.is_object()) entry.erase(fault.field);
            }
        }
        SetJson(res, 200, entries);
        seen.status = 200;
    }
    Record(Endpoint::AbTests, std::move(seen));
}

void PublisherServices::HandleTracking(const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen = Describe(req);
    Fault fault = TakeFault(Endpoint::Tracking);
    std::string keyMaterial, secret;
    {
        std::lock_guard lock(mutex_);
        keyMaterial = config_.keyMaterial;
        secret = config_.secret;
    }
    // The tracking client signs the exact body bytes it posts.
    int refusal = CheckSignature(req, "hmac", keyMaterial, secret, req.body, seen);

    // With a fault that replaces the answer, the body is not parsed: the request appears in
    // Requests but adds nothing to TrackingRecords.
    if (ApplyFault(Endpoint::Tracking, fault, res, seen)) {
        // answered (or cut) as the fault says
    } else if (refusal != 0) {
        SetJson(res, refusal, ErrorBody(RefusalText(refusal)));
        seen.status = refusal;
    } else {
        std::string error;
        auto record = ParseTrackingRecord(req.body, error);
        if (!record) {
            SetJson(res, 400, ErrorBody(error));
            seen.status = 400;
        } else {
            {
                std::lock_guard lock(mutex_);
                // Stored before the answer is built, so a record counts even when a missing-field
                // fault then strips "status" and the client receives {}.
                records_.push_back(std::move(*record));
            }
            json answer{{"status", "ok"}};
            if (fault.mode == FaultMode::MissingField) answer.erase(fault.field);
            SetJson(res, 200, answer);
            seen.status = 200;
        }
    }
    Record(Endpoint::Tracking, std::move(seen));
}

void PublisherServices::InstallRoutes(httplib::Server& server) {
    server.Get("/json", [this](const httplib::Request& req, httplib::Response& res) { HandleGeolocation(req, res); });
    server.Get("/v1/abtests/(.*)", [this](const httplib::Request& req, httplib::Response& res) { HandleAbTests(req, res); });
    server.Post("/v1/tracking", [this](const httplib::Request& req, httplib::Response& res) { HandleTracking(req, res); });
    // Control requests take no fault and are not recorded, so a test can always clear a fault that
    // is cutting off the services.
    auto control = [this](const httplib::Request& req, httplib::Response& res) { HandleControl(req, res); };
    server.Get("/control/(.*)", control);
    server.Put("/control/(.*)", control);
    server.Post("/control/(.*)", control);
    server.Delete("/control/(.*)", control);
    server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        bool log;
        {
            std::lock_guard lock(mutex_);
            log = config_.logRequests;
        }
        // req.path carries no query string; headers and bodies may hold signatures: never logged.
        if (log) engine::Log::Infof("publisher-services: {} {} -> {}", req.method, req.path, res.status);
    });
}

// /control/...: GET requests/<endpoint>, GET tracking, PUT faults/<endpoint>, DELETE faults[/<endpoint>],
// PUT geolocation, PUT abtests, POST reset.
void PublisherServices::HandleControl(const httplib::Request& req, httplib::Response& res) {
    const std::string what = req.matches.size() > 1 ? req.matches[1].str() : std::string();
    const std::string& method = req.method;
    // On failure the 400 is already written, so callers simply return.
    auto bodyJson = [&](json& out) {
        out = json::parse(req.body, nullptr, false);
        if (out.is_discarded()) {
            SetJson(res, 400, ErrorBody("the body is not JSON"));
            return false;
        }
        return true;
    };
    // The caller has to test the prefix first: substr throws when the text is shorter than the
    // prefix.
    auto endpointAfter = [&](std::string_view prefix) { return ParseEndpoint(std::string_view(what).substr(prefix.size())); };

    if (method == "GET" && what.starts_with("requests/")) {
        auto endpoint = endpointAfter("requests/");
        if (!endpoint) return SetJson(res, 404, ErrorBody("unknown endpoint"));
        json out = json::array();
        for (const auto& r : Requests(*endpoint)) out.push_back(ToJson(r));
        return SetJson(res, 200, out);
    }
    if (method == "GET" && what == "tracking") {
        json out = json::array();
        for (const auto& r : TrackingRecords()) {
            // The posted body is parsed again instead of being rebuilt from the record, so members
            // that ParseTrackingRecord does not pick out are shown as well.
            json record = json::parse(r.body, nullptr, false);
            out.push_back(record.is_discarded() ? json(r.body) : record);
        }
        return SetJson(res, 200, out);
    }
    if (method == "PUT" && what.starts_with("faults/")) {
        auto endpoint = endpointAfter("faults/");
        if (!endpoint) return SetJson(res, 404, ErrorBody("unknown endpoint"));
        json j;
        if (!bodyJson(j)) return;
        std::string error;
        auto fault = FaultFromJson(j, error);
        if (!fault) return SetJson(res, 400, ErrorBody(error));
        SetFault(*endpoint, *fault);
        // Sends back the fault as understood, with defaults filled in for the members the caller
        // left out.
        return SetJson(res, 200, ToJson(*fault));
    }
    if (method == "DELETE" && (what == "faults" || what.starts_with("faults/"))) {
        // Plain "faults" clears all three endpoints; with a name after the slash just that one is
        // cleared, and an unknown name gives 404.
        if (what == "faults") {
            ClearFaults();
        } else if (auto endpoint = endpointAfter("faults/")) {
            ClearFault(*endpoint);
        } else {
            return SetJson(res, 404, ErrorBody("unknown endpoint"));
        }
        return SetJson(res, 200, json{{"ok", true}});
    }
    if (method == "PUT" && what == "geolocation") {
        json j;
        if (!bodyJson(j)) return;
        if (!j.is_object()) return SetJson(res, 400, ErrorBody("an object of answer members is expected"));
        SetGeolocationAnswer(j);
        return SetJson(res, 200, json{{"ok", true}});
    }
    if (method == "PUT" && what == "abtests") {
        json j;
        if (!bodyJson(j)) return;
        if (!j.is_array()) return SetJson(res, 400, ErrorBody("an array of entries is expected"));
        json warnings = json::array();
        // Problems are logged and returned as warnings but do not stop the list from being served,
        // so a test can serve entries the game is meant to ignore.
        for (const std::string& problem : CheckAbTestEntries(j)) {
            engine::Log::Warningf("publisher-services: {}", problem);
            warnings.push_back(problem);
        }
        // Comes after the check because the move empties j.
        SetAbTestEntries(std::move(j));
        return SetJson(res, 200, json{{"ok", true}, {"warnings", warnings}});
    }
    if (method == "POST" && what == "reset") {
        Reset();
        return SetJson(res, 200, json{{"ok", true}});
    }
    // Method and name are tested together above, so a known control with the wrong method, such as
    // POST /control/geolocation, also ends here with 404.
    SetJson(res, 404, ErrorBody("unknown control " + method + " /control/" + what));
}

}  // namespace tools
