// The loopback publisher server, driven through the engine's HTTP client the way the game's SDK
// talks to the real services: signed requests accepted or refused, records stored, faults seen by
// the client as failures.
#include "tools/publisher-services/PublisherServices.h"

#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"
#include "engine/net/NetTestSupport.h"
#include "engine/net/Signing.h"

namespace {

using engine::HttpClient;
using engine::HttpErrorKind;
using json = nlohmann::ordered_json;
using nettest::Await;
using nettest::Result;
using tools::Endpoint;
using tools::Fault;
using tools::FaultMode;
namespace Signing = engine::Signing;

// Runs a publisher server inside the test process, sends it requests through HttpClient, and
// checks both the reply and what the server recorded. The fixture owns one started server per
// test; its helpers build headers and signatures, and Await turns a pending request into a Result
// with a response or an error. A server has to be started before BaseUrl is used to address it.
// Tests that need another configuration or their own start and stop build a server themselves, and
// the configuration tests mostly call ParseConfig and CheckConfig with no server at all.
constexpr const char* kKeyMaterial = "test-key-material";
constexpr const char* kSecret = "test-secret";
// Used both as the last part of the A/B-test address and as the bundle_id of a tracking record, so
// the server's single appId setting has to match both.
constexpr const char* kAppId = "com.studio.gravelorn";

// Served by the server and compared whole with its answer. The order matters: the fault test reads
// endTs from the second entry, since the first one has none.
json Entries() {
    return json::parse(R"([
        {"type":"CONFIG","name":"base","params":{"IntDelay":45,"GemsEnabled":true}},
        {"type":"ABTEST","name":"shop_prices","id":12,"endTs":"2030-01-01T00:00:00Z","params":{"IntDelay":30}}
    ])");
}

// Leaves host, port and geolocation at their defaults, so tests take the address from BaseUrl and
// the first geolocation answer shows the default country and region.
tools::PublisherServicesConfig TestConfig() {
    tools::PublisherServicesConfig config;
    config.keyMaterial = kKeyMaterial;
    config.secret = kSecret;
    config.appId = kAppId;
    config.abtestEntries = Entries();
    return config;
}

// The tracking record as the SDK serialises it: members in this order, all texts.
std::string TrackingBody(const std::string& evt, const std::string& value) {
    // A list of pairs that start with a text becomes a JSON object; json::array marks metrics as a
    // list, here holding a single object. The session id and the timestamp are quoted because the
    // server refuses a number in place of a text.
    json record = {{"idfa", "idfa-1"},   {"bundle_id", kAppId}, {"session_id", "3"}, {"os", "Android OS 14"},
                   {"build", "1.2.0"},   {"metrics", json::array({{{"evt", evt}, {"value", value}, {"ts", "1700000000"}}})}};
    // The signature covers these exact bytes, so a test must sign and post the same string.
    // ordered_json writes the members in the order given above.
    return record.dump();
}

