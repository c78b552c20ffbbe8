// engine/net/Reachability.h — "can this device reach host:port?", for the connectivity check.
// Ping resolves the host name and opens a TCP connection on a background thread; the caller
// polls IsDone()/Succeeded() once per frame. The check never blocks the main thread, and it reads
// as done (failed) once its timeout has passed, even while a slow name look-up still runs.
#pragma once

#include <memory>
#include <string>

namespace engine {

enum class ReachabilityFailure {
    None,          // running, succeeded, or never started
    InvalidInput,  // not a host name or address, or a bad port: nothing was sent
    Lookup,        // the host name did not resolve
    Connect,       // resolved, but no address accepted the connection
    Timeout,       // the timeout ran out first
};

class Reachability {
public:
    Reachability() = default;
    ~Reachability() = default;  // a running check finishes on its own; its result is dropped
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Starts a check; a check still running is abandoned and its result ignored. A host that is
    // not a plain host name or address, or a port outside 1..65535, fails without any traffic.
    void Ping(const std::string& host, int port, double timeoutSeconds);

    bool IsDone() const;     // false before the first Ping
    bool Succeeded() const;  // done and connected
    std::string Error() const;  // why the last check failed; "" while running or on success
    ReachabilityFailure Failure() const;

    struct Check;  // shared with the check's thread (Reachability.cpp)

private:
    std::shared_ptr<Check> check_;
};

}  // namespace engine
