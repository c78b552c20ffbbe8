// Haptics: the type-to-pattern table, the checks in front of the client, the persisted switch,
// the click button and the entry point that works without a service.
#include <gtest/gtest.h>

#include "framework/haptics/TapticManager.h"
#include "FrameworkTestSupport.h"

using namespace framework;
using platform::HapticPattern;

namespace {

// Runs haptic requests from the manager through the client to a recording device, whose records
// the tests read. The client's name is put into the settings before a manager exists.
// CreateHaptics adds the JSON and data services first, then the manager.
class Haptics : public frameworktest::FrameworkTest {
protected:
    Haptics() { settings->optionalManagers.tapticClient = "PatternTapticClient"; }
    TapticManager* CreateHaptics() {
        CreateDataServices();
        return CreateService<TapticManager>("TapticManager");
    }
    std::size_t Played() const { return haptics.Records().size(); }
    // Needs at least one record, since back() on an empty container is undefined; check Played()
    // first.
    HapticPattern LastPattern() const { return haptics.Records().back().pattern; }
};

// Works on plain integers so that values outside the enumeration, such as 8, 100 and -1, can be
// tried; they map to None.
TEST(PatternTapticClient, MapsEveryTypeToItsPattern) {
    const std::pair<int, HapticPattern> table[] = {
        {0, HapticPattern::LightImpact}, {1, HapticPattern::MediumImpact}, {2, HapticPattern::HeavyImpact},
        {3, HapticPattern::Success},     {4, HapticPattern::Warning},      {5, HapticPattern::Failure},
        {6, HapticPattern::MediumImpact},  // Selection is not the plug-in's selection pattern
        {7, HapticPattern::SoftImpact},  {8, HapticPattern::None},         {100, HapticPattern::None},
        {-1, HapticPattern::None},
    };
    for (auto [value, pattern] : table)
        EXPECT_EQ(PatternTapticClient::PatternFor(static_cast<TapticType>(value)), pattern) << value;
}

TEST_F(Haptics, TheClientPlaysOnTheDeviceWithTheFixedOptions) {
    TapticManager* manager = CreateHaptics();
    ASSERT_NE(manager->Client(), nullptr);
    TapticManager::Call(TapticType::NotificationSuccess);
    ASSERT_EQ(Played(), 1u);
    const auto& played = haptics.Records().back();
    EXPECT_EQ(played.pattern, HapticPattern::Success);
    EXPECT_TRUE(played.defaultToRegularVibrate);
    EXPECT_FALSE(played.alsoRumble);
    EXPECT_EQ(played.controllerId, -1);
}

// Each row builds all the services anew, changes one or two conditions, sends one request and
// removes the services again.
TEST_F(Haptics, RequestsAreDroppedUnlessEveryCheckPasses) {
    struct Case {
        const char* what;
        bool playerSwitch;
        bool settingsFlag;
        bool clientPresent;
        bool plays;
    };
    const Case cases[] = {
        {"all on", true, true, true, true},
        {"player switched off", false, true, true, false},
        {"player off, flag off", false, false, true, false},
        {"settings flag off", true, false, true, false},
        {"client destroyed", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device outlives the rows, so the previous row's record must go.
        haptics.ClearRecords();
        TapticManager* manager = CreateHaptics();
        // Set in every row, because the switch is persisted and the store is shared: an earlier
        // false would otherwise carry over.
        manager->SetTapticEnabled(c.playerSwitch);
        // Changed after the manager was created, so the flag has to be read for each request.
        settings->optionalManagers.tapticEnabled = c.settingsFlag;
        // The request follows without a frame between, so the manager must notice a client that
        // was destroyed only just now.
        if (!c.clientPresent) engine::Destroy(manager->Client()->gameObject());
        TapticManager::Call(TapticType::ImpactLight);
        EXPECT_EQ(Played(), c.plays ? 1u : 0u);
        for (const char* name : {"TapticManager", "DataManager", "JsonManager"}) engine::Destroy(eng->Find(name));
        // Lets the destruction finish before the next row, whose manager would otherwise meet the
        // old one and remove itself as a duplicate.
        Frames(1);
    }
}

// An empty client name is a valid setting: the request is dropped and nothing is logged.
TEST_F(Haptics, NoConfiguredClientDropsRequestsSilently) {
    settings->optionalManagers.tapticClient.clear();
    TapticManager* manager = CreateHaptics();
    manager->Play(TapticType::ImpactHeavy);
    EXPECT_EQ(Played(), 0u);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(Haptics, TheSwitchIsPersistedAndAnnouncedOnEveryAssignment) {
    TapticManager* manager = CreateHaptics();
    EXPECT_TRUE(manager->TapticEnabled());  // fresh install
    std::vector<bool> announced;
    manager->OnTapticEnabled.Add([&](bool on) { announced.push_back(on); });
    // The switch is already on, yet the call must still write and announce. The default of -1
    // below tells a missing key from a stored 0 or 1.
    manager->SetTapticEnabled(true);
    EXPECT_EQ(store.GetInt("TapticEnabled", -1), 1);  // written although unchanged
    manager->SetTapticEnabled(false);
    EXPECT_EQ(store.GetInt("TapticEnabled", -1), 0);
    EXPECT_FALSE(manager->TapticEnabled());
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

// The static entry point has to cope with a null Instance.
TEST_F(Haptics, WithoutAServiceTheEntryPointDoesNothing) {
    CreateDataServices();
    TapticManager::Call(TapticType::Selection);
    EXPECT_EQ(TapticManager::Instance(), nullptr);
    EXPECT_EQ(Played(), 0u);
}

// The second manager gives way while it is being added: no frame runs before the checks, and the
// first stays the instance.
TEST_F(Haptics, ASecondManagerDeactivatesAndDestroysItself) {
    TapticManager* first = CreateHaptics();
    engine::GameObject* second = engine::GameObject::Create("TapticManager");
    second->AddComponent<TapticManager>();
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(TapticManager::Instance(), first);
}

// Selection plays MediumImpact, as in row 6 of the mapping table.
TEST_F(Haptics, AButtonWithTheDefaultTypePlaysSelection) {
    CreateHaptics();
    auto* button = engine::GameObject::Create("Button")->AddComponent<TapticButton>();
    EXPECT_EQ(button->tapticType, TapticType::Selection);
    button->PlayHaptic();
    ASSERT_EQ(Played(), 1u);
    EXPECT_EQ(LastPattern(), HapticPattern::MediumImpact);
}

// 70 plays with 64 records kept drop plays 0 to 5, so the oldest left is play 6, counted from
// zero. PlayedCount still reports all 70.
TEST(RecordingHapticsDevice, KeepsTheLatestRecordsAndCountsAll) {
    platform::RecordingHapticsDevice device(false);
    for (int i = 0; i < 70; ++i) device.PlayPattern(static_cast<HapticPattern>(i % 10), {});
    EXPECT_EQ(device.PlayedCount(), 70u);
    ASSERT_EQ(device.Records().size(), platform::RecordingHapticsDevice::kKeptRecords);
    EXPECT_EQ(device.Records().back().pattern, HapticPattern::None);  // 69 % 10
    EXPECT_EQ(device.Records().front().pattern, HapticPattern::HeavyImpact);  // play number 6
}

// Having no controller is no error, and a None pattern counts as a play too.
TEST(RecordingHapticsDevice, RumblingWithoutAControllerOnlyRecords) {
    platform::RecordingHapticsDevice device(true);
    device.PlayPattern(HapticPattern::HeavyImpact, {});
    device.PlayPattern(HapticPattern::None, {});
    EXPECT_EQ(device.PlayedCount(), 2u);
}

}  // namespace
