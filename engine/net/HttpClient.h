// engine/net/HttpClient.h — asynchronous HTTP over libcurl, answers delivered on the main thread.
//
//   engine::HttpClient client;
//   client.SetDefaultHeader("User-Agent", deviceModel);
//   client.Get(url)
//       .Then([](const engine::HttpResponse& r) { ... })   // a 2xx answer
//       .Catch([](const engine::HttpError& e) { ... });    // no answer, a timeout or a non-2xx status
//
// Contracts
// - Send/Get/Post/Put/Delete, Then and Catch are main-thread calls. Each client owns one worker
//   thread that runs its transfers; the continuation runs on the main thread from
//   MainThread::Drain (the frame loop), never inside the call that sent the request.
// - Exactly one of Then/Catch runs per request. A handler attached after the answer arrived runs
//   at the next Drain.
// - Destroying the client aborts its transfers; continuations not yet run are dropped, so a
//   handler never outlives the client that sent its request.
// - TLS peer and host verification are always on. Only http and https; redirects are not followed
//   (signed requests must not be replayed to another address).
// - Error texts and log lines name URLs without credentials, query or fragment (UrlForLog).
//   Header values and bodies are never logged: they may carry signatures and secrets.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post, Put, Delete };
const char* ToString(HttpMethod method);

// Ordered name/value pairs; names compare case-insensitively.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
const std::string* FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;  // added to the client's defaults; a same-named one replaces the default
    std::string body;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;  // of the final answer (interim 100-continue lines are dropped)
    std::string body;

    std::string_view Header(std::string_view name) const;  // "" when absent
    bool IsSuccess() const { return status >= 200 && status < 300; }
};

enum class HttpErrorKind {
    InvalidRequest,  // refused before sending: bad URL or header text
    Transport,       // no usable answer: refused, reset, DNS, TLS, body too large
    Timeout,         // connect or total timeout ran out
    Status,          // an answer with a non-2xx status; `response` holds it
};
const char* ToString(HttpErrorKind kind);

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Transport;
    std::string message;    // "<METHOD> <url for log>: <reason>"
    HttpResponse response;  // filled for Status only
    // Transport only: nothing answered at the address (connection refused, or no such host) —
    // the service is not there, as opposed to failing while it answered.
    bool unreachable = false;

    bool IsTransport() const { return kind != HttpErrorKind::Status; }
};

// The continuations of one request. Cheap to copy (shared state).
class HttpCall {
public:
    using ResponseHandler = std::function<void(const HttpResponse&)>;
    using ErrorHandler = std::function<void(const HttpError&)>;

    HttpCall Then(ResponseHandler onResponse);
    HttpCall Catch(ErrorHandler onError);
    // True once the answer was delivered (or dropped because the client died).
    bool IsDone() const;

private:
    friend class HttpClient;
    struct State;
    explicit HttpCall(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// Sets up the HTTP library for the process now instead of at the first client. Call it while
// the process has no other threads (it is the part that is not thread-safe); a process that
// forks afterwards hands its children the set-up library. Clients call it too: it runs once.
void PrepareHttp();

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sent with every later request of this client; setting a name again replaces its value.
    void SetDefaultHeader(std::string name, std::string value);
    void RemoveDefaultHeader(std::string_view name);
    const HttpHeaders& DefaultHeaders() const { return defaultHeaders_; }

    // Seconds; apply to requests sent afterwards. Defaults: 10 s to connect, 30 s for the whole
    // exchange. 0 lifts a limit (connecting then falls back to curl's own 300 s).
    void SetConnectTimeout(double seconds) { connectTimeout_ = seconds; }
    void SetTimeout(double seconds) { timeout_ = seconds; }
    // A longer body fails the request as a transport error. Default 8 MiB.
    void SetMaxResponseBytes(std::size_t bytes) { maxResponseBytes_ = bytes; }

    HttpCall Send(HttpRequest request);
    HttpCall Get(std::string url, HttpHeaders headers = {});
    HttpCall Post(std::string url, std::string body, HttpHeaders headers = {});
    HttpCall Put(std::string url, std::string body, HttpHeaders headers = {});
    HttpCall Delete(std::string url, HttpHeaders headers = {});

    // Requests sent whose continuation has not run yet.
    int InFlight() const { return *alive_; }

private:
    class Worker;  // the transfer thread (HttpClient.cpp)

    HttpHeaders defaultHeaders_;
    double connectTimeout_ = 10.0;
    double timeout_ = 30.0;
    std::size_t maxResponseBytes_ = 8u << 20;
    bool warnedPlainCredentials_ = false;
    // Doubles as the in-flight count and the alive token: continuations hold a weak_ptr to it.
    std::shared_ptr<int> alive_;
    std::unique_ptr<Worker> worker_;
};

// The URL without user credentials, query string or fragment: the only form that is logged.
std::string UrlForLog(std::string_view url);

// `text` with every mention of a service's base address (as given, and in its logged form)
// replaced by `label`, for services whose address is not to appear in logs.
std::string RedactAddress(std::string text, std::string_view base, std::string_view label);

}  // namespace engine