// GoogleTest builds a new fixture for each TEST_F, so recorded requests, faults and tracking
// records do not carry over from one test to the next.
class PublisherServicesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends requests to a
    // server that failed to start.
    void SetUp() override { ASSERT_TRUE(services_.Start()); }

    // Another app gives an address that differs in its last part only, which the tests use to sign
    // one address and request another.
    std::string AbTestsUrl(const std::string& app = kAppId) const { return services_.BaseUrl() + "/v1/abtests/" + app; }
    std::string Url(const std::string& path) const { return services_.BaseUrl() + path; }

    // The A/B-test request with the headers the SDK sets, signed over `signedUrl`.
    Result GetAbTests(const std::string& url, const std::string& authorization) {
        // A new client per request keeps the default headers, above all Authorization, from
        // reaching a later request.
        HttpClient client;
        client.SetDefaultHeader("Content-Type", "application/json");
        client.SetDefaultHeader("User-Agent", "Pixel 7");
        // An empty text leaves the header out altogether, which is what the "no header" case
        // needs.
        if (!authorization.empty()) client.SetDefaultHeader("Authorization", authorization);
        client.SetDefaultHeader("x-device-id", "device-42");
        client.SetDefaultHeader("x-app-build", "1.2.0");
        return Await(client.Get(url));
    }
    // The token signs the whole address, not just the path. Another secret gives a header of the
    // right shape with a token the server must refuse.
    static std::string AbTestsAuthorization(const std::string& signedUrl, const std::string& secret = kSecret,
                                            const std::string& material = kKeyMaterial) {
        return Signing::FormatAuthorization("HMAC", Signing::KeyIdentifier(material), Signing::CreateToken(secret, signedUrl));
    }

    // Sends the body untouched and sets Authorization even when it is empty; the "unsigned" case
    // expects 401 for that, the same status as a header left out.
    Result PostTracking(const std::string& body, const std::string& authorization) {
        HttpClient client;
        client.SetDefaultHeader("Content-Type", "application/json");
        client.SetDefaultHeader("Authorization", authorization);
        client.SetDefaultHeader("User-Agent", "Pixel 7");
        return Await(client.Post(Url("/v1/tracking"), body));
    }
    // Signs the body instead of the address, and writes the scheme in lower case where the
    // A/B-test request uses capitals. The server records the scheme as it was sent, so the two
    // tests expect different spellings.
    static std::string TrackingAuthorization(const std::string& body, const std::string& secret = kSecret) {
        return Signing::FormatAuthorization("hmac", Signing::KeyIdentifier(kKeyMaterial), Signing::CreateToken(secret, body));
    }

    // Built with the fixture but started in SetUp, because ASSERT_TRUE returns from its function
    // and cannot be used in a constructor.
    tools::PublisherServices services_{TestConfig()};
};

// TestConfig sets no geolocation, so US and NY in the first answer are the server's defaults.
TEST_F(PublisherServicesTest, GeolocationAnswersTheConfiguredCountryAndRegion) {
    HttpClient client;
    Result first = Await(client.Get(Url("/json")));
    ASSERT_TRUE(first.response);
    json answer = json::parse(first.response->body);
    EXPECT_EQ(answer["status"], "success");
    EXPECT_EQ(answer["countryCode"], "US");
    EXPECT_EQ(answer["region"], "NY");

    // Changed while the server runs: the next answer must carry the new values without a restart.
    services_.SetGeolocation("DE", "BE");
    Result second = Await(client.Get(Url("/json")));
    ASSERT_TRUE(second.response);
    answer = json::parse(second.response->body);
    EXPECT_EQ(answer["countryCode"], "DE");
    EXPECT_EQ(answer["region"], "BE");
    EXPECT_EQ(services_.Requests(Endpoint::Geolocation).size(), 2u);
}

TEST_F(PublisherServicesTest, AbTestsAnswerTheEntriesToAValidSignature) {
    Result r = GetAbTests(AbTestsUrl(), AbTestsAuthorization(AbTestsUrl()));
    // The text after << is evaluated only when the assertion fails, so r.error is read only when
    // there is no response.
    ASSERT_TRUE(r.response) << r.error->message;
    // Both sides are parsed values, so spacing in the reply does not matter. ordered_json objects
    // compare as sequences, so the member order does.
    EXPECT_EQ(json::parse(r.response->body), Entries());

    auto seen = services_.Requests(Endpoint::AbTests);
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].signatureValid);
    EXPECT_EQ(seen[0].scheme, "HMAC");
    EXPECT_EQ(seen[0].keyId, Signing::KeyIdentifier(kKeyMaterial));
    EXPECT_EQ(seen[0].Header("x-device-id"), "device-42");
    EXPECT_EQ(seen[0].Header("x-app-build"), "1.2.0");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Pixel 7");
    EXPECT_EQ(seen[0].Header("Authorization"), "") << "the signature itself is never kept";
    EXPECT_EQ(seen[0].status, 200);
}

