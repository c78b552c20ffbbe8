// tools/publisher-services/PublisherServices.h — a loopback stand-in for the publisher's web
// services, for tests and local end-to-end runs:
//
//   GET  /json            the IP-geolocation answer (country code and region are configurable)
//   GET  /v1/abtests/<id> signed: the configured CONFIG and ABTEST entries as a JSON array
//   POST /v1/tracking     signed: stores each tracking record it receives
//   /control/...          runtime controls for scripts (see README.md); no authentication, so
//                         keep the server on a loopback address
//
// Signatures are checked with engine/net/Signing, the code the game's clients sign with. Every
// request is recorded (signature verdict included, the Authorization value never). Each endpoint
// can be told to fail, stall, answer an error status, garbage or an answer missing a member.
// All methods are thread-safe; handlers run on the server's own threads.
#pragma once

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tools {

enum class Endpoint { Geolocation, AbTests, Tracking };
const char* ToString(Endpoint endpoint);  // "geolocation", "abtests", "tracking"
std::optional<Endpoint> ParseEndpoint(std::string_view name);

enum class FaultMode {
    None,
    Fail,          // the connection closes in the middle of the answer
    Stall,         // hold the request `seconds` (0: until Stop or the fault is changed), then go on
    ErrorStatus,   // answer `status` with `body`
    Garbage,       // answer 200 with `body` (not JSON by default)
    MissingField,  // the normal answer without member `field` (removed from every A/B entry)
};
const char* ToString(FaultMode mode);  // "none", "fail", "stall", "error", "garbage", "missing"

struct Fault {
    FaultMode mode = FaultMode::None;
    double seconds = 0;  // Stall
    int status = 503;    // ErrorStatus
    std::string body;    // ErrorStatus and Garbage; a default text when empty
    std::string field;   // MissingField
    int count = -1;      // requests it applies to before it clears itself; -1: all
};
nlohmann::ordered_json ToJson(const Fault& fault);
std::optional<Fault> FaultFromJson(const nlohmann::ordered_json& json, std::string& error);

struct PublisherServicesConfig {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port, see Port()
    // The same two deployment values the game holds as settings. The key identifier the clients
    // send is KeyIdentifier(keyMaterial); tokens are keyed with `secret`.
    std::string keyMaterial;
    std::string secret;
    // The address the A/B-test clients sign, without the path (e.g. "https://abtest.example").
    // Empty: "http://" + the request's Host header, which is what a client of this server signs.
    std::string publicBaseUrl;
    std::string appId;  // when set, /v1/abtests/<other id> answers 404
    nlohmann::ordered_json geolocation = nlohmann::ordered_json::object();  // members laid over the default answer
    nlohmann::ordered_json abtestEntries = nlohmann::ordered_json::array();
    std::vector<std::pair<Endpoint, Fault>> faults;
    bool logRequests = false;  // one info line per request: method, path (no query), status
};

// What the game ships, read from its own assets and code so that nothing here can drift from
// it: the signing key material and secret (asset "LMApiSettings"), the application id
// (engine::Device), and the addresses where it looks for the services (assets
// "LMRemoteConfigSettings" and "LMConsentSettings"); `host` and `port` are those of the A/B-test
// address when it is "http://<host>:<port>".
struct GameIdentity {
    std::string keyMaterial, secret, appId;
    std::string abTestBaseUrl, geolocationBaseUrl;
    std::string host;
    int port = 0;
};
GameIdentity LoadGameIdentity();

// Reads the JSON layout documented in README.md; nullopt with `error` set when it is not valid.
// Members it leaves out take the game's values: "keyMaterial", "secret" and "appId" from
// `game`, "host" and "port" from the game's A/B-test address (127.0.0.1 and 0 if it has none).
std::optional<PublisherServicesConfig> ParseConfig(const nlohmann::ordered_json& json, std::string& error,
                                                   const GameIdentity& game = LoadGameIdentity());
std::optional<PublisherServicesConfig> LoadConfig(const std::string& path, std::string& error,
                                                  const GameIdentity& game = LoadGameIdentity());

// What in `config` will not work with the game as shipped, one sentence each: keys or an
// application id the game does not use, service addresses the game does not call, and served
// entries the game ignores (unknown types, parameters it does not register, tests without an
// end time). Empty when everything matches.
std::vector<std::string> CheckConfig(const PublisherServicesConfig& config, const GameIdentity& game);
// The served-entries part of CheckConfig alone.
std::vector<std::string> CheckAbTestEntries(const nlohmann::ordered_json& entries);

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;  // all but Authorization
    std::string body;
    // Signed endpoints: the Authorization header's scheme and key id as sent, and the verdict.
    std::string scheme;
    std::string keyId;
    bool signatureValid = false;
    int status = 0;  // what the server answered (0 when the connection was cut)

    std::string Header(std::string_view name) const;  // "" when absent; case-insensitive
};
nlohmann::ordered_json ToJson(const SeenRequest& request);

