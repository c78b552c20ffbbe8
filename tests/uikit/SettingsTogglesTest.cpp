// The sound and haptics switches against the framework services they drive and persist through.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"
#include "framework/audio/SFXManager.h"
#include "framework/haptics/TapticManager.h"
#include "framework/services/TimeManager.h"
#include "uikit/ImageSpriteToggle.h"
#include "uikit/SettingsToggleButton.h"
#include "UikitTestSupport.h"

using namespace uikit;

namespace {

// Switches are built by MakeSwitch and pressed through Click, which works with or without audio.
// Only tests that call StartAudio can hear a click.
class SettingsToggles : public uikittest::UikitTest {
protected:
    SettingsToggles() {
        // Playback advances with the simulated frames, on unscaled time, so a sound plays out as
        // the test runs its frames.
        eng->SetPhaseHook(engine::Phase::Audio, [this] { audio.System().Advance(eng->UnscaledDeltaTime()); });
    }
    // Values a test wants the services to find, such as a stored mute, have to be in the store
    // before this call.
    void StartAudio() {
        CreateService<framework::TimeManager>("TimeManager");
        CreateDataServices();
        CreateService<framework::AudioGroupManager>("AudioGroupManager");
        CreateService<framework::AudioSettingsManager>("AudioSettingsManager");
        CreateService<framework::AudioStreamManager>("AudioStreamManager");
        sfx = CreateService<framework::SFXManager>("SFXManager");
        // Click finds the playing stream by this very clip.
        sfx->ButtonClip = engine::MakeAudioClip("click", std::vector<float>(4800, 0.5f));
    }
    // A switch as the settings panel builds it: toggle, sprite toggle in its on look, behaviour.
    template <class Behaviour>
    engine::Toggle* MakeSwitch(const char* name, const char* onSprite, const char* offSprite) {
        engine::GameObject* o = Element(name)->gameObject();
        // Overwritten by each call, so image shows the look of the switch built last.
        image = o->AddComponent<engine::Image>(onSprite);
        auto* toggle = o->AddComponent<engine::Toggle>();
        o->AddComponent<ImageSpriteToggle>()->offTogglSprite = offSprite;
        // Added last, when the toggle and the sprite toggle it works with are already on the
        // object.
        o->AddComponent<Behaviour>();
        Frames(1);  // Start reads the service
        return toggle;
    }
    // Clicks, then lets the sprite transition finish; true when the click sound was heard.
    bool Click(engine::Toggle* toggle) {
        engine::PointerEventData e;
        toggle->OnPointerClick(e);
        // Looked up before any frame runs, so a short click cannot have ended yet. Without
        // StartAudio there is no sfx, the lookup is skipped and the result is false.
        framework::AudioStream* s =
            sfx ? framework::AudioGroupManager::Instance()->GetStreamByClip(sfx->ButtonClip) : nullptr;
        // A muted source can still be playing, so playing alone does not count as heard.
        const bool heard = s && s->Source() && s->Source()->IsPlaying() && !s->Source()->Mute();
        Seconds(0.4);
        return heard;
    }

    engine::ScopedAudioSystem audio;
    framework::SFXManager* sfx = nullptr;
    engine::Image* image = nullptr;
};

TEST_F(SettingsToggles, SoundSwitchFlipsAndPersistsTheMasterMute) {
    store.SetInt("AudioMasterMuted", 1);  // muted in an earlier session
    StartAudio();
    engine::Toggle* toggle = MakeSwitch<SoundToggleButton>("Sound", "sound_on", "sound_off");
    EXPECT_TRUE(toggle->IsOn()) << "on means muted";
    // The switch is built in its on look, so the change to the off sprite needs time to finish
    // before it is read.
    Seconds(0.4);
    EXPECT_EQ(image->SpriteName(), "sound_off");

    // The toggle runs the opposite way to its icon: on means muted and shows "sound_off". The
    // click must lift the mute at once, since Click samples the sound before it waits.
    EXPECT_TRUE(Click(toggle)) << "unmuting: the click is heard";
    auto& master = framework::AudioSettingsManager::Instance()->Settings();
    EXPECT_FALSE(master.Mute());
    EXPECT_FALSE(toggle->IsOn());
    // The default of -1 tells a key that was not written from a stored 0.
    EXPECT_EQ(store.GetInt("AudioMasterMuted", -1), 0);
    EXPECT_EQ(image->SpriteName(), "sound_on");

    EXPECT_FALSE(Click(toggle)) << "muting: the click is silent";
    EXPECT_TRUE(master.Mute());
    EXPECT_EQ(store.GetInt("AudioMasterMuted", -1), 1);
    EXPECT_EQ(image->SpriteName(), "sound_off");
}

TEST_F(SettingsToggles, HapticsSwitchPersistsAndIsFeltOnlyWhenSwitchedOn) {
    // Chosen before the manager is created; the pulses are then counted through haptics.
    settings->optionalManagers.tapticClient = "PatternTapticClient";
    CreateDataServices();
    auto* manager = CreateService<framework::TapticManager>("TapticManager");
    engine::Toggle* toggle = MakeSwitch<TapticToggleButton>("Haptics", "haptics_on", "haptics_off");
    EXPECT_TRUE(toggle->IsOn()) << "haptics are on in a fresh install";

    Click(toggle);
    EXPECT_FALSE(manager->TapticEnabled());
    EXPECT_EQ(store.GetInt("TapticEnabled", -1), 0);
    // Also shows that building the switch and reading its first state played nothing.
    EXPECT_EQ(haptics.PlayedCount(), 0u);
    EXPECT_EQ(image->SpriteName(), "haptics_off");

    Click(toggle);
    EXPECT_EQ(store.GetInt("TapticEnabled", -1), 1);
    // Stops the test here on a mismatch, because back() on an empty list is undefined.
    ASSERT_EQ(haptics.PlayedCount(), 1u);
    EXPECT_EQ(haptics.Records().back().pattern,
              framework::PatternTapticClient::PatternFor(framework::TapticType::ImpactMedium));
    EXPECT_EQ(image->SpriteName(), "haptics_on");
}

TEST_F(SettingsToggles, HapticsSwitchReadsTheStoredValueWithoutTheHapticsService) {
    // No TapticManager is created in this test, so the switch has to take its state from the store
    // and write the new value there itself.
    store.SetInt("TapticEnabled", 0);
    CreateDataServices();
    engine::Toggle* toggle = MakeSwitch<TapticToggleButton>("Haptics", "haptics_on", "haptics_off");
    EXPECT_FALSE(toggle->IsOn());
    Click(toggle);
    EXPECT_EQ(store.GetInt("TapticEnabled", -1), 1);
}

}  // namespace