// Separates the two refusals: 401 when the header cannot be read as scheme, key id and token, 403
// when it has that shape but the key id or the token does not match.
TEST_F(PublisherServicesTest, AbTestsRefuseMissingOrWrongSignatures) {
    const std::string url = AbTestsUrl();
    const std::string keyId = Signing::KeyIdentifier(kKeyMaterial);
    const std::string token = Signing::CreateToken(kSecret, url);
    struct Case {
        const char* what;
        std::string authorization;
        int status;
    };
    // The rows differ from a good header in one respect each. The last one adds a single "=" to
    // the right token, so a check that tolerated extra padding would let it through and fail the
    // row.
    const Case cases[] = {
        {"no header", "", 401},
        {"two fields", "HMAC " + keyId, 401},
        {"other scheme", "Bearer " + keyId + " " + token, 401},
        {"other key id", Signing::FormatAuthorization("HMAC", Signing::KeyIdentifier("other"), token), 403},
        {"other secret", AbTestsAuthorization(url, "other-secret"), 403},
        {"signed another address", AbTestsAuthorization(AbTestsUrl("com.other.app")), 403},
        {"padded token", "HMAC " + keyId + " " + token + "=", 403},
    };
    // The label in c.what names the failing row, since the assertions are shared by the whole
    // table.
    for (const auto& c : cases) {
        Result r = GetAbTests(url, c.authorization);
        ASSERT_TRUE(r.error) << c.what;
        EXPECT_EQ(r.error->kind, HttpErrorKind::Status) << c.what;
        EXPECT_EQ(r.error->response.status, c.status) << c.what;
    }
    // Checked before the next request goes out, because that one carries a correct signature and
    // the list must hold refused ones here.
    for (const auto& seen : services_.Requests(Endpoint::AbTests)) EXPECT_FALSE(seen.signatureValid);

    // A correctly signed request for an application the server does not serve.
    Result other = GetAbTests(AbTestsUrl("com.other.app"), AbTestsAuthorization(AbTestsUrl("com.other.app")));
    ASSERT_TRUE(other.error);
    // 404 and not 403, because signature and address agree and just the application is unknown. In
    // the "signed another address" row the two disagree, so that one ends at 403.
    EXPECT_EQ(other.error->response.status, 404);
}

TEST(PublisherServicesPublicAddress, ClientsSignThePublicAddressNotTheLoopbackOne) {
    auto config = TestConfig();
    // Ends in a slash while the signed address below has a single slash before "v1". A server that
    // joined the base and the path as they stand would check an address with "//" and refuse the
    // request.
    config.publicBaseUrl = "https://abtest.example/";
    tools::PublisherServices services(config);
    ASSERT_TRUE(services.Start());
    const std::string signedUrl = std::string("https://abtest.example/v1/abtests/") + kAppId;
    HttpClient client;
    client.SetDefaultHeader("Authorization", Signing::FormatAuthorization("HMAC", Signing::KeyIdentifier(kKeyMaterial),
                                                                          Signing::CreateToken(kSecret, signedUrl)));
    // The request travels to the loopback address although the signature covers the public one, as
    // it would behind a proxy that forwards to this server.
    Result r = Await(client.Get(services.BaseUrl() + "/v1/abtests/" + kAppId));
    EXPECT_TRUE(r.response) << r.error->message;
}

// One good record goes in first, then seven refused ones. The final count of one shows that none
// of the refusals stored anything.
TEST_F(PublisherServicesTest, TrackingStoresSignedWellFormedRecordsOnly) {
    const std::string body = TrackingBody("Show-RewardedVideo", "app_lovin-x");
    Result ok = PostTracking(body, TrackingAuthorization(body));
    ASSERT_TRUE(ok.response) << ok.error->message;

    // The broken variants start from the good body, change one thing and are signed again, so
    // their refusal comes from the content and not from the signature.
    json twoMetrics = json::parse(body);
    twoMetrics["metrics"].push_back(twoMetrics["metrics"][0]);
    json numericTs = json::parse(body);
    // Same digits as the good record, but as a JSON number; the server wants a text and must not
    // convert it.
    numericTs["metrics"][0]["ts"] = 1700000000;
    json noIdfa = json::parse(body);
    noIdfa.erase("idfa");
    struct Case {
        const char* what;
        std::string body;
        std::string authorization;
        int status;
    };
    // The first three rows fail on the signature, with 401 for an empty header and 403 for a token
    // that does not fit the body. The other four carry a correct signature over a bad body and
    // must get 400. Text that is not JSON can be signed too, because the token covers raw bytes.
    const Case refused[] = {
        {"unsigned", body, "", 401},
        {"signed with another secret", body, TrackingAuthorization(body, "other-secret"), 403},
        {"signature of another body", body, TrackingAuthorization(TrackingBody("x", "y")), 403},
        {"two metrics", twoMetrics.dump(), TrackingAuthorization(twoMetrics.dump()), 400},
        {"number instead of text", numericTs.dump(), TrackingAuthorization(numericTs.dump()), 400},
        {"member missing", noIdfa.dump(), TrackingAuthorization(noIdfa.dump()), 400},
        {"not JSON", "{oops", TrackingAuthorization("{oops"), 400},
    };
    for (const auto& c : refused) {
        Result r = PostTracking(c.body, c.authorization);
        ASSERT_TRUE(r.error) << c.what;
        EXPECT_EQ(r.error->response.status, c.status) << c.what;
    }

    auto records = services_.TrackingRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].evt, "Show-RewardedVideo");
    EXPECT_EQ(records[0].value, "app_lovin-x");
    EXPECT_EQ(records[0].bundleId, kAppId);
    EXPECT_EQ(records[0].sessionId, "3");
    // The record keeps the body exactly as posted, not a version parsed and written out again.
    EXPECT_EQ(records[0].body, body);
    auto seen = services_.Requests(Endpoint::Tracking);
    ASSERT_FALSE(seen.empty());
    // Index 0 is the accepted request because it was sent before the refused ones.
    EXPECT_EQ(seen[0].scheme, "hmac");
    EXPECT_TRUE(seen[0].signatureValid);
}

