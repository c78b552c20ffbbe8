// The whole first start against the loopback publisher services, driven only by the automation
// protocol: where consent is needed the boot stops at the panel until the player answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/MainThread.h"
#include "sdk/consent/LocalisationUtils.h"
#include "sdk/modules/LMSettingsAsset.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"
#include "support/EngineFixture.h"
#include "support/NetworkWait.h"
#include "support/TempDir.h"
#include "tools/publisher-services/PublisherServices.h"

namespace {

using nlohmann::json;

// Plays a first start against a publisher server on the loopback, where the location that server
// reports decides whether the consent panel holds up the boot. The constructor starts the server
// and installs settings that point at it; a test then picks a location and calls Start, in that
// order, since the boot asks for it. StepUntil runs the frames, and the helpers read scene, panel
// and stored answers through the automation.
class FirstStart : public ::testing::Test {
protected:
    FirstStart() {
        services.Start();
        auto consent = std::make_unique<sdk::LMConsentSettings>();
        consent->geolocationBaseUrl = services.BaseUrl();
        sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(std::move(consent));
        auto rc = std::make_unique<sdk::LMRemoteConfigSettings>();
        rc->abTestBaseUrl = "http://127.0.0.1:1";  // nobody there: the game starts on its defaults
        sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(std::move(rc));
    }
    // The automation goes before the runtime it was built on. The settings live outside the
    // fixture, so they are cleared for later tests, but only after the runtime is gone. The server
    // is a member and outlives this body.
    ~FirstStart() override {
        automation.reset();
        runtime.reset();
        engine::MainThread::Drain();
        sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(nullptr);
        sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(nullptr);
    }
    void Start() {
        app::Options options;
        options.headless = true;
        options.dataDir = dir.Path();
        runtime = std::make_unique<app::Runtime>(options);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->Start();
    }
    json Send(const json& c) { return automation->Handle(c); }
    std::string Scene() { return Send({{"cmd", "scene"}})["scene"].get<std::string>(); }
    bool PanelShown() {
        json r = Send({{"cmd", "find"}, {"path", "LumoraSDK/LMGDPR/GDPR/Card/Accept"}});
        // The order matters: a failed reply need not carry an object, and converting a missing
        // field to bool would throw.
        return r["ok"] && r["object"]["activeInHierarchy"];
    }
    // Frames until `done`, the clock standing still while an SDK request is on the wire.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        return testsupport::FramesUntil([this] { Send({{"cmd", "step"}}); }, done, maxFrames);
    }
    // Returns -1 for an absent key as well as for a value that is not an integer.
    int Stored(const char* key) {
        json v = Send({{"cmd", "prefs.get"}, {"key", key}})["value"];
        return v.is_number_integer() ? v.get<int>() : -1;
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    tools::PublisherServices services;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

TEST_F(FirstStart, InGermanyTheBootWaitsForTheThreeTicksAndAccept) {
    services.SetGeolocation("DE", "BY");
    Start();
    ASSERT_TRUE(StepUntil([this] { return PanelShown(); })) << log.All();
    // Here StepUntil has to run out: 900 frames pass without the level appearing.
    EXPECT_FALSE(StepUntil([this] { return Scene() == "Level"; }, 900)) << "no answer, no game";
    EXPECT_EQ(Stored("isGdrpAnswered"), -1);

    const std::string card = "LumoraSDK/LMGDPR/GDPR/Card/";
    EXPECT_TRUE(Send({{"cmd", "tap"}, {"path", card + "Accept"}})["ok"]);
    EXPECT_TRUE(PanelShown()) << "accept does nothing until all three are ticked";
    for (const char* row : {"Row1", "Row2", "Row3"}) ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", card + row}})["ok"]);
    ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", card + "Accept"}})["ok"]);

    // No frame is stepped after the tap, so the answer must be stored while the tap is handled.
    EXPECT_EQ(Stored("isGdrpAnswered"), 1);
    EXPECT_EQ(Stored("hasGdprConsent"), 1);
    EXPECT_TRUE(StepUntil([this] { return Scene() == "Level"; }));
}

TEST_F(FirstStart, WithoutTheNeedForConsentTheGameStartsAtOnce) {
    services.SetGeolocation("US", "NY");
    Start();
    EXPECT_TRUE(StepUntil([this] { return Scene() == "Level"; }));
    // The key becomes 1 here without any tap, so on its own it does not show that a player
    // answered the panel.
    EXPECT_EQ(Stored("isGdrpAnswered"), 1);
}

}  // namespace
