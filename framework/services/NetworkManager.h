// framework/services/NetworkManager.h — internet reachability, checked every 15 s of real time.
//
// A check pings the host and port of the settings asset (optionalManagers.reachabilityHost/Port)
// off the main thread and waits up to 5 s of real time for it; then HasConnection is whether the
// ping got through, and the next check starts 15 s later. Until the first success HasConnection
// is false. A failed check is logged with its reason, once per new reason. Created by the
// boot only when the settings switch it on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace framework {

// The ping facility; the default one is engine::Reachability. Tests install a scripted one.
class ReachabilityProbe {
public:
    virtual ~ReachabilityProbe() = default;
    virtual void Ping(const std::string& host, int port, double timeoutSeconds) = 0;
    virtual bool IsDone() const = 0;
    virtual bool Succeeded() const = 0;
    virtual std::string Error() const = 0;
};

class NetworkManager : public engine::Component {
public:
    static constexpr double kPingTimeoutSeconds = 5.0;
    static constexpr double kCheckIntervalSeconds = 15.0;

    NetworkManager() = default;
    NetworkManager(const NetworkManager&) = delete;  // owns its probe; never copied

    static NetworkManager* Instance() { return instance_.Get(); }
    // Makes the probe of every manager created afterwards; empty restores engine::Reachability.
    using ProbeFactory = std::function<std::unique_ptr<ReachabilityProbe>()>;
    static void SetProbeFactory(ProbeFactory factory);

    bool HasConnection() const { return _hasConnection; }
    // Raises OnChangeInternetAvailability only when the value changes.
    void SetHasConnection(bool value);

    engine::Event<bool> OnChangeInternetAvailability;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    engine::Routine CheckRoutine();

    bool _hasConnection = false;
    std::string lastFailure_;
    std::unique_ptr<ReachabilityProbe> probe_;
    static engine::Ref<NetworkManager> instance_;
};

}  // namespace framework