// Each fault, on each endpoint, as the game's client meets it. Faults with a count clear
// themselves, so the next request gets the normal answer.
TEST_F(PublisherServicesTest, FaultsReachTheClientAsFailures) {
    const std::string trackingBody = TrackingBody("ga_user", "1700000000");
    // Signs its requests correctly and uses a new client each time, so a failure in the loop below
    // comes from the fault that was set, and a short timeout affects that one request.
    auto send = [&](Endpoint endpoint, double timeout) {
        HttpClient client;
        client.SetTimeout(timeout);
        switch (endpoint) {
            case Endpoint::Geolocation: return Await(client.Get(Url("/json")));
            case Endpoint::AbTests:
                client.SetDefaultHeader("Authorization", AbTestsAuthorization(AbTestsUrl()));
                return Await(client.Get(AbTestsUrl()));
            case Endpoint::Tracking:
                client.SetDefaultHeader("Authorization", TrackingAuthorization(trackingBody));
                return Await(client.Post(Url("/v1/tracking"), trackingBody));
        }
        // The cases above return for the three endpoints; this gives the lambda a result for any
        // other value.
        return Result{};
    };
    // The member a client of each endpoint reads; removed by the "missing" fault.
    auto hasMember = [](Endpoint endpoint, const json& answer, const std::string& member) {
        // Index 1 is the ABTEST entry of Entries(), the one that has endTs. The CONFIG entry
        // before it never has the member, so reading index 0 would make the check fail on a normal
        // answer.
        if (endpoint == Endpoint::AbTests) return answer.is_array() && !answer.empty() && answer[1].contains(member);
        return answer.is_object() && answer.contains(member);
    };
    // The text is used twice: as the field the MissingField fault removes, and as the member
    // looked for in the answer.
    const std::pair<Endpoint, const char*> endpoints[] = {
        {Endpoint::Geolocation, "countryCode"}, {Endpoint::AbTests, "endTs"}, {Endpoint::Tracking, "status"}};

    for (const auto& [endpoint, member] : endpoints) {
        SCOPED_TRACE(tools::ToString(endpoint));
        // The last value is the count. With 1 the fault covers just the next request, so the steps
        // can follow one another without ClearFault.
        services_.SetFault(endpoint, Fault{FaultMode::Fail, 0, 0, "", "", 1});
        Result cut = send(endpoint, 10);
        ASSERT_TRUE(cut.error);
        // A cut connection brings no HTTP status, so the client reports Transport; an error status
        // would come as a failure that still carries a response.
        EXPECT_EQ(cut.error->kind, HttpErrorKind::Transport) << cut.error->message;

        services_.SetFault(endpoint, Fault{FaultMode::ErrorStatus, 0, 500, "", "", 1});
        Result status = send(endpoint, 10);
        ASSERT_TRUE(status.error);
        EXPECT_EQ(status.error->response.status, 500);

        services_.SetFault(endpoint, Fault{FaultMode::Garbage, 0, 0, "", "", 1});
        Result garbage = send(endpoint, 10);
        // Garbage arrives as a successful response, because the client does not look into the
        // body. Noticing it is left to the caller who parses it.
        ASSERT_TRUE(garbage.response);
        // With exceptions turned off, parse returns a discarded value for bad text instead of
        // throwing.
        EXPECT_TRUE(json::parse(garbage.response->body, nullptr, false).is_discarded());

        services_.SetFault(endpoint, Fault{FaultMode::MissingField, 0, 0, "", member, 1});
        Result missing = send(endpoint, 10);
        // The answer is still valid JSON with one member gone, so the request succeeds and just
        // the content is short.
        ASSERT_TRUE(missing.response);
        EXPECT_FALSE(hasMember(endpoint, json::parse(missing.response->body), member));

        services_.SetFault(endpoint, Fault{FaultMode::Stall, 0, 0, "", "", 1});  // until released
        // The short timeout must run out while the server holds the request; with 10, as in the
        // other steps, the test would wait far longer for the same result.
        Result stalled = send(endpoint, 0.3);
        ASSERT_TRUE(stalled.error);
        EXPECT_EQ(stalled.error->kind, HttpErrorKind::Timeout) << stalled.error->message;
        services_.ClearFault(endpoint);  // lets the stalled handler go

        // By now the faults are used up or cleared, so the normal answer has to be back. This also
        // shows that hasMember finds the member when it is present, without which the MissingField
        // check above would prove nothing.
        Result normal = send(endpoint, 10);
        ASSERT_TRUE(normal.response) << normal.error->message;
        EXPECT_TRUE(hasMember(endpoint, json::parse(normal.response->body), member));
    }
}

