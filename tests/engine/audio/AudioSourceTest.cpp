// A sound source and its voice: the source sends the mixer only the settings that change, and its
// voice sounds, sample for sample, as one that was sent every setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "AudioTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "support/EngineFixture.h"

namespace {

using engine::AudioMixer;
using engine::AudioVoiceSettings;

class Source : public testsupport::EngineTest {
protected:
    engine::ScopedAudioSystem audio;
};

// Seeded setters (the same values again, -0 and +0, NaNs of two kinds, out of range), plays and
// stops; after each, 32 frames of the source's mixer and of a mixer sent every setting as the
// source keeps it are compared as bytes.
TEST_F(Source, ItsVoiceSoundsAsIfEverySettingWereSentAgain) {
    const engine::AudioClipPtr clip = audiotest::RampClip(6000);
    auto* source = engine::GameObject::Create("Speaker")->AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    AudioMixer reference;
    engine::AudioVoiceHandle voice;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.5f, 0.5f, -0.0f, 0.0f, 1.0f, 2.0f, -3.0f, 0.25f, nan, -nan, 0.75f};
    engine::Random::Seed(29);
    std::vector<float> heard(64), sent(64);
    int sounding = 0;
    for (int step = 0; step < 600; ++step) {
        const float value = values[engine::Random::Range(0, static_cast<int>(std::size(values)))];
        switch (engine::Random::Range(0, 7)) {
            case 0:
                source->SetVolume(value);
                reference.SetVolume(voice, source->Volume());
                break;
            case 1:
                source->SetPitch(value);
                reference.SetPitch(voice, source->Pitch());
                break;
            case 2:
                source->SetMute(engine::Random::Range(0, 2) == 0);
                reference.SetMute(voice, source->Mute());
                break;
            case 3:
                source->SetLoop(engine::Random::Range(0, 2) == 0);
                reference.SetLoop(voice, source->Loop());
                break;
            case 4: {
                source->Play();
                AudioVoiceSettings s;
                s.volume = source->Volume();
                s.pitch = source->Pitch();
                s.loop = source->Loop();
                s.mute = source->Mute();
                reference.Stop(voice);
                voice = reference.Play(clip, s);
                break;
            }
            case 5:
                if (engine::Random::Range(0, 4) == 0) {
                    source->Stop();
                    reference.Stop(voice);
                }
                break;
            default: break;
        }
        audio.Mixer().Mix(heard.data(), 32);
        reference.Mix(sent.data(), 32);
        ASSERT_EQ(std::memcmp(heard.data(), sent.data(), heard.size() * sizeof(float)), 0) << "step " << step;
        ASSERT_EQ(source->IsPlaying(), reference.IsPlaying(voice)) << "step " << step;
        sounding += std::any_of(heard.begin(), heard.end(), [](float v) { return v != 0.0f; });
    }
    EXPECT_GT(sounding, 60);
}

}  // namespace