// A tracking record that was signed correctly and had the expected shape.
struct TrackingRecord {
    std::string idfa, bundleId, sessionId, os, build;
    std::string evt, value, ts;  // its single metric
    std::string body;            // exactly as received
};

class PublisherServices {
public:
    explicit PublisherServices(PublisherServicesConfig config = {});
    ~PublisherServices();
    PublisherServices(const PublisherServices&) = delete;
    PublisherServices& operator=(const PublisherServices&) = delete;

    // Binds and serves on a thread of its own. False (with an error in the log) when the address
    // cannot be bound or the server is already running.
    bool Start();
    // Releases stalled requests (their connections are cut) and waits for the server's threads.
    void Stop();
    bool IsRunning() const;
    int Port() const;             // the bound port once started
    std::string BaseUrl() const;  // "http://<host>:<port>"

    void SetFault(Endpoint endpoint, Fault fault);  // also releases requests stalled there
    void ClearFault(Endpoint endpoint);
    void ClearFaults();

    void SetGeolocation(const std::string& countryCode, const std::string& region);
    void SetGeolocationAnswer(const nlohmann::ordered_json& members);  // laid over the current answer
    void SetAbTestEntries(nlohmann::ordered_json entries);

    // Requests are recorded once answered (or cut); StalledCount tells what is being held now.
    std::vector<SeenRequest> Requests(Endpoint endpoint) const;
    int StalledCount() const;
    std::vector<TrackingRecord> TrackingRecords() const;
    // Forgets requests, records and faults; keeps the configured answers.
    void Reset();

private:
    void InstallRoutes(httplib::Server& server);
    void HandleGeolocation(const httplib::Request& req, httplib::Response& res);
    void HandleAbTests(const httplib::Request& req, httplib::Response& res);
    void HandleTracking(const httplib::Request& req, httplib::Response& res);
    void HandleControl(const httplib::Request& req, httplib::Response& res);
    // Takes one use of the endpoint's fault; stalls here when it says so.
    Fault TakeFault(Endpoint endpoint);
    bool StallFor(Endpoint endpoint, double seconds);  // false when stopping
    // Stalls, or answers in place of the endpoint, as the fault says. True when the answer is done.
    bool ApplyFault(Endpoint endpoint, const Fault& fault, httplib::Response& res, SeenRequest& seen);
    void Record(Endpoint endpoint, SeenRequest request);

    mutable std::mutex mutex_;
    std::condition_variable stallWake_;
    PublisherServicesConfig config_;
    nlohmann::ordered_json geolocation_;
    Fault faults_[3];
    unsigned stallGeneration_[3] = {0, 0, 0};
    bool stopping_ = false;
    int stalled_ = 0;
    std::vector<SeenRequest> requests_[3];
    std::vector<TrackingRecord> records_;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace tools
