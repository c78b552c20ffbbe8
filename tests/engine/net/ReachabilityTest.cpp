// Reachability checks against loopback sockets only: a listening port, a closed one, and inputs
// refused before any look-up (so no test ever sends a name query off the machine).
#include "engine/net/Reachability.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/net/NetTestSupport.h"
#include "support/FreePort.h"

namespace {

// Runs the main-thread queue between looks at IsDone and returns false when DrainUntil gives up,
// so callers assert on it before they read the result.
bool WaitDone(const engine::Reachability& r) {
    return nettest::DrainUntil([&] { return r.IsDone(); });
}

TEST(Reachability, ConnectsToAListeningPort) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed sin_port makes bind choose a free port. getsockname then writes the chosen one
    // back in network byte order, hence the ntohs below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);  // the kernel completes the handshake; nobody needs to accept
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);

    engine::Reachability reach;
    EXPECT_FALSE(reach.IsDone());
    reach.Ping("127.0.0.1", ntohs(address.sin_port), 5.0);
    ASSERT_TRUE(WaitDone(reach));
    EXPECT_TRUE(reach.Succeeded()) << reach.Error();
    EXPECT_EQ(reach.Error(), "");
    EXPECT_EQ(reach.Failure(), engine::ReachabilityFailure::None);
    ::close(fd);
}

TEST(Reachability, FailuresReportWhy) {
    struct Case {
        std::string host;
        int port;
        const char* errorPart;
        engine::ReachabilityFailure failure;
    };
    using engine::ReachabilityFailure;
    // Only the first row gets as far as a connection attempt. The port rows sit on both sides of
    // the valid range: 0 is below it, and 70000 is above 65535, the highest a 16-bit port can
    // hold.
    const Case cases[] = {
        {"127.0.0.1", testsupport::FreeLoopbackPort(), "could not connect", ReachabilityFailure::Connect},
        {"bad host!", 80, "not a host name", ReachabilityFailure::InvalidInput},
        {"", 80, "not a host name", ReachabilityFailure::InvalidInput},
        {"127.0.0.1", 0, "out of range", ReachabilityFailure::InvalidInput},
        {"127.0.0.1", 70000, "out of range", ReachabilityFailure::InvalidInput},
    };
    for (const auto& c : cases) {
        // A fresh object for each row, so the wait cannot be satisfied by the previous row's
        // result.
        engine::Reachability reach;
        reach.Ping(c.host, c.port, 5.0);
        ASSERT_TRUE(WaitDone(reach)) << c.host;
        EXPECT_FALSE(reach.Succeeded()) << c.host;
        EXPECT_NE(reach.Error().find(c.errorPart), std::string::npos) << reach.Error();
        EXPECT_EQ(reach.Failure(), c.failure) << reach.Error();
    }
}

TEST(Reachability, ANewPingReplacesTheOldResult) {
    engine::Reachability reach;
    reach.Ping("", 80, 5.0);
    // No drain here: an empty host must be refused inside Ping itself, which leaves a finished
    // result for the next call to replace.
    ASSERT_TRUE(reach.IsDone());
    // If this call kept the old done state, WaitDone would return at once and the error would
    // still be the one about the host name.
    reach.Ping("127.0.0.1", testsupport::FreeLoopbackPort(), 5.0);
    ASSERT_TRUE(WaitDone(reach));
    EXPECT_NE(reach.Error().find("could not connect"), std::string::npos) << reach.Error();
}

}  // namespace