TEST(PublisherServicesLifetime, StopCutsStalledRequestsInsteadOfHanging) {
    tools::PublisherServices services(TestConfig());
    // Set before Start, so a fault must survive the start and meet the very first request.
    services.SetFault(Endpoint::Geolocation, Fault{FaultMode::Stall});  // no time limit
    ASSERT_TRUE(services.Start());
    HttpClient client;
    bool failed = false;
    // Not awaited, since no answer will come while the handler stalls. The flag turns true only
    // for a transport failure; any other error leaves it false and the last wait fails.
    client.Get(services.BaseUrl() + "/json").Catch([&](const engine::HttpError& e) { failed = e.IsTransport(); });
    // Waits until the handler really holds the request. Stopping earlier could end the server
    // before the request arrived, and the test would no longer cover a stalled one.
    ASSERT_TRUE(nettest::DrainUntil([&] { return services.StalledCount() == 1; }));
    services.Stop();
    EXPECT_FALSE(services.IsRunning());
    // The failure reaches the callback after Stop has cut the connection, so the flag is waited
    // for instead of read at once.
    ASSERT_TRUE(nettest::DrainUntil([&] { return failed; }));
}

TEST_F(PublisherServicesTest, ControlEndpointsSetFaultsAndShowWhatWasSeen) {
    HttpClient control;
    struct Case {
        engine::HttpMethod method;
        const char* path;
        const char* body;
        int status;
    };
    // The refused rows come after a good one on purpose of order: the 502 fault from the first row
    // must still be in place after "sideways" and "nowhere" were turned down, which the next
    // request shows.
    const Case calls[] = {
        {engine::HttpMethod::Put, "/control/faults/geolocation", R"({"mode":"error","status":502,"count":1})", 200},
        {engine::HttpMethod::Put, "/control/faults/geolocation", R"({"mode":"sideways"})", 400},
        {engine::HttpMethod::Put, "/control/faults/nowhere", R"({"mode":"fail"})", 404},
        {engine::HttpMethod::Put, "/control/geolocation", R"({"countryCode":"FR","region":"IDF"})", 200},
        {engine::HttpMethod::Put, "/control/abtests", R"({"not":"an array"})", 400},
    };
    for (const auto& c : calls) {
        Result r = Await(control.Send({c.method, Url(c.path), {}, c.body}));
        // A refused call has no response of its own; its status is found in the error, so the
        // value is taken from whichever half is present.
        int status = r.response ? r.response->status : r.error->response.status;
        EXPECT_EQ(status, c.status) << c.path << " " << c.body;
    }

    Result faulted = Await(control.Get(Url("/json")));
    ASSERT_TRUE(faulted.error);
    EXPECT_EQ(faulted.error->response.status, 502);
    // The fault had a count of 1 and the request before used it up, so this one gets the country
    // set through the control call.
    Result answered = Await(control.Get(Url("/json")));
    ASSERT_TRUE(answered.response);
    EXPECT_EQ(json::parse(answered.response->body)["countryCode"], "FR");

    Result seen = Await(control.Get(Url("/control/requests/geolocation")));
    ASSERT_TRUE(seen.response);
    json list = json::parse(seen.response->body);
    // Two entries for the two calls to /json: the control calls, including the one that reads this
    // list, are not counted.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["status"], 502);
    EXPECT_EQ(list[1]["status"], 200);

    ASSERT_TRUE(Await(control.Post(Url("/control/reset"), "")).response);
    EXPECT_TRUE(services_.Requests(Endpoint::Geolocation).empty());
}

