// tests/engine/net/NetTestSupport.h — helpers for tests that talk to real loopback sockets:
// drain the main-thread queue until a condition holds or a request ended (bounded, never a fixed
// sleep), and start a cpp-httplib server on a free port.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/net/HttpClient.h"

namespace nettest {

// Runs the frame loop's Drain until `done` holds. Real sockets are involved, so this waits in
// short steps; the bound only stops a broken test from hanging (about 20 s).
inline bool DrainUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 20000; ++i) {
        engine::MainThread::Drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Waits (bounded) until something was posted to the main thread, without running it.
inline bool WaitForPosted() {
    for (int i = 0; i < 20000 && !engine::MainThread::HasPending(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return engine::MainThread::HasPending();
}

// What one request ended with.
struct Result {
    std::optional<engine::HttpResponse> response;
    std::optional<engine::HttpError> error;
    bool Done() const { return response || error; }
};

// Attaches both continuations and drains until one of them ran.
inline Result Await(engine::HttpCall call) {
    Result r;
    call.Then([&r](const engine::HttpResponse& res) { r.response = res; }).Catch([&r](const engine::HttpError& e) {
        r.error = e;
    });
    DrainUntil([&] { return r.Done(); });
    return r;
}

// An httplib server on 127.0.0.1:<free port>, listening on its own thread until destroyed.
class LoopbackServer {
public:
    httplib::Server server;

    bool Start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 20000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server.is_running();
    }
    ~LoopbackServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace nettest
