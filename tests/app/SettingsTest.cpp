// The HUD's settings through the automation protocol: the gear unfolds sound, music and vibration
// switches that act at once (the audio layers, the haptics switch) and are there again after a
// restart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "content/audio/SoundSynth.h"
#include "engine/audio/AudioSource.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"
#include "framework/audio/BackgroundMusic.h"
#include "platform/haptics/HapticsDevice.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

// Start of each switch's path: kRow + "Sound" + "/Toggle". It is a plain char pointer, so one side
// of the first + must be a std::string.
constexpr const char* kRow = "UI/HUD/Settings/Row/";

// Each Launch builds a new game on the same `dir`, which is how a restart is played within one
// process. The haptics device is set globally and belongs to the fixture, so the game is destroyed
// before the device is unset.
class Settings : public ::testing::Test {
protected:
    Settings() { platform::HapticsDevice::SetCurrent(&haptics); }
    ~Settings() override {
        game.reset();
        platform::HapticsDevice::SetCurrent(nullptr);
    }
    void Launch() {
        // The old game must be gone first; assignment alone would build the new one on the same
        // folder while the old one still lived.
        game.reset();
        game = std::make_unique<miningtest::Game>(dir.Path());
        // Set before the level starts, because during the walkthrough the buy button can ignore
        // taps, and the haptics checks need those taps.
        Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
        ASSERT_TRUE(game->StartLevel());
        Send({{"cmd", "advance"}, {"seconds", 1}});
    }
    json Send(const json& c) { return game->Send(c); }
    void Tap(const std::string& path) {
        // A fatal failure only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", path}})["ok"]) << path;
        Send({{"cmd", "advance"}, {"seconds", 0.5}});
    }
    bool SwitchOn(const char* name) {
        const json object = Send({{"cmd", "find"}, {"path", std::string(kRow) + name + "/Toggle"}})["object"];
        for (const json& c : object["components"])
            if (c["type"] == "Toggle") return c["isOn"].get<bool>();
        // ASSERT cannot be used in a function that returns a value, so a missing toggle is
        // recorded here and false is returned.
        ADD_FAILURE() << "no toggle " << name;
        return false;
    }
    engine::AudioSource* Music() {
        framework::AudioStream* stream = framework::BackgroundMusic::Playing();
        return stream ? stream->Source() : nullptr;
    }
    // A one-shot effect as game code plays it: is its source muted?
    bool EffectsMuted() {
        // Played first so that the default group has a stream for this clip to be found by.
        framework::AudioClipExtensions::Play(content::SoundSynth::Clips().HitClip);
        framework::AudioStream* stream =
            framework::AudioGroupManager::Instance()->DefaultGroup()->GetStreamByClip(content::SoundSynth::Clips().HitClip);
        EXPECT_NE(stream, nullptr);
        // A missing stream or source gives false, the same as "not muted"; for the stream, the
        // check above still fails the test.
        return stream && stream->Source() && stream->Source()->Mute();
    }

    platform::RecordingHapticsDevice haptics{false};
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<miningtest::Game> game;
};

TEST_F(Settings, TheSwitchesMuteSoundAndMusicStopVibrationAndSurviveARestart) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NE(Music(), nullptr) << "the level plays its music";
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_FALSE(Music()->Mute());
    EXPECT_FALSE(EffectsMuted());
    // The switches sit in the row the gear unfolds, so this tap comes before theirs.
    ASSERT_NO_FATAL_FAILURE(Tap("UI/HUD/Settings/Gear"));

    ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRow) + "Sound/Toggle"));
    EXPECT_TRUE(EffectsMuted()) << "effects are muted at once";
    EXPECT_FALSE(Music()->Mute()) << "the music is a switch of its own";
    ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRow) + "Music/Toggle"));
    EXPECT_TRUE(Music()->Mute());

    const std::uint64_t felt = haptics.PlayedCount();
    ASSERT_NO_FATAL_FAILURE(Tap("UI/HUD/BuyButton"));
    EXPECT_GT(haptics.PlayedCount(), felt) << "a button gives a haptic while vibration is on";
    ASSERT_NO_FATAL_FAILURE(Tap(std::string(kRow) + "Vibration/Toggle"));
    // Read after the Vibration tap and its half second, so a haptic from that tap itself counts in
    // the baseline and not against the switch.
    const std::uint64_t off = haptics.PlayedCount();
    ASSERT_NO_FATAL_FAILURE(Tap("UI/HUD/BuyButton"));
    Send({{"cmd", "advance"}, {"seconds", 5}});  // strikes and buys would buzz
    EXPECT_EQ(haptics.PlayedCount(), off) << "vibration is off";

    Send({{"cmd", "quit"}});
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_TRUE(SwitchOn("Sound")) << "on means muted";
    EXPECT_TRUE(SwitchOn("Music"));
    EXPECT_FALSE(SwitchOn("Vibration")) << "on means vibration enabled";
    EXPECT_TRUE(EffectsMuted());
    ASSERT_NE(Music(), nullptr);
    EXPECT_TRUE(Music()->Mute());
    // The switch is checked in the saved number too, not only in what the toggle shows.
    EXPECT_EQ(game->Int("TapticEnabled"), 0);
}

}  // namespace
