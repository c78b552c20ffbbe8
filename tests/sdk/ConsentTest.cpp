// The consent flow against the loopback geolocation service: who sees the panel, how the panel's
// boxes gate its accept button, what is stored, and what a later start does.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "sdk/consent/ConsentPanelScreen.h"
#include "sdk/consent/LMGDPR.h"
#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/ServicesSupport.h"

namespace {

using sdk::LMTrackingAutorization;

// Runs the real consent modules against a local service whose answer each test chooses. A test
// sets the place, calls StartSdk(), then looks at the panel, the initialized flag and the stored
// keys.
class ConsentTest : public sdktest::SdkTest {
protected:
    void SetUp() override {
        services = sdktest::StartServices();
        // A fatal failure in SetUp() makes the test framework skip the test body, so tests may use
        // services without checking it.
        ASSERT_NE(services, nullptr);
        // The second address is the geolocation service. The first is a dead one, as these tests
        // need no other service.
        sdktest::InstallSettings(sdktest::DeadServiceUrl(), services->BaseUrl());
    }

    // The SDK's modules in a live scene, started, and the flow run until it waits or ends.
    void StartSdk() {
        // A test may start the SDK several times around Restart(), so the flag of the previous run
        // has to be cleared. The listener is added before frames are pumped, or a quick completion
        // could be missed.
        initialized = false;
        sdk::PlaceSdkModules();
        LMTrackingAutorization::OnInitialized.Add([this] { initialized = true; });
        ASSERT_TRUE(PumpUntil([this] { return initialized || PanelShown(); }));
        // The wait ends at the first sign of either outcome; the extra pumping lets the remaining
        // work settle before a test checks that the other one did not happen.
        PumpUntilQuiet();
    }
    sdk::LMGDPR* Gdpr() const { return sdk::LMGDPR::FindInstance(); }
    bool PanelShown() const { return Gdpr() && Gdpr()->IsPanelShown(); }
    // -1 stands for a key that was never written, which keeps "not answered yet" apart from a
    // stored 0.
    int Stored(const char* key) const { return store->HasKey(key) ? store->GetInt(key) : -1; }

