// The HTTP client against a cpp-httplib server on a free loopback port.
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/net/NetTestSupport.h"
#include "support/FreePort.h"

namespace {

using engine::HttpClient;
using engine::HttpError;
using engine::HttpErrorKind;
using engine::HttpResponse;

// Holds stalled handlers until the test ends. Declared after the server, so it opens first.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void Wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return open; });
    }
    ~Gate() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
};

using nettest::Await;
using nettest::Result;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content("hi", "text/plain");
        });
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + ":" + req.body, "text/plain");
        };
        server_.server.Post("/echo", echo);
        server_.server.Put("/echo", echo);
        server_.server.Delete("/echo", echo);
        server_.server.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Device-Id") + "|" + req.get_header_value("User-Agent") + "|" +
                                req.get_header_value("X-Extra"),
                            "text/plain");
        });
        server_.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server_.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        server_.server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            gate_.Wait();
            res.set_content("late", "text/plain");
        });
        ASSERT_TRUE(server_.Start());
    }

    std::string Url(const std::string& path) const { return server_.Url(path); }

    nettest::LoopbackServer server_;
    Gate gate_;
};

TEST_F(HttpClientTest, EveryMethodRoundTripsStatusHeadersAndBody) {
    HttpClient client;
    Result get = Await(client.Get(Url("/hello")));
    ASSERT_TRUE(get.response) << get.error->message;
    EXPECT_EQ(get.response->status, 200);
    EXPECT_EQ(get.response->body, "hi");
    EXPECT_EQ(get.response->Header("x-reply"), "yes");  // names compare case-insensitively

    struct Case {
        const char* name;
        std::function<engine::HttpCall()> send;
        const char* expected;
    };
    const Case cases[] = {
        {"POST", [&] { return client.Post(Url("/echo"), "{\"a\":1}"); }, "POST:{\"a\":1}"},
        {"PUT", [&] { return client.Put(Url("/echo"), "put-body"); }, "PUT:put-body"},
        {"DELETE", [&] { return client.Delete(Url("/echo")); }, "DELETE:"},
    };
    for (const auto& c : cases) {
        Result r = Await(c.send());
        ASSERT_TRUE(r.response) << c.name << ": " << r.error->message;
        EXPECT_EQ(r.response->body, c.expected) << c.name;
    }
    EXPECT_EQ(client.InFlight(), 0);
}

TEST_F(HttpClientTest, DefaultHeadersGoWithEveryRequestAndRequestHeadersReplaceThem) {
    HttpClient client;
    client.SetDefaultHeader("X-Device-Id", "old");
    client.SetDefaultHeader("x-device-id", "device-42");  // same name, new value
    client.SetDefaultHeader("User-Agent", "Pixel 7");
    client.SetDefaultHeader("X-Extra", "default");
    ASSERT_EQ(client.DefaultHeaders().size(), 3u);

    Result first = Await(client.Get(Url("/headers")));
    ASSERT_TRUE(first.response);
    EXPECT_EQ(first.response->body, "device-42|Pixel 7|default");

    Result second = Await(client.Get(Url("/headers"), {{"X-Extra", "per-request"}}));
    ASSERT_TRUE(second.response);
    EXPECT_EQ(second.response->body, "device-42|Pixel 7|per-request");

    client.RemoveDefaultHeader("X-EXTRA");
    Result third = Await(client.Get(Url("/headers")));
    ASSERT_TRUE(third.response);
    EXPECT_EQ(third.response->body, "device-42|Pixel 7|");
}

TEST_F(HttpClientTest, ErrorStatusGoesToCatchWithTheAnswer) {
    HttpClient client;
    Result r = Await(client.Get(Url("/missing")));
    ASSERT_FALSE(r.response);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, HttpErrorKind::Status);
    EXPECT_FALSE(r.error->IsTransport());
    EXPECT_EQ(r.error->response.status, 404);
    EXPECT_EQ(r.error->response.body, "no such thing");
}

TEST_F(HttpClientTest, TransportFailuresGoToCatchWithoutLeakingTheQuery) {
    HttpClient client;
    client.SetMaxResponseBytes(100);
    const int closedPort = testsupport::FreeLoopbackPort();
    struct Case {
        std::string url;
        HttpErrorKind kind;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/v1/x?token=secret-value", HttpErrorKind::Transport},
        {Url("/big?token=secret-value"), HttpErrorKind::Transport},  // longer than the limit
    };
    for (const auto& c : cases) {
        Result r = Await(client.Get(c.url));
        ASSERT_TRUE(r.error) << c.url;
        EXPECT_EQ(r.error->kind, c.kind) << r.error->message;
        EXPECT_TRUE(r.error->IsTransport());
        EXPECT_EQ(r.error->message.find("secret-value"), std::string::npos) << r.error->message;
    }
}

