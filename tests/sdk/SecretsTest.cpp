// A whole SDK start (consent with the panel, two fetches with a refused second test, a failed
// fetch) must leave no secret in the log: not the key material, the secret, the key identifier,
// the Authorization value, nor the A/B-test service's address.
#include <gtest/gtest.h>

#include "engine/core/Device.h"
#include "engine/net/Signing.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/consent/LMGDPR.h"
#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/remoteconfig/LMCorvaneRC.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"
#include "sdk/ServicesSupport.h"

namespace {

using json = nlohmann::ordered_json;

class SecretsTest : public sdktest::SdkTest {
protected:
    // One start of the game's SDK, with an analytics back end that logs what it is given.
    void RunOnce() {
        sdk::PlaceSdkModules();
        sdk::LMAnalytics::DesignEventSimple.Add(
            [](const std::string& id, float v) { engine::Log::Infof("Design Event triggered : {{{} ; {}}}", id, v); });
        sdk::LMAnalytics::DesignEventDictio.Add([](const std::string& id, const sdk::CustomFields& f, float v) {
            engine::Log::Infof("Design Event triggered : {{{} ; {} ; {}}}", id, sdk::FormatCustomFields(f), v);
        });
        Frames(1);
        bool fetched = false;
        sdk::LMRemoteConfig::SetDefaultValues({{"int_delay", 60}});
        sdk::LMRemoteConfig::FetchValue([&fetched] { fetched = true; });
        ASSERT_TRUE(PumpUntil([&fetched] { return fetched; }));
        if (auto* gdpr = sdk::LMGDPR::FindInstance(); gdpr && gdpr->IsPanelShown()) {
            for (int i = 0; i < 3; ++i) gdpr->Panel()->SetBoxTicked(i, true);
            gdpr->Panel()->PressAccept();
        }
        PumpUntilQuiet();
    }
};

TEST_F(SecretsTest, NoSecretReachesTheLog) {
    auto services = sdktest::StartServices();
    ASSERT_NE(services, nullptr);
    services->SetGeolocation("DE", "BY");
    sdktest::InstallSettings(services->BaseUrl(), services->BaseUrl());

    services->SetAbTestEntries(json::array({{{"type", "ABTEST"}, {"name", "A"}, {"id", 1}, {"endTs", "2099-01-01T00:00:00Z"},
                                             {"params", {{"int_delay", 30}}}}}));
    RunOnce();
    Restart();
    services->SetAbTestEntries(json::array({{{"type", "ABTEST"}, {"name", "B"}, {"id", 2}, {"endTs", "2099-01-01T00:00:00Z"},
                                             {"params", {{"int_delay", 31}}}}}));
    RunOnce();
    Restart();
    services->SetFault(tools::Endpoint::AbTests, {tools::FaultMode::ErrorStatus});
    RunOnce();

    const std::string url = sdk::LMCorvaneRC::RemoteConfigApiPath();
    ASSERT_FALSE(url.empty());
    const std::string keyId = engine::Signing::KeyIdentifier(sdktest::kKeyMaterial);
    const std::string token = engine::Signing::CreateToken(sdktest::kSecret, url);
    const std::string all = log.All();
    ASSERT_NE(all.find("MultipleCohortWarning"), std::string::npos);  // the run did reach the warning
    ASSERT_NE(all.find("Fetch KO"), std::string::npos);
    for (const std::string& secret : {std::string(sdktest::kKeyMaterial), std::string(sdktest::kSecret), keyId, token,
                                      std::string("HMAC "), services->BaseUrl(), url}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << "the log holds " << secret;
    }
    // What may be logged about the request: its path and the device's headers.
    EXPECT_NE(all.find("_remoteConfigApi : /v1/abtests/" + engine::Device::ApplicationIdentifier()), std::string::npos);
}

}  // namespace
