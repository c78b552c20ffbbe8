/*
 * Runs one endless routine that pings a host, waits for the answer and turns the outcome into a
 * connection flag whose changes are raised as an event. The probe is chosen once, in Awake, before
 * the routine starts, so a replacement factory has to be installed earlier. The last failure
 * reason is kept only to suppress repeated log lines.
 */
#include "framework/services/NetworkManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/helpers/ServiceInstance.h"
#include "engine/net/Reachability.h"
#include "framework/boot/AppCoreSettings.h"

namespace framework {

namespace {

class EngineProbe final : public ReachabilityProbe {
public:
    void Ping(const std::string& host, int port, double timeoutSeconds) override { reach_.Ping(host, port, timeoutSeconds); }
    bool IsDone() const override { return reach_.IsDone(); }
    bool Succeeded() const override { return reach_.Succeeded(); }
    std::string Error() const override { return reach_.Error(); }

private:
    engine::Reachability reach_;
};

NetworkManager::ProbeFactory& probeFactory() {
    static NetworkManager::ProbeFactory factory;
    return factory;
}

}  // namespace

engine::Ref<NetworkManager> NetworkManager::instance_;

void NetworkManager::SetProbeFactory(ProbeFactory factory) { probeFactory() = std::move(factory); }

void NetworkManager::Awake() {
    if (!ClaimServiceInstance(instance_, this, SecondInstance::DeactivateAndDestroy)) return;
    if (probeFactory()) probe_ = probeFactory()();
    // Covers both no factory and a factory that returned null, so CheckRoutine can use probe_
    // unchecked.
    if (!probe_) probe_ = std::make_unique<EngineProbe>();
    StartRoutine(CheckRoutine());
}

void NetworkManager::SetHasConnection(bool value) {
    if (value == _hasConnection) return;
    _hasConnection = value;
    OnChangeInternetAvailability.Raise(value);
}

engine::Routine NetworkManager::CheckRoutine() {
    const OptionManagersSettings& options = AppCoreSettings::Instance().optionalManagers;
    const std::string host = options.reachabilityHost;
    const int port = options.reachabilityPort;
    for (;;) {
        probe_->Ping(host, port, kPingTimeoutSeconds);
        const double start = engine::Engine::Current().RealTime();
        // The routine keeps its own deadline too, so a probe that never finishes cannot stall the
        // loop. With a silent host a cycle takes about 5 + 15 = 20 s.
        co_await engine::WaitUntil{[this, start] {
            return probe_->IsDone() || engine::Engine::Current().RealTime() - start >= kPingTimeoutSeconds;
        }};
        const bool connected = probe_->IsDone() && probe_->Succeeded();
        if (connected) {
            // Forgetting the reason on success lets the same failure be logged again after a
            // reconnection.
            lastFailure_.clear();
        } else {
            // Each new reason once, not every cycle while offline.
            std::string why = probe_->IsDone() ? probe_->Error() : std::string("no answer within 5 s");
            if (why != lastFailure_) engine::Log::Warningf("NetworkManager: no connection ({}).", why);
            lastFailure_ = std::move(why);
        }
        SetHasConnection(connected);
        co_await engine::WaitRealSeconds{kCheckIntervalSeconds};
    }
}

void NetworkManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["hasConnection"] = _hasConnection;
}

}  // namespace framework