TEST_F(HttpClientTest, TotalTimeoutEndsAStalledRequest) {
    HttpClient client;
    client.SetTimeout(0.3);
    Result r = Await(client.Get(Url("/stall")));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, HttpErrorKind::Timeout) << r.error->message;
}

TEST(HttpClientValidation, BadRequestsAreRefusedWithoutSendingAndReportedAtDrain) {
    HttpClient client;
    struct Case {
        std::string url;
        engine::HttpHeaders headers;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1/file", {}},
        {"http://127.0.0.1/a b", {}},
        {"http://127.0.0.1/", {{"X-Evil", "a\r\nInjected: 1"}}},
        {"http://127.0.0.1/", {{"Bad Name", "v"}}},
    };
    for (const auto& c : cases) {
        Result r;
        client.Get(c.url, c.headers).Catch([&r](const HttpError& e) { r.error = e; });
        EXPECT_FALSE(r.Done()) << "continuations never run inside the call";
        ASSERT_TRUE(nettest::DrainUntil([&] { return r.Done(); }));
        EXPECT_EQ(r.error->kind, HttpErrorKind::InvalidRequest) << c.url << ": " << r.error->message;
    }
}

TEST_F(HttpClientTest, ContinuationRunsOnTheDrainingThreadOnly) {
    HttpClient client;
    std::thread::id ranOn;
    bool ran = false;
    auto call = client.Get(Url("/hello")).Then([&](const HttpResponse&) {
        ranOn = std::this_thread::get_id();
        ran = true;
    });
    ASSERT_TRUE(nettest::WaitForPosted());
    EXPECT_FALSE(ran) << "the answer waits for the frame loop";
    EXPECT_FALSE(call.IsDone());
    ASSERT_TRUE(nettest::DrainUntil([&] { return ran; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(call.IsDone());

    // A handler attached after delivery still runs, at the next Drain.
    bool late = false;
    call.Then([&](const HttpResponse& r) { late = r.body == "hi"; });
    EXPECT_FALSE(late);
    engine::MainThread::Drain();
    EXPECT_TRUE(late);
}

TEST_F(HttpClientTest, DestroyedClientDropsItsContinuations) {
    bool ran = false;
    auto client = std::make_unique<HttpClient>();
    auto answered = client->Get(Url("/hello")).Then([&](const HttpResponse&) { ran = true; }).Catch([&](const HttpError&) {
        ran = true;
    });
    auto stalled = client->Get(Url("/stall")).Then([&](const HttpResponse&) { ran = true; }).Catch([&](const HttpError&) {
        ran = true;
    });
    ASSERT_TRUE(nettest::WaitForPosted());  // the first answer is queued for the main thread
    client.reset();                         // also aborts the stalled transfer
    for (int i = 0; i < 5; ++i) engine::MainThread::Drain();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(answered.IsDone());
    EXPECT_TRUE(stalled.IsDone());
}

TEST_F(HttpClientTest, AContinuationMayDestroyItsClient) {
    auto client = std::make_unique<HttpClient>();
    int runs = 0;
    client->Get(Url("/hello")).Then([&](const HttpResponse&) {
        ++runs;
        client.reset();
    });
    client->Get(Url("/stall")).Then([&](const HttpResponse&) { ++runs; });  // still pending then
    ASSERT_TRUE(nettest::DrainUntil([&] { return client == nullptr; }));
    for (int i = 0; i < 5; ++i) engine::MainThread::Drain();
    EXPECT_EQ(runs, 1);
}

TEST(UrlForLog, DropsCredentialsQueryAndFragment) {
    struct Case {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"https://svc.example/v1/abtests/app", "https://svc.example/v1/abtests/app"},
        {"https://svc.example/v1/x?key=secret#frag", "https://svc.example/v1/x"},
        {"https://user:pass@svc.example:8443/p?q", "https://svc.example:8443/p"},
        {"http://127.0.0.1:80", "http://127.0.0.1:80"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::UrlForLog(c.url), c.expected) << c.url;
}

}  // namespace
