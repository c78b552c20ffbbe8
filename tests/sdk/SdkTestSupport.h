// tests/sdk/SdkTestSupport.h — a fresh engine, store, data folder and SDK state per test, an
// address where no service listens, and a frame pump that holds the simulated clock still while an SDK
// request is on the wire (so simulated-time limits never race a real socket).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Device.h"
#include "engine/core/MainThread.h"
#include "engine/store/KeyValueStore.h"
#include "sdk/consent/LocalisationUtils.h"
#include "sdk/modules/LMDebugSettings.h"
#include "sdk/modules/LMSettingsAsset.h"
#include "sdk/modules/SdkHttpClient.h"
#include "sdk/modules/SdkModules.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"
#include "support/EngineFixture.h"
#include "support/FreePort.h"
#include "support/NetworkWait.h"
#include "support/TempDir.h"

namespace sdktest {

inline constexpr const char* kKeyMaterial = "sdk-test-key-material-5d1f";
inline constexpr const char* kSecret = "sdk-test-signing-secret-a93c";

// Installs the SDK's settings: signing keys, and the service addresses given.
inline void InstallSettings(const std::string& abTestBaseUrl, const std::string& geolocationBaseUrl,
                            double timeoutSeconds = 5.0) {
    auto api = std::make_unique<sdk::LMApiSettings>();
    api->keyMaterial = kKeyMaterial;
    api->signingSecret = kSecret;
    sdk::LMSettingsAsset<sdk::LMApiSettings>::Set(std::move(api));
    auto rc = std::make_unique<sdk::LMRemoteConfigSettings>();
    rc->abTestBaseUrl = abTestBaseUrl;
    rc->connectTimeoutSeconds = timeoutSeconds;
    rc->timeoutSeconds = timeoutSeconds;
    sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(std::move(rc));
    auto consent = std::make_unique<sdk::LMConsentSettings>();
    consent->geolocationBaseUrl = geolocationBaseUrl;
    consent->connectTimeoutSeconds = timeoutSeconds;
    consent->timeoutSeconds = timeoutSeconds;
    sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(std::move(consent));
    sdk::LMSettingsAsset<sdk::LMDebugSettings>::Set(std::make_unique<sdk::LMDebugSettings>());
}

inline void ForgetSettings() {
    sdk::LMSettingsAsset<sdk::LMApiSettings>::Set(nullptr);
    sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(nullptr);
    sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(nullptr);
    sdk::LMSettingsAsset<sdk::LMDebugSettings>::Set(nullptr);
}

// "http://127.0.0.1:<port>" where nothing listens: a port that was free a moment ago.
inline std::string DeadServiceUrl() {
    const int port = testsupport::FreeLoopbackPort();
    return "http://127.0.0.1:" + std::to_string(port != 0 ? port : 9);
}

// An engine on the simulated clock with its own store and persistent-data folder. `Restart()`
// ends the engine and starts a new one over the same store and folder: the next start of the game.
class SdkTest : public testsupport::EngineTest {
protected:
    SdkTest() {
        engine::Device::SetPersistentDataPath(dataDir.Path());
        store = std::make_unique<engine::KeyValueStore>();
        engine::KeyValueStore::SetCurrent(store.get());
        sdk::ResetSdkProcessState();
        InstallSettings("", "");
    }
    ~SdkTest() override {
        eng.reset();
        sdk::ResetSdkProcessState();
        engine::MainThread::Drain();  // answers of the ended engine's clients go nowhere
        engine::KeyValueStore::SetCurrent(nullptr);
        ForgetSettings();
        engine::Device::SetPersistentDataPath({});
    }

    void Restart() {
        eng.reset();
        sdk::ResetSdkProcessState();
        engine::MainThread::Drain();
        auto clock = std::make_unique<engine::SimulatedClock>(1.0 / 60.0);
        simClock = clock.get();
        eng = std::make_unique<engine::Engine>(std::move(clock));
    }

    // Runs frames until `done` holds, at most `maxFrames`, the clock standing still while an SDK
    // request is on the wire (support/NetworkWait.h).
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 600) {
        return testsupport::FramesUntil([this] { eng->Frame(); }, done, maxFrames);
    }
    // Frames until no SDK request is left on the wire (and one more to settle).
    bool PumpUntilQuiet(int maxFrames = 600) {
        bool ok = PumpUntil([] { return sdk::SdkHttpClient::InFlightRequests() == 0 && !engine::MainThread::HasPending(); },
                            maxFrames);
        Frames(1);
        return ok;
    }

    testsupport::TempDir dataDir{"gravelorn-sdk"};
    std::unique_ptr<engine::KeyValueStore> store;
};

}  // namespace sdktest
