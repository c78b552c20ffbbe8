/*
 * Runs HTTP requests on one background thread per client and brings the results back through
 * MainThread. Send merges and checks headers, then queues a Transfer under a mutex; the worker
 * drives it on a curl multi handle while OnBody and OnHeader fill its response. Finish turns
 * curl's result into an Outcome, Complete posts it, and State::Deliver runs the matching handler.
 * The shared counter alive_ ties both sides together: it counts undelivered requests, and
 * releasing it in the client's destructor silences continuations still queued. curl must be
 * initialised before a worker is built.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {
namespace {

// What the worker hands back to the main thread for one request.
struct Outcome {
    // Selects which half below is meaningful: response when true, error when false. It starts
    // false, so MakeError only has to fill the error.
    bool ok = false;
    HttpResponse response;
    HttpError error;
};

// The size test comes first because this form of std::equal reads as many characters from b as a
// holds. The casts matter too: std::tolower is undefined for a negative char.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Header text goes onto the wire as is: a CR or LF in it would let a setting inject headers.
std::string ValidateRequest(const std::string& url, const HttpHeaders& headers) {
    if (!StartsWithIgnoreCase(url, "http://") && !StartsWithIgnoreCase(url, "https://")) {
        return "only http and https URLs are allowed";
    }
    // The cast keeps bytes above 0x7F acceptable: 0xC3 compares as 195, while as a signed char it
    // would be negative and count as a control character.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; })) {
        return "the URL holds spaces or control characters";
    }
    for (const auto& [name, value] : headers) {
        // Token characters exclude the colon and the space, so a name cannot end early and spill
        // into the value when Start joins the two.
        if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar)) {
            return "a header name is empty or holds characters not allowed in a header name";
        }
        // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
        // view would end before it. The message names the header but leaves its value out.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return "the value of header " + name + " holds a line break";
        }
    }
    return {};
}

// Returns a view into url, so the result must not outlive that text. Without "://" it is empty.
std::string_view HostOf(std::string_view url) {
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    auto rest = url.substr(scheme + 3);
    // Cutting at the first '/', '?' or '#' comes before the '@' search, so an '@' in a path or
    // query is not taken for the end of credentials.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // A bracketed IPv6 host holds colons itself, so it ends at ']' and not at the first ':'. For
    // "[::1]:8080" the bracket is at index 4, and substr(1, 3) gives "::1", the form
    // IsLoopbackHost compares with.
    if (!rest.empty() && rest.front() == '[') return rest.substr(1, rest.find(']') - 1);
    return rest.substr(0, rest.find(':'));
}

bool IsLoopbackHost(std::string_view host) {
    return EqualsIgnoreCase(host, "localhost") || host.starts_with("127.") || host == "::1";
}

void InitCurlOnce() {
    // curl_global_init is process-wide, so the flag is shared by PrepareHttp and all clients; a
    // second caller returns without initialising again.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Adding 0.5 before the truncating cast rounds to the nearest millisecond: 0.0126 s gives 13.1 and
// then 13. Zero and negative input give 0, which curl reads as its default for the connect limit
// and as no limit for the total.
long ToMilliseconds(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0L; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Continuation state (main thread only)

struct HttpCall::State {
    ResponseHandler onResponse;
    ErrorHandler onError;
    // Weak, so a pending request does not keep the client's counter alive; expiry is how this
    // state learns that the client is gone.
    std::weak_ptr<int> alive;
    bool delivered = false;
    // Kept after delivery, because a handler attached later is run from this stored result.
    Outcome outcome;

    void Run() {
        // Exceptions from a handler end here and are logged, so they do not unwind into the code
        // that runs posted work.
        try {
            // A success without a handler passes silently, whereas a failure without one is logged
            // so that it does not vanish.
            if (outcome.ok) {
                if (onResponse) onResponse(outcome.response);
            } else if (onError) {
                onError(outcome.error);
            } else {
                Log::Warningf("HTTP request failed with no handler: {}", outcome.error.message);
            }
        } catch (const std::exception& e) {
            Log::Errorf("HTTP continuation threw: {}", e.what());
        } catch (...) {
            Log::Error("HTTP continuation threw a non-standard exception");
        }
    }

    void Deliver(Outcome result) {
        auto token = alive.lock();
        if (!token) return;  // the client is gone: its continuations must not run
        // The count drops and delivered is set before the handler runs, so a handler that asks
        // InFlight or IsDone sees its own request as finished.
        --*token;
        delivered = true;
        outcome = std::move(result);
        Run();
    }

    // A handler attached after delivery runs at the next Drain, never inside Then/Catch.
    void RunLater(const std::shared_ptr<State>& self) {
        // Both pointers are weak: the posted call runs the handler only if the client still exists
        // and something, such as a copy of the HttpCall, still holds the state.
        MainThread::Post([weak = std::weak_ptr<State>(self)] {
            auto state = weak.lock();
            if (state && !state->alive.expired()) state->Run();
        });
    }
};

HttpCall HttpCall::Then(ResponseHandler onResponse) {
    state_->onResponse = std::move(onResponse);
    // Before delivery, storing the handler is enough, since Deliver will find it. Afterwards it is
    // scheduled only when the outcome is a success; Catch mirrors this for failures.
    if (state_->delivered && state_->outcome.ok) state_->RunLater(state_);
    return *this;
}

HttpCall HttpCall::Catch(ErrorHandler onError) {
    state_->onError = std::move(onError);
    if (state_->delivered && !state_->outcome.ok) state_->RunLater(state_);
    return *this;
}

bool HttpCall::IsDone() const { return state_->delivered || state_->alive.expired(); }

// ---------------------------------------------------------------------------------------------
// Worker: one thread, one curl multi handle, any number of transfers

namespace {

// Filled by Send on the main thread, then owned by the worker. curl holds raw pointers into it, so
// it lives behind a unique_ptr: moving it between queues leaves its address unchanged.
struct Transfer {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string description;  // "<METHOD> <url for log>"
    HttpHeaders headers;
    std::string body;
    long connectMs = 0;
    long timeoutMs = 0;
    std::size_t maxBytes = 0;
    // Taken exactly once by the worker and moved into the main-thread post, so the caller's
    // handlers are only ever destroyed on the main thread.
    std::function<void(Outcome)> deliver;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // Starts zeroed so that Finish can tell from the first character whether curl wrote a detailed
    // message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    // Tells Finish that the write error came from the size limit and not from curl itself.
    bool tooLarge = false;

    // The easy handle goes first because it still refers to the header list, which curl neither
    // copies nor frees.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

// curl calls this on the worker thread, possibly many times per answer, with data that is not
// null-terminated. Returning anything but the byte count aborts the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // A body of exactly maxBytes passes. With a limit of 10 and 8 bytes held, a chunk of 2 is
    // appended, while a chunk of 3 is refused whole.
    if (t->response.body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
}

// curl passes one complete header line per call, including the status line and the blank line at
// the end. The blank line has no colon and is skipped; repeated names are kept as separate entries
// in arrival order.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        t->response.headers.clear();  // a new status line: drop the interim answer's headers
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        auto value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    // The full count is returned even for skipped lines, with the stripped line ending included,
    // because curl treats a shorter count as failure.
    return n;
}

Outcome MakeError(HttpErrorKind kind, const std::string& description, std::string_view reason) {
    Outcome o;
    o.error.kind = kind;
    o.error.message = description + ": " + std::string(reason);
    return o;
}

}  // namespace

class HttpClient::Worker {
public:
    // Runs on the client's thread. multi_ is set before thread_ starts, and Run copes with a null
    // handle, so failure here surfaces later as failed requests.
    Worker() : multi_(curl_multi_init()), thread_([this] { Run(); }) {}

    ~Worker() {
        {
            // Setting the flag under the mutex closes the gap between the worker's test of it and
            // its wait; otherwise the notification could fall in between and be lost.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        // curl_multi_wakeup is the multi call that may be made from another thread. If the worker
        // is not polling yet, its next poll returns at once, so the stop is not delayed.
        if (multi_) curl_multi_wakeup(multi_);
        // Everything below touches worker-owned data without a lock and so depends on the thread
        // having ended. The multi handle is released last, after its transfers.
        thread_.join();
        // Transfers cut short die here, on the main thread, with their undelivered handlers.
        active_.clear();
        incoming_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }

    // Called on the client's thread. It only queues and wakes, so the cost of setting up the
    // transfer falls on the worker.
    void Submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        wake_.notify_one();
        if (multi_) curl_multi_wakeup(multi_);
    }

private:
    void Run() {
        if (!multi_) {
            Log::Error("HTTP client: curl_multi_init failed; requests will fail");
        }
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                // Requests still in incoming_ at this point are not started; the destructor
                // discards them.
                if (stopping_) break;
                // Swapping empties the queue in one step, so the lock is released before Start
                // does its curl work and Submit is not held up by it.
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) Start(std::move(t));
            if (!multi_) {
                // Nothing can be transferred: wait for the next request (which fails at once) or stop.
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
                continue;
            }
            int running = 0;
            // Moves the transfers as far as they can go without blocking, and calls OnBody and
            // OnHeader from here. The running count is not needed, as completions are read from
            // the message queue.
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                // The handle and result are passed by value because Finish removes the handle from
                // the multi, after which msg is no longer valid.
                if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
            }
            // Sleeps until a socket is ready, curl's own timer fires, or Submit/stop wakes us.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        if (multi_) {
            // Handles are detached before the destructor frees them, as curl requires an easy
            // handle to leave its multi before cleanup.
            for (auto& t : active_) curl_multi_remove_handle(multi_, t->easy);
        }
    }

    // Takes ownership. A transfer that cannot start reports its error through Complete and is
    // freed on return, so it does not enter active_.
    void Start(std::unique_ptr<Transfer> t) {
        t->easy = multi_ ? curl_easy_init() : nullptr;
        if (!t->easy) {
            Complete(*t, MakeError(HttpErrorKind::Transport, t->description, "could not create a transfer"));
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // With redirects off, a 3xx answer reaches Finish as a finished transfer and becomes a
        // Status error that carries its headers.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for timeouts, which would affect the whole process and not
        // just this thread.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate match the host name; VERIFYPEER alone checks
        // only the chain of trust.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t->connectMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->timeoutMs);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

        switch (t->method) {
            case HttpMethod::Get: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
            // Nothing to set: handing curl the body below already turns the request into a POST.
            // PUT and DELETE override just the method word.
            case HttpMethod::Post: break;
            case HttpMethod::Put: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT"); break;
            case HttpMethod::Delete: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        }
        // POST and PUT send a body even when it is empty, giving a length of 0. A DELETE without
        // one stays bodiless.
        bool hasBody = t->method == HttpMethod::Post || t->method == HttpMethod::Put ||
                       (t->method == HttpMethod::Delete && !t->body.empty());
        if (hasBody) {
            // The size is given explicitly because the body may hold NUL bytes, where curl would
            // otherwise stop. POSTFIELDS does not copy, so t->body must stay unchanged until the
            // transfer ends.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
        }

        for (const auto& [name, value] : t->headers) {
            // "Name;" is curl's way to send a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            // curl_slist_append copies the text, so line may go out of scope at the end of the
            // pass.
            t->headerList = curl_slist_append(t->headerList, line.c_str());
        }
        t->headerList = curl_slist_append(t->headerList, "Expect:");  // no 100-continue round trip
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            Complete(*t, MakeError(HttpErrorKind::Transport, t->description, "could not start the transfer"));
            return;
        }
        // Added only once the multi handle has accepted it, so active_ lists just the attached
        // handles; the cleanup at the end of Run relies on that.
        active_.push_back(std::move(t));
    }

    void Finish(CURL* easy, CURLcode code) {
        // Takes the transfer out of active_ by its handle. From here the local unique_ptr owns it,
        // and it is freed when this method returns.
        auto it = std::find_if(active_.begin(), active_.end(), [easy](const auto& t) { return t->easy == easy; });
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> t = std::move(*it);
        active_.erase(it);
        curl_multi_remove_handle(multi_, easy);

        Outcome o;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            t->response.status = static_cast<int>(status);
            // curl reports CURLE_OK for any complete answer, a 404 included, so the status decides
            // separately between success and a Status error. The error keeps the whole response
            // for the handler.
            if (t->response.IsSuccess()) {
                o.ok = true;
                o.response = std::move(t->response);
            } else {
                o = MakeError(HttpErrorKind::Status, t->description, "HTTP status " + std::to_string(status));
                o.error.response = std::move(t->response);
            }
        } else if (t->tooLarge) {
            o = MakeError(HttpErrorKind::Transport, t->description,
                          "response body larger than " + std::to_string(t->maxBytes) + " bytes");
        } else {
            std::string_view reason = t->errorBuffer[0] ? std::string_view(t->errorBuffer) : curl_easy_strerror(code);
            // curl uses one timeout code for both the connect and the total limit, so both become
            // Timeout.
            HttpErrorKind kind = code == CURLE_OPERATION_TIMEDOUT ? HttpErrorKind::Timeout
                                 : (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL)
                                     ? HttpErrorKind::InvalidRequest
                                     : HttpErrorKind::Transport;
            o = MakeError(kind, t->description, reason);
            o.error.unreachable = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST;
        }
        Complete(*t, std::move(o));
    }

    static void Complete(Transfer& t, Outcome o) {
        auto deliver = std::move(t.deliver);
        // A moved-from std::function has an unspecified state, so it is cleared explicitly and the
        // Transfer, freed on the worker, holds no handler.
        t.deliver = nullptr;
        MainThread::Post([deliver = std::move(deliver), o = std::move(o)] { deliver(o); });
    }

    CURLM* multi_;
    std::mutex mutex_;
    std::condition_variable wake_;  // only used when curl could not be set up
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> incoming_;  // guarded by mutex_
    std::vector<std::unique_ptr<Transfer>> active_;    // worker thread only
    std::thread thread_;                               // last: starts once the rest exists
};

// ---------------------------------------------------------------------------------------------
// Client

void PrepareHttp() { InitCurlOnce(); }

HttpClient::HttpClient() : alive_(std::make_shared<int>(0)) {
    // Must precede the Worker, whose constructor and thread use curl at once.
    InitCurlOnce();
    worker_ = std::make_unique<Worker>();
}

// The order matters: once the token is gone, results the worker posts while shutting down are
// dropped too. Resetting the worker joins its thread, so this call waits for it.
HttpClient::~HttpClient() {
    alive_.reset();   // continuations already posted see a dead token and drop themselves
    worker_.reset();  // aborts what is still in flight
}

// On a match only the value changes; the name keeps the spelling and position of its first use.
void HttpClient::SetDefaultHeader(std::string name, std::string value) {
    for (auto& [n, v] : defaultHeaders_) {
        if (EqualsIgnoreCase(n, name)) {
            v = std::move(value);
            return;
        }
    }
    defaultHeaders_.emplace_back(std::move(name), std::move(value));
}

void HttpClient::RemoveDefaultHeader(std::string_view name) {
    std::erase_if(defaultHeaders_, [name](const auto& h) { return EqualsIgnoreCase(h.first, name); });
}

HttpCall HttpClient::Send(HttpRequest request) {
    auto state = std::make_shared<HttpCall::State>();
    state->alive = alive_;
    // Counted before validation, because a refused request also goes through Deliver, which takes
    // the count down again.
    ++*alive_;

    // Works on a copy, so overrides apply to this request alone. With a default "Accept" and a
    // request header "accept", the entry keeps the name "Accept" and takes the request's value.
    HttpHeaders headers = defaultHeaders_;
    for (auto& [name, value] : request.headers) {
        const std::string_view wanted = name;  // clang 14 (the fuzz build) cannot capture a binding
        auto it = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return EqualsIgnoreCase(h.first, wanted); });
        if (it != headers.end()) {
            it->second = std::move(value);
        } else {
            headers.emplace_back(std::move(name), std::move(value));
        }
    }

    auto transfer = std::make_unique<Transfer>();
    transfer->method = request.method;
    // Built before the URL is moved into the transfer further down; error messages start with this
    // text.
    transfer->description = std::string(ToString(request.method)) + " " + UrlForLog(request.url);
    transfer->deliver = [state](Outcome o) { state->Deliver(std::move(o)); };

    if (std::string problem = ValidateRequest(request.url, headers); !problem.empty()) {
        Outcome o = MakeError(HttpErrorKind::InvalidRequest, transfer->description, problem);
        // Even an immediate refusal is posted and not delivered here, which gives the caller time
        // to attach Catch.
        MainThread::Post([state, o] { state->Deliver(o); });
        return HttpCall(state);
    }
    // Warns once per client when an Authorization header goes over plain http to a host that is
    // not loopback. The request is still sent.
    if (!warnedPlainCredentials_ && FindHeader(headers, "Authorization") && StartsWithIgnoreCase(request.url, "http://") &&
        !IsLoopbackHost(HostOf(request.url))) {
        warnedPlainCredentials_ = true;
        Log::Warningf("HTTP: signed requests to {} travel unencrypted; use an https address", UrlForLog(request.url));
    }

    transfer->url = std::move(request.url);
    transfer->headers = std::move(headers);
    transfer->body = std::move(request.body);
    // Limits are copied into the transfer, so later setter calls do not touch requests already
    // queued and the worker need not read client fields.
    transfer->connectMs = ToMilliseconds(connectTimeout_);
    transfer->timeoutMs = ToMilliseconds(timeout_);
    transfer->maxBytes = maxResponseBytes_;
    worker_->Submit(std::move(transfer));
    return HttpCall(state);
}

HttpCall HttpClient::Get(std::string url, HttpHeaders headers) {
    return Send({HttpMethod::Get, std::move(url), std::move(headers), {}});
}

HttpCall HttpClient::Post(std::string url, std::string body, HttpHeaders headers) {
    return Send({HttpMethod::Post, std::move(url), std::move(headers), std::move(body)});
}

HttpCall HttpClient::Put(std::string url, std::string body, HttpHeaders headers) {
    return Send({HttpMethod::Put, std::move(url), std::move(headers), std::move(body)});
}

HttpCall HttpClient::Delete(std::string url, HttpHeaders headers) {
    return Send({HttpMethod::Delete, std::move(url), std::move(headers), {}});
}

// ---------------------------------------------------------------------------------------------
// Small helpers

const char* ToString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Delete: return "DELETE";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new enumerator lacks a case.
    return "GET";
}

const char* ToString(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::InvalidRequest: return "invalid request";
        case HttpErrorKind::Transport: return "transport";
        case HttpErrorKind::Timeout: return "timeout";
        case HttpErrorKind::Status: return "status";
    }
    return "transport";
}

// Returns the first match, or null. The pointer aims into headers and is invalid once that vector
// changes or is destroyed.
const std::string* FindHeader(const HttpHeaders& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (EqualsIgnoreCase(n, name)) return &v;
    }
    return nullptr;
}

std::string_view HttpResponse::Header(std::string_view name) const {
    const std::string* value = FindHeader(headers, name);
    // The view borrows from this response, so it must not outlive it. An absent header and one
    // with an empty value look the same here.
    return value ? std::string_view(*value) : std::string_view();
}

std::string UrlForLog(std::string_view url) {
    // Query and fragment go first, so an '@' or '/' inside them cannot mislead the search for
    // credentials.
    url = url.substr(0, url.find_first_of("?#"));
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    auto authorityStart = scheme + 3;
    auto authorityEnd = url.find('/', authorityStart);
    auto authority = url.substr(authorityStart, authorityEnd == std::string_view::npos ? url.npos : authorityEnd - authorityStart);
    // With "://" at index 5 the authority starts at 8. For authority "u:p@h", at is 3, so copying
    // resumes at 8 + 3 + 1 = 12, the 'h'. The last '@' is used, so a password that contains one is
    // removed whole.
    auto at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, authorityStart));
    out.append(url.substr(authorityStart + at + 1));
    return out;
}

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // An empty search text matches at every position, so the loop below would not end.
    if (what.empty()) return;
    // The search resumes after the inserted text. Replacing "a" with "aa" would otherwise keep
    // finding its own output.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::string RedactAddress(std::string text, std::string_view base, std::string_view label) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    // Trailing slashes were trimmed from base, so mentions with and without one both match, and a
    // following path keeps its slash. The second pass catches addresses that UrlForLog had already
    // shortened. A base left empty changes nothing.
    ReplaceAll(text, base, label);
    ReplaceAll(text, UrlForLog(base), label);
    return text;
}

}  // namespace engine
