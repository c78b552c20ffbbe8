// Outputs: the null output keeps time from frame deltas; the SDL output opens the dummy driver
// and falls back to silence (still keeping time) when no driver will start; the current system.
#include "AudioTestSupport.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using audiotest::ConstantClip;
using engine::AudioMixer;

// Sets SDL_AUDIODRIVER for one scope.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (previous_) {
            setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    std::optional<std::string> previous_;
};

// A 0.5 s clip is still playing after 29 frames of 1/60 s and has ended after the 30th.
void ExpectHalfSecondClipEndsOnTime(engine::AudioOutput& output, AudioMixer& mixer) {
    auto voice = mixer.Play(ConstantClip(0.5f));
    for (int frame = 0; frame < 29; ++frame) output.Advance(1.0f / 60.0f);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_NEAR(mixer.Time(voice), 29.0f / 60.0f, 1e-4f);
    output.Advance(1.0f / 60.0f);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(NullAudioOutput, AdvancesVoicesByFrameTime) {
    AudioMixer mixer;
    engine::NullAudioOutput output(mixer);
    EXPECT_FALSE(output.IsDeviceOpen());
    ExpectHalfSecondClipEndsOnTime(output, mixer);

    // Odd frame times add up without drift; bad ones are ignored.
    auto voice = mixer.Play(ConstantClip(2.0f));
    for (float dt : {0.7f, 0.0f, -1.0f, std::nanf(""), 0.3f}) output.Advance(dt);
    EXPECT_NEAR(mixer.Time(voice), 1.0f, 1.0f / AudioMixer::kSampleRate);
    for (int i = 0; i < 1000; ++i) output.Advance(0.001f);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(SdlAudioOutput, OpensTheDummyDriver) {
    ScopedAudioDriver driver("dummy");
    audiotest::LogCatcher log;
    AudioMixer mixer;
    {
        engine::SdlAudioOutput output(mixer);
        EXPECT_TRUE(output.IsDeviceOpen());
        EXPECT_EQ(output.DriverName(), "dummy");
        EXPECT_TRUE(log.lines.empty());
        // With a device the callback keeps time; a frame's Advance does not move voices.
        auto voice = mixer.Play(ConstantClip(5.0f));
        EXPECT_TRUE(mixer.IsPlaying(voice));
    }
    // Closing the device stopped the callback: the mixer is the caller's again.
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1);
}

TEST(SdlAudioOutput, FallsBackToSilenceThatStillKeepsTime) {
    ScopedAudioDriver driver("no-such-driver");
    audiotest::LogCatcher log;
    AudioMixer mixer;
    engine::SdlAudioOutput output(mixer);
    EXPECT_FALSE(output.IsDeviceOpen());
    EXPECT_TRUE(output.DriverName().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("silent"), std::string::npos);
    ExpectHalfSecondClipEndsOnTime(output, mixer);
    EXPECT_EQ(log.lines.size(), 1u);  // one warning, not one per frame
}

TEST(AudioSystem, CurrentIsTheInstalledSystemOrASilentFallback) {
    engine::AudioSystem& fallback = engine::AudioSystem::Current();
    EXPECT_FALSE(fallback.Output().IsDeviceOpen());
    {
        engine::ScopedAudioSystem scoped;
        EXPECT_EQ(&engine::AudioSystem::Current(), &scoped.System());
        auto voice = scoped.Mixer().Play(ConstantClip(0.5f));
        engine::AudioSystem::Current().Advance(0.5f);
        EXPECT_FALSE(scoped.Mixer().IsPlaying(voice));
        {
            engine::ScopedAudioSystem inner;
            EXPECT_EQ(&engine::AudioSystem::Current(), &inner.System());
        }
        EXPECT_EQ(&engine::AudioSystem::Current(), &scoped.System());
    }
    EXPECT_EQ(&engine::AudioSystem::Current(), &fallback);
}

}  // namespace
