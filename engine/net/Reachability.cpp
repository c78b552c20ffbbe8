/*
 * Tests whether a TCP connection to a host and port can be opened, without blocking the caller.
 * Ping validates its input, creates a fresh Check and shares it with a detached thread, which
 * resolves the name, tries the addresses in turn and records a verdict through Finish. The getters
 * lock that Check and apply the deadline themselves before reading, so whichever is recorded
 * first, verdict or timeout, is final. The check_ pointer has no lock of its own, so Ping and the
 * getters belong on one thread.
 */
#include "engine/net/Reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include <system_error>

namespace engine {

using Clock = std::chrono::steady_clock;

struct Reachability::Check {
    mutable std::mutex mutex;
    // Set by Ping before the thread starts and not changed afterwards, which is why RunCheck may
    // read it without the mutex.
    Clock::time_point deadline;
    double timeoutSeconds = 0;
    bool done = false;
    bool ok = false;
    ReachabilityFailure failure = ReachabilityFailure::None;
    std::string error;

    void Finish(ReachabilityFailure why, std::string text) {
        std::lock_guard lock(mutex);
        if (done) return;  // the deadline already decided
        done = true;
        ok = why == ReachabilityFailure::None;
        failure = why;
        error = std::move(text);
    }

    // The timeout holds even while getaddrinfo, which cannot be interrupted, is still busy.
    void ApplyDeadline() {
        // The caller must already hold the mutex, which is not recursive. Setting done here makes
        // a later Finish return without effect.
        if (!done && Clock::now() >= deadline) {
            done = true;
            ok = false;
            failure = ReachabilityFailure::Timeout;
            error = fmt::format("timed out after {} s", timeoutSeconds);
        }
    }
};

namespace {

bool IsPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        // The cast matters because isalnum is undefined for negative char values. The colon admits
        // IPv6 literals such as ::1, while a scoped address like fe80::1%eth0 is refused for its
        // percent sign.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == ':';
    });
}

// One non-blocking connect, bounded by the deadline. Returns "" when connected.
std::string TryConnect(const addrinfo& address, Clock::time_point deadline) {
    int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) return std::strerror(errno);
    std::string error;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect; any other error is final for
        // this address.
        if (errno != EINPROGRESS) {
            error = std::strerror(errno);
        } else {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fd, POLLOUT, 0};
            // poll takes a negative timeout as "wait forever", so a deadline already passed must
            // skip the call; the 0 then reads as a time-out.
            int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
            if (ready == 0) {
                error = "timed out";
            } else if (ready < 0) {
                error = std::strerror(errno);
            } else {
                // Being ready means only that the attempt has ended; SO_ERROR tells whether it
                // connected or, for example, was refused.
                int soError = 0;
                socklen_t length = sizeof soError;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
                if (soError != 0) error = std::strerror(soError);
            }
        }
    }
    ::close(fd);
    return error;
}

void RunCheck(const std::shared_ptr<Reachability::Check>& check, std::string host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        check->Finish(ReachabilityFailure::Lookup, fmt::format("could not resolve {}: {}", host, ::gai_strerror(rc)));
        return;
    }
    std::string lastError = "no address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        // The addresses share one deadline: with 3 s allowed, a first address that fails after 2 s
        // leaves 1 s for the rest.
        lastError = TryConnect(*a, check->deadline);
        if (lastError.empty()) break;
        if (Clock::now() >= check->deadline) break;
    }
    ::freeaddrinfo(found);
    if (lastError.empty()) {
        check->Finish(ReachabilityFailure::None, {});
    } else if (Clock::now() >= check->deadline) {
        check->Finish(ReachabilityFailure::Timeout, fmt::format("timed out connecting to {}:{}", host, port));
    } else {
        check->Finish(ReachabilityFailure::Connect, fmt::format("could not connect to {}:{}: {}", host, port, lastError));
    }
}

}  // namespace

void Reachability::Ping(const std::string& host, int port, double timeoutSeconds) {
    auto check = std::make_shared<Check>();
    check->timeoutSeconds = timeoutSeconds;
    check->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                         std::max(0.0, timeoutSeconds)));
    // Stored before validation so that the getters can see an input error. An older thread still
    // holds its own Check and cannot write into this one.
    check_ = check;

    // Addresses in brackets ("[::1]") are accepted as a URL would write them.
    std::string name = host;
    // "[::1]" has 5 characters, so substr(1, 3) gives "::1". An empty pair "[]" is left as it is
    // and then refused by IsPlainHost.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (!IsPlainHost(name)) {
        check->Finish(ReachabilityFailure::InvalidInput, "not a host name or address: \"" + host + "\"");
        return;
    }
    if (port < 1 || port > 65535) {
        check->Finish(ReachabilityFailure::InvalidInput, fmt::format("port {} is out of range", port));
        return;
    }
    try {
        // Detached: a name look-up cannot be cancelled, and the check owns everything it touches.
        std::thread([check, name, port] { RunCheck(check, name, port); }).detach();
    } catch (const std::system_error& e) {
        check->Finish(ReachabilityFailure::Connect, std::string("could not start the check: ") + e.what());
    }
}

bool Reachability::IsDone() const {
    if (!check_) return false;
    std::lock_guard lock(check_->mutex);
    check_->ApplyDeadline();
    return check_->done;
}

bool Reachability::Succeeded() const {
    if (!check_) return false;
    std::lock_guard lock(check_->mutex);
    check_->ApplyDeadline();
    return check_->done && check_->ok;
}

std::string Reachability::Error() const {
    if (!check_) return {};
    std::lock_guard lock(check_->mutex);
    check_->ApplyDeadline();
    return check_->done ? check_->error : std::string();
}

ReachabilityFailure Reachability::Failure() const {
    if (!check_) return ReachabilityFailure::None;
    std::lock_guard lock(check_->mutex);
    check_->ApplyDeadline();
    // None can also mean that the check is still running, so read this after IsDone; once done,
    // the value holds until the next Ping.
    return check_->done ? check_->failure : ReachabilityFailure::None;
}

}  // namespace engine
