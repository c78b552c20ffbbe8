// The game as shipped against tools/publisher-services as shipped (each test starts its own
// server, on a free loopback port the game is pointed at): signed requests accepted, a remote
// answer that arrives long after the first scene changed still reaching the switches, and a
// game without the services saying so once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <thread>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Assets.h"
#include "engine/core/Device.h"
#include "engine/core/MainThread.h"
#include "game/liveops/ABTestVariables.h"
#include "sdk/consent/LocalisationUtils.h"
#include "sdk/modules/LMSettingsAsset.h"
#include "sdk/modules/SdkHttpClient.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"
#include "support/EngineFixture.h"
#include "support/FreePort.h"
#include "support/NetworkWait.h"
#include "support/TempDir.h"
#include "tools/publisher-services/PublisherServices.h"

namespace {

using game::ABTestVariables;
using nlohmann::json;

constexpr const char* kShippedConfig = GRAVELORN_SOURCE_DIR "/tools/publisher-services/example-config.json";

class LiveServices : public ::testing::Test {
protected:
    ~LiveServices() override {
        automation.reset();
        runtime.reset();
        engine::MainThread::Drain();
        sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(nullptr);
        sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(nullptr);
        ABTestVariables::ResetProcessState();
    }
    // The shipped server configuration, on a free port instead of the game's fixed one.
    void StartServices() {
        std::string error;
        auto config = tools::LoadConfig(kShippedConfig, error);
        ASSERT_TRUE(config) << error;
        config->port = testsupport::FreeLoopbackPort();
        services = std::make_unique<tools::PublisherServices>(std::move(*config));
        ASSERT_TRUE(services->Start());
    }
    // The game with its shipped assets; only the services' address is moved to `base`.
    void StartGame(const std::string& base) {
        auto consent = std::make_unique<sdk::LMConsentSettings>(
            engine::Assets::LoadSettings<sdk::LMConsentSettings>(sdk::LMConsentSettings::ResourcesPath));
        consent->geolocationBaseUrl = base;
        sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(std::move(consent));
        auto remote = std::make_unique<sdk::LMRemoteConfigSettings>(
            engine::Assets::LoadSettings<sdk::LMRemoteConfigSettings>(sdk::LMRemoteConfigSettings::ResourcesPath));
        remote->abTestBaseUrl = base;
        sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(std::move(remote));
        app::Options options;
        options.headless = true;
        options.dataDir = dir.Path();
        runtime = std::make_unique<app::Runtime>(options);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->Start();
    }
    json Send(const json& c) { return automation->Handle(c); }
    std::string Scene() { return Send({{"cmd", "scene"}})["scene"].get<std::string>(); }
    // Frames until `done`, the clock standing still while an SDK request is on the wire.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        return testsupport::FramesUntil([this] { runtime->Frame(); }, done, maxFrames);
    }
    // Frames until `done` while one request is being held by the server: the clock runs on, but
    // any other request on the wire is waited for.
    bool StepWhileStalled(const std::function<bool()>& done, int maxFrames) {
        int frames = 0;
        for (long spins = 0; spins < 200'000'000L && frames < maxFrames; ++spins) {
            if (done()) return true;
            if (sdk::SdkHttpClient::InFlightRequests() > services->StalledCount() && !engine::MainThread::HasPending()) {
                std::this_thread::yield();
                continue;
            }
            runtime->Frame();
            ++frames;
        }
        return done();
    }
    bool AllSigned(tools::Endpoint endpoint) {
        const auto seen = services->Requests(endpoint);
        return !seen.empty() && std::all_of(seen.begin(), seen.end(), [](const tools::SeenRequest& r) {
                   return r.signatureValid && r.status == 200;
               });
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<tools::PublisherServices> services;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

TEST_F(LiveServices, TheShippedServerAcceptsTheShippedGameAndItsAbTestChangesTheSwitches) {
    // One source of truth: the configuration check finds nothing that differs from the game,
    // and the server's default port is the one the game's assets call.
    const tools::GameIdentity game = tools::LoadGameIdentity();
    std::string error;
    auto shipped = tools::LoadConfig(kShippedConfig, error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_EQ(tools::CheckConfig(*shipped, game), std::vector<std::string>{});
    EXPECT_EQ(game.abTestBaseUrl, "http://" + shipped->host + ":" + std::to_string(shipped->port));
    EXPECT_EQ(game.geolocationBaseUrl, game.abTestBaseUrl);

    StartServices();
    if (HasFatalFailure()) return;
    StartGame(services->BaseUrl());
    ASSERT_TRUE(StepUntil([this] { return Scene() == "Level"; })) << log.All();
    ASSERT_TRUE(StepUntil([this] { return !services->TrackingRecords().empty(); }));
    EXPECT_TRUE(AllSigned(tools::Endpoint::AbTests)) << log.All();
    EXPECT_TRUE(AllSigned(tools::Endpoint::Tracking)) << log.All();
    EXPECT_TRUE(ABTestVariables::GemsEnabled) << "the served A/B test";
    EXPECT_EQ(ABTestVariables::IntDelay, 45) << "the served configuration";
    EXPECT_EQ(ABTestVariables::IntForceDelay, 90);
    // The tracking posts carry the SDK's device headers too.
    const auto tracking = services->Requests(tools::Endpoint::Tracking);
    ASSERT_FALSE(tracking.empty());
    EXPECT_EQ(tracking[0].Header("x-device-id"), engine::Device::UniqueIdentifier());
    EXPECT_EQ(tracking[0].Header("x-app-build"), engine::Device::Version());
}

TEST_F(LiveServices, AStalledAbAnswerReleasedAfterTheLevelLoadedStillChangesTheSwitches) {
    StartServices();
    if (HasFatalFailure()) return;
    services->SetAbTestEntries(json::array({
        {{"type", "CONFIG"}, {"name", "base"}, {"params", {{"int_delay", 33}}}},
        {{"type", "ABTEST"}, {"name", "late"}, {"id", 4}, {"endTs", "2099-01-01T00:00:00Z"}, {"params", {{"gems_enabled", true}}}},
    }));
    services->SetFault(tools::Endpoint::AbTests, {tools::FaultMode::Stall});  // held until released
    StartGame(services->BaseUrl());

    // No answer: after the forced delay the game starts on the local defaults.
    ASSERT_TRUE(StepWhileStalled([this] { return Scene() == "Level" && services->StalledCount() == 1; }, 60 * 30)) << log.All();
    StepWhileStalled([] { return false; }, 120);  // the level runs; the boot scene is long gone
    EXPECT_EQ(ABTestVariables::IntDelay, 60);
    EXPECT_FALSE(ABTestVariables::GemsEnabled);

    services->SetFault(tools::Endpoint::AbTests, {});  // the answer goes out now
    ASSERT_TRUE(StepUntil([] { return ABTestVariables::IntDelay == 33; }, 600)) << log.All();
    EXPECT_TRUE(ABTestVariables::GemsEnabled);
    EXPECT_EQ(Scene(), "Level");
    const json service = Send({{"cmd", "find"}, {"path", "LMAInitializer"}});
    ASSERT_TRUE(service["ok"]) << service.dump();
    bool received = false;
    for (const json& c : service["object"]["components"])
        if (c["type"] == "LMAInitializer") received = c["receivedSettings"].get<bool>();
    EXPECT_TRUE(received);
    EXPECT_TRUE(log.Contains("Remote switches applied: {\"gems_enabled\":true"));
}

TEST_F(LiveServices, WithoutTheServicesTheGameSaysSoOnceAndGoesOn) {
    const std::string nobody = "http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort());
    StartGame(nobody);
    ASSERT_TRUE(StepUntil([this] { return Scene() == "Level"; })) << log.All();
    StepUntil([] { return false; }, 600);  // ten seconds of play: tracking events go nowhere
    int notices = 0;
    for (const std::string& line : log.Lines()) {
        notices += line.find("The publisher services are not running") != std::string::npos;
        EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
        if (line.rfind("warning: ", 0) == 0) {
            EXPECT_NE(line.find("The publisher services are not running"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(notices, 1) << log.All();
    // The SDK's own texts are still there for whoever listens, as info.
    EXPECT_TRUE(log.Contains("info: An error happened when trying to get country code : "));
    EXPECT_TRUE(log.Contains("[Remote Config] Fetch KO"));
    EXPECT_TRUE(ABTestVariables::ShowNoInternet);
}

}  // namespace