// Covers what a file may leave out, here the host, and what makes the parser refuse one.
TEST(PublisherServicesConfig, ParsesTheDocumentedLayoutAndRejectsBadFiles) {
    std::string error;
    auto config = tools::ParseConfig(json::parse(R"({
        "port": 8099, "keyMaterial": "k", "secret": "s", "appId": "com.a",
        "geolocation": {"countryCode": "GB", "region": "ENG"},
        "abtests": [{"type": "CONFIG", "name": "c"}],
        "faults": {"tracking": {"mode": "stall", "seconds": 2.5}, "abtests": {"mode": "missing", "field": "endTs"}}
    })"), error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->port, 8099);
    EXPECT_EQ(config->host, "127.0.0.1");
    EXPECT_EQ(config->geolocation["countryCode"], "GB");
    ASSERT_EQ(config->faults.size(), 2u);
    // The faults keep the order of the text, tracking before abtests; sorting by name would turn
    // them round.
    EXPECT_EQ(config->faults[0].first, Endpoint::Tracking);
    EXPECT_EQ(config->faults[0].second.mode, FaultMode::Stall);
    EXPECT_DOUBLE_EQ(config->faults[0].second.seconds, 2.5);
    EXPECT_EQ(config->faults[1].second.field, "endTs");

    // In order: not an object, a port that is text, a port above 65535, entries that are not a
    // list, an unknown endpoint, a "missing" fault without its field, and a number too low for an
    // HTTP status.
    const char* bad[] = {
        R"([])",
        R"({"port": "eighty"})",
        R"({"port": 70000})",
        R"({"abtests": {}})",
        R"({"faults": {"weather": {"mode": "fail"}}})",
        R"({"faults": {"tracking": {"mode": "missing"}}})",
        R"({"faults": {"tracking": {"mode": "error", "status": 42}}})",
    };
    for (const char* text : bad) {
        // Emptied for each row, so a message left by the row before cannot satisfy the check that
        // an error was given.
        error.clear();
        EXPECT_FALSE(tools::ParseConfig(json::parse(text), error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // A file that cannot be read gives an empty result, like a bad one, and does not throw.
    EXPECT_FALSE(tools::LoadConfig("/nonexistent/publisher.json", error));
}

}  // namespace

namespace {

// A configuration that leaves the keys, the application id and the address out serves the game
// as shipped; the check names everything the game would not use.
TEST(PublisherServicesConfig, LeftOutMembersAreTheGamesAndTheCheckNamesWhatTheGameWouldNotUse) {
    tools::GameIdentity game;
    game.keyMaterial = "game-key";
    game.secret = "game-secret";
    game.appId = "com.game";
    // Both addresses spell out the host and port set below. CheckConfig compares against them, so
    // they have to agree or the empty configuration would be reported as a problem.
    game.abTestBaseUrl = game.geolocationBaseUrl = "http://127.0.0.1:8787";
    game.host = "127.0.0.1";
    game.port = 8787;
    std::string error;
    // An empty object leaves everything out, so the values checked below can come only from the
    // game identity passed in.
    auto config = tools::ParseConfig(json::object(), error, game);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->keyMaterial, "game-key");
    EXPECT_EQ(config->secret, "game-secret");
    EXPECT_EQ(config->appId, "com.game");
    EXPECT_EQ(config->port, 8787);
    EXPECT_EQ(tools::CheckConfig(*config, game), std::vector<std::string>{});

    struct Case {
        const char* name;
        const char* config;
        std::vector<std::string> mentions;  // one fragment per expected problem, in order
    };
    // In the second row "base" sets both IntDelay and int_delay, and just the first is reported.
    // Port 9000 gives two problems, one for the address shared by A/B tests and tracking and one
    // for geolocation. Port 0 gives none, as the real port is not known until the server starts.
    const Case cases[] = {
        {"registered names", R"({"abtests": [{"type": "CONFIG", "name": "base", "params": {"int_delay": 45, "gems_enabled": true}},
                                            {"type": "CONFIG", "name": "one", "param_name": "meta_type", "param_value": 1}]})", {}},
        {"names the game does not register", R"({"abtests": [{"type": "CONFIG", "name": "base", "params": {"IntDelay": 45, "int_delay": 45}},
                                                            {"type": "ABTEST", "name": "t", "endTs": "2030-01-01T00:00:00Z", "params": {"GemsEnabled": true}},
                                                            {"type": "CONFIG", "name": "one", "param_name": "Meta", "param_value": 1}]})",
         {"'base' sets 'IntDelay'", "'t' sets 'GemsEnabled'", "'one' sets 'Meta'"}},
        {"entries the game ignores", R"({"abtests": [{"type": "CANCELED", "name": "old"}, {"type": "ABTEST", "name": "open", "params": {}}]})",
         {"'old' has the type 'CANCELED'", "A/B test 'open' has no \"endTs\""}},
        {"other keys and id", R"({"keyMaterial": "k", "secret": "s", "appId": "com.other"})", {"signing keys", "'com.other'"}},
        {"another port", R"({"port": 9000})", {"A/B-test and tracking services at 'http://127.0.0.1:8787'", "geolocation service"}},
        {"a port picked at start", R"({"port": 0})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed with the same game identity, so members a row leaves out match the game and add
        // no problems of their own.
        auto parsed = tools::ParseConfig(json::parse(c.config), error, game);
        ASSERT_TRUE(parsed) << error;
        const auto problems = tools::CheckConfig(*parsed, game);
        // Fatal on a different count, because the loop below uses one index for both lists.
        ASSERT_EQ(problems.size(), c.mentions.size()) << ::testing::PrintToString(problems);
        for (std::size_t i = 0; i < problems.size(); ++i) EXPECT_NE(problems[i].find(c.mentions[i]), std::string::npos) << problems[i];
    }
}

