// engine/net/NetworkReachability.h — whether the device has a network link at all, as the OS
// reports it (an interface up with an address, loopback aside). It says nothing of whether the
// internet answers: framework's NetworkManager pings a host for that.
//
// The first call looks once, at once, then a background thread looks again every second, so a
// frame's read is one atomic load: no system call, no allocation. An override (tests, headless
// runs and the automation `net` command) replaces the OS answer and starts no thread.
#pragma once

#include <optional>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

const char* ToString(NetworkReachability reachability);

class DeviceNetwork {
public:
    static NetworkReachability InternetReachability();
    static bool IsReachable() { return InternetReachability() != NetworkReachability::NotReachable; }
    // nullopt: back to what the OS reports.
    static void SetOverride(std::optional<NetworkReachability> reachability);
};

}  // namespace engine