    std::unique_ptr<tools::PublisherServices> services;
    bool initialized = false;
};

struct Place {
    const char* country;
    const char* region;
    bool panel;
};

TEST_F(ConsentTest, ThePanelAppearsExactlyWhereConsentApplies) {
    for (const Place& place : {Place{"DE", "BE", true}, Place{"US", "NY", false}, Place{"US", "CA", true},
                               Place{"GB", "ENG", true}, Place{"BR", "SP", false}}) {
        SCOPED_TRACE(std::string(place.country) + "/" + place.region);
        Restart();
        // Removes the answer stored for the previous place; with it, the next start would skip the
        // panel wherever the player is.
        store->DeleteAll();
        services->SetGeolocation(place.country, place.region);
        StartSdk();
        EXPECT_EQ(PanelShown(), place.panel);
        EXPECT_EQ(initialized, !place.panel);
        // Where consent does not apply, the flow marks the question as answered without asking.
        // While the panel waits, nothing is stored.
        EXPECT_EQ(Stored("isGdrpAnswered"), place.panel ? -1 : 1);
        EXPECT_EQ(LMTrackingAutorization::location.countryCode, place.country);
    }
}

TEST_F(ConsentTest, AcceptNeedsAllThreeBoxesAndStoresTheAnswer) {
    services->SetGeolocation("DE", "BY");
    StartSdk();
    ASSERT_TRUE(PanelShown());
    sdk::ConsentPanel* panel = Gdpr()->Panel();
    ASSERT_NE(panel, nullptr);

    EXPECT_FALSE(panel->PressAccept());
    // SetBoxTicked() sets a state and ToggleBox() flips it. After boxes 0, 1 and 1 again, three
    // ticks were made but only two boxes are on, so accept must stay closed: the gate depends on
    // the boxes, not on the number of taps.
    panel->SetBoxTicked(0, true);
    panel->SetBoxTicked(1, true);
    panel->SetBoxTicked(1, true);  // tapping a ticked box's "tick" again changes nothing
    EXPECT_FALSE(panel->IsAcceptInteractable());
    panel->SetBoxTicked(2, true);
    EXPECT_TRUE(panel->IsAcceptInteractable());
    panel->ToggleBox(0);
    EXPECT_FALSE(panel->IsAcceptInteractable());
    EXPECT_FALSE(panel->PressAccept());
    // Refused presses must leave no trace in the store.
    EXPECT_EQ(Stored("isGdrpAnswered"), -1);
    panel->ToggleBox(0);

    // No frame runs between the press and the checks below, so closing the panel, storing both
    // keys and finishing the initialization all happen inside this call.
    ASSERT_TRUE(panel->PressAccept());
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(initialized);
    EXPECT_EQ(Stored("isGdrpAnswered"), 1);
    EXPECT_EQ(Stored("hasGdprConsent"), 1);
    EXPECT_TRUE(LMTrackingAutorization::HasFullConsent());
    EXPECT_TRUE(log.Contains("[LM TrackingAuthorization] Initialization succeded !"));
}

// The screen a player sees, driven by taps on the screen through the event system.
TEST_F(ConsentTest, APlayerTicksTheThreeRowsAndTapsAccept) {
    // The screen state is static. It is reset before the UI is built, because tap positions depend
    // on it, and again at the end so that later tests do not inherit it.
    engine::Screen::Reset();
    engine::InstallEventSystem(*eng);
    services->SetGeolocation("US", "CA");
    StartSdk();
    ASSERT_TRUE(PanelShown());
    auto* screen = Gdpr()->GPDR->GetComponent<sdk::ConsentPanelScreen>();
    ASSERT_NE(screen, nullptr);
    // Goes through the component's object to its rectangle, so the same helper serves the accept
    // button and the boxes.
    auto centre = [](engine::Component* c) { return c->gameObject()->GetComponent<engine::RectTransform>()->ScreenCenter(); };
    // Press and release need a frame each to be seen as a click.
    auto tap = [this](glm::vec2 p) {
        eng->GetInput().QueuePointerButton(true, p);
        Frames(1);
        eng->GetInput().QueuePointerButton(false, p);
        Frames(1);
    };

    EXPECT_EQ(screen->title->GetText(), Gdpr()->Panel()->title);
    EXPECT_FALSE(screen->accept->IsInteractable());
    tap(centre(screen->accept.Get()));
    EXPECT_TRUE(PanelShown());  // a greyed-out button does nothing

    for (int i = 0; i < 3; ++i) tap(centre(screen->boxes[static_cast<std::size_t>(i)].Get()));
    EXPECT_TRUE(screen->boxes[2]->IsOn());
    EXPECT_TRUE(screen->accept->IsInteractable());
    // A second tap flips the box back, so accept follows the current state in both directions.
    tap(centre(screen->boxes[1].Get()));  // untick one: accept greys out again
    EXPECT_FALSE(screen->accept->IsInteractable());
    tap(centre(screen->boxes[1].Get()));

    tap(centre(screen->accept.Get()));
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(initialized);
    EXPECT_EQ(Stored("isGdrpAnswered"), 1);
    EXPECT_EQ(Stored("hasGdprConsent"), 1);
    engine::Screen::Reset();
}

TEST_F(ConsentTest, ALaterStartAfterAcceptingSkipsThePanel) {
    services->SetGeolocation("DE", "BY");
    StartSdk();
    auto* panel = Gdpr()->Panel();
    for (int i = 0; i < 3; ++i) panel->SetBoxTicked(i, true);
    ASSERT_TRUE(panel->PressAccept());
    Frames(1);  // the store commits at the end of the frame

    // The service still reports DE/BY, where the panel would appear, so only the stored answer can
    // explain its absence in the second run.
    Restart();
    StartSdk();
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(log.Contains("[LM CV GDPR] GDPR already responded - Accepted : True"));
}

TEST_F(ConsentTest, WithoutAUsableLocationTheFlowCompletesWithConsent) {
    struct Case {
        const char* name;
        // Sets up the fault on the service; left empty when the service is not reached at all.
        std::function<void(tools::PublisherServices&)> arrange;
        bool serverDown;
    };
    const Case cases[] = {
        {"server down", {}, true},
        {"error status", [](tools::PublisherServices& s) { s.SetFault(tools::Endpoint::Geolocation, {tools::FaultMode::ErrorStatus}); }, false},
        {"garbage", [](tools::PublisherServices& s) { s.SetFault(tools::Endpoint::Geolocation, {tools::FaultMode::Garbage}); }, false},
        // Copying or printing a value this deep would overflow the stack.
        {"nested 200 KB deep", [](tools::PublisherServices& s) {
             tools::Fault f{tools::FaultMode::Garbage};
             f.body = std::string(100'000, '[') + std::string(100'000, ']');
             s.SetFault(tools::Endpoint::Geolocation, f);
         }, false},
        {"no country", [](tools::PublisherServices& s) {
             tools::Fault f{tools::FaultMode::MissingField};
             f.field = "countryCode";
             s.SetFault(tools::Endpoint::Geolocation, f);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        store->DeleteAll();
        // Drops the previous case's fault. The place and the new fault have to be set after this
        // call.
        services->Reset();
        services->SetGeolocation("DE", "BY");  // would need the panel, if it were known
        // Calling an empty std::function throws, so the case without an arrangement is skipped
        // here.
        if (c.arrange) c.arrange(*services);
        // Installed anew in each round, since the first case points the setting at the dead
        // address and the others need the running service.
        sdktest::InstallSettings(sdktest::DeadServiceUrl(), c.serverDown ? sdktest::DeadServiceUrl() : services->BaseUrl());
        StartSdk();
        EXPECT_FALSE(PanelShown());
        EXPECT_TRUE(initialized);
        // Without a known place the flow ends as if consent had been given: both keys are 1
        // although no panel was shown.
        EXPECT_EQ(Stored("isGdrpAnswered"), 1);
        EXPECT_EQ(Stored("hasGdprConsent"), 1);
        EXPECT_TRUE(log.Contains("An error happened when trying to get country code : "));
        EXPECT_TRUE(log.Contains("[LM TrackingAuthorization] Couldn't retrieve localisation code !"));
        // The service's address is a setting that never reaches the log.
        EXPECT_FALSE(log.Contains(engine::UrlForLog(sdktest::DeadServiceUrl()))) << log.All();
        // UrlForLog() gives the form an address takes in the log, so the search is for that form
        // rather than the raw setting.
        EXPECT_FALSE(log.Contains(engine::UrlForLog(services->BaseUrl()))) << log.All();
    }
}

TEST(LocalisationUtilsTest, ConsentAppliesInTheListedCountriesAndCalifornia) {
    using sdk::LocalisationUtils;
    EXPECT_EQ(LocalisationUtils::GdprCountries().size(), 28u);
    EXPECT_TRUE(LocalisationUtils::IsGDPRApplied({"SE", ""}));
    // Codes are matched without regard to case.
    EXPECT_TRUE(LocalisationUtils::IsGDPRApplied({"us", "ca"}));
    EXPECT_FALSE(LocalisationUtils::IsGDPRApplied({"CH", ""}));
    // "CA" counts only as a region of the US. As a country code it is Canada, which is not listed,
    // so the two fields must not be mixed up.
    EXPECT_FALSE(LocalisationUtils::IsGDPRApplied({"CA", "US"}));
    // An empty location applies no consent rule, in line with the flow above that completes when
    // the place is unknown.
    EXPECT_FALSE(LocalisationUtils::IsGDPRApplied({"", ""}));
}

}  // namespace