// Ties the example file to the game's real values: changing the keys, the address or a registered
// name on one side without the other fails here.
TEST(PublisherServicesConfig, TheShippedConfigurationMatchesTheGameAndServesOnlyRegisteredNames) {
    const tools::GameIdentity game = tools::LoadGameIdentity();
    EXPECT_FALSE(game.keyMaterial.empty());
    EXPECT_FALSE(game.secret.empty());
    EXPECT_NE(game.port, 0) << "the game's assets call the services on a loopback port";
    std::string error;
    // The macro is a string literal that the compiler joins to the path, so the file is read from
    // the source tree whatever the working directory is.
    auto shipped = tools::LoadConfig(GRAVELORN_SOURCE_DIR "/tools/publisher-services/example-config.json", error, game);
    ASSERT_TRUE(shipped) << error;
    EXPECT_EQ(tools::CheckConfig(*shipped, game), std::vector<std::string>{});
}

TEST(PublisherServicesControl, ServedEntriesTheGameIgnoresAreReportedWhenTheyAreSet) {
    // Built with no configuration, so this also covers a server that starts on its defaults.
    tools::PublisherServices services;
    ASSERT_TRUE(services.Start());
    HttpClient http;
    // The entry is well formed but uses a name the game does not register. That brings a warning
    // and not a refusal: the call still succeeds.
    Result r = Await(http.Put(services.BaseUrl() + "/control/abtests",
                              R"([{"type": "CONFIG", "name": "base", "params": {"IntDelay": 45}}])"));
    ASSERT_TRUE(r.response) << (r.error ? r.error->message : "");
    const json reply = json::parse(r.response->body);
    ASSERT_EQ(reply["warnings"].size(), 1u);
    EXPECT_NE(reply["warnings"][0].get<std::string>().find("'IntDelay'"), std::string::npos);
}

}  // namespace
