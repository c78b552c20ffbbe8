// The software mixer: gain, summing, resampling, looping, pause, weak handles, voice stealing,
// spatial fall-off, and that mixing allocates nothing while another thread changes voices.
#include "support/CountingAllocator.h"
#include "AudioTestSupport.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using audiotest::ConstantClip;
using audiotest::Mixed;
using audiotest::RampClip;
using engine::AudioMixer;
using engine::AudioVoiceSettings;

// Output frames per second. Frame counts written as plain numbers below rest on it being 48000:
// 4800 frames are 0.1 s and 2400 are 0.05 s.
constexpr int kRate = AudioMixer::kSampleRate;

// The comparison is exact rather than approximate: a clip of 1.0 samples times the volume must
// give the very same float, so a gain step that adds rounding fails here. The clip is far longer
// than the 512 frames mixed, so its end plays no part.
TEST(AudioMixer, ConstantClipMixesAtExactlyItsVolumeOnBothChannels) {
    struct Case {
        float volume;
        int channels;
    };
    for (const Case c : {Case{1.0f, 1}, Case{0.7f, 1}, Case{0.7f, 2}, Case{0.25f, 2}, Case{0.0f, 1}}) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", channels " << c.channels);
        AudioMixer mixer;
        AudioVoiceSettings s;
        s.volume = c.volume;
        ASSERT_TRUE(mixer.Play(ConstantClip(0.5f, 1.0f, c.channels), s));
        // Mixed fills its buffer with -99 before mixing, so a sample that Mix leaves unwritten
        // fails too, also in the case of volume 0.
        for (float sample : Mixed(mixer, 512)) ASSERT_EQ(sample, c.volume);
    }
}

TEST(AudioMixer, VoicesSumAndSilenceIsZero) {
    AudioMixer mixer;
    // With no voices, Mix still has to write zeros over the buffer's old contents.
    for (float sample : Mixed(mixer, 64)) ASSERT_EQ(sample, 0.0f);
    AudioVoiceSettings a, b;
    a.volume = 0.7f;
    b.volume = 0.2f;
    mixer.Play(ConstantClip(0.5f), a);
    mixer.Play(ConstantClip(0.5f, 1.0f, 2), b);
    // A mono and a stereo voice add up on both channels. The sum of 0.7 and 0.2 may round, hence
    // the tolerant comparison.
    for (float sample : Mixed(mixer, 256)) ASSERT_FLOAT_EQ(sample, 0.9f);
}

TEST(AudioMixer, PitchChangesSpeedSoTheVoiceEndsSoonerOrLater) {
    // A 0.5 s clip lasts 0.5 s / |pitch|; it is alive one frame before its end and gone at it.
    struct Case {
        float pitch;
        int framesToEnd;
    };
    // Pitch 2 uses up the clip's 24000 samples in 12000 output frames and pitch 0.5 in 48000. Only
    // the size of a negative pitch counts for the lifetime, so -1 ends when 1 does.
    for (const Case c : {Case{1.0f, kRate / 2}, Case{2.0f, kRate / 4}, Case{0.5f, kRate}, Case{-1.0f, kRate / 2}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
        AudioMixer mixer;
        AudioVoiceSettings s;
        s.pitch = c.pitch;
        auto voice = mixer.Play(ConstantClip(0.5f), s);
        // At pitch 2 this mixes 11998 frames and the later call the last 2, so the voice has to
        // end within those two frames.
        Mixed(mixer, c.framesToEnd - 2);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        Mixed(mixer, 2);
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
}

TEST(AudioMixer, ResamplesByLinearInterpolation) {
    AudioMixer mixer;
    AudioVoiceSettings s;
    // Each output frame moves a quarter of a sample. Frame 5 stands at 1.25, between samples 1 and
    // 2 of the ramp, and must read 1.25; picking the nearest sample would give 1.
    s.pitch = 0.25f;
    mixer.Play(RampClip(100), s);
    auto out = Mixed(mixer, 9);
    for (int f = 0; f < 9; ++f) EXPECT_FLOAT_EQ(out[2 * f], 0.25f * f) << "frame " << f;
}

TEST(AudioMixer, LoopingWrapsToTheStartInMixAndAdvance) {
    AudioMixer mixer;
    AudioVoiceSettings s;
    s.loop = true;
    auto voice = mixer.Play(RampClip(4), s);
    auto out = Mixed(mixer, 10);
    const float expected[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    // Output is interleaved, two floats a frame, so index 2 * f is the first channel of frame f.
    for (int f = 0; f < 10; ++f) EXPECT_EQ(out[2 * f], expected[f]) << "frame " << f;

    auto longer = mixer.Play(ConstantClip(0.5f), s);
    // A step of 36000 frames passes the end of the 24000-frame clip once and leaves 12000 frames,
    // or 0.25 s. The 4-frame voice wraps 9000 times in the same call, so one step may span many
    // clip lengths.
    mixer.Advance(kRate * 3 / 4);
    EXPECT_TRUE(mixer.IsPlaying(longer));
    EXPECT_NEAR(mixer.Time(longer), 0.25f, 1e-4f);
    EXPECT_TRUE(mixer.IsPlaying(voice));
}

TEST(AudioMixer, PauseHoldsPositionAndSilencesUntilUnpaused) {
    AudioMixer mixer;
    auto voice = mixer.Play(ConstantClip(0.5f));
    Mixed(mixer, 4800);
    mixer.Pause(voice);
    // A paused voice is not playing but still alive: its handle stays valid, which is what lets
    // Unpause find it again.
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_TRUE(mixer.IsAlive(voice));
    EXPECT_TRUE(mixer.IsPaused(voice));
    // One second is twice the clip's length, so a voice that kept moving under pause would end
    // here or in the Advance that follows.
    for (float sample : Mixed(mixer, 48000)) ASSERT_EQ(sample, 0.0f);
    mixer.Advance(48000);
    EXPECT_FLOAT_EQ(mixer.Time(voice), 0.1f);

    mixer.Unpause(voice);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    Mixed(mixer, 4800);
    EXPECT_FLOAT_EQ(mixer.Time(voice), 0.2f);
}

TEST(AudioMixer, MuteSilencesButTimeGoesOn) {
    AudioMixer mixer;
    auto voice = mixer.Play(ConstantClip(0.5f));
    mixer.SetMute(voice, true);
    for (float sample : Mixed(mixer, 2400)) ASSERT_EQ(sample, 0.0f);
    EXPECT_FLOAT_EQ(mixer.Time(voice), 0.05f);
    mixer.SetMute(voice, false);
    // Unmuting takes effect in full from the very next frame; a fade-in would fail this check.
    EXPECT_EQ(Mixed(mixer, 1)[0], 1.0f);
}

TEST(AudioMixer, SettersReachTheVoiceAndStateReadsThemBack) {
    AudioMixer mixer;
    auto voice = mixer.Play(RampClip(kRate));
    mixer.SetVolume(voice, 0.5f);
    mixer.SetPitch(voice, 2.0f);
    mixer.SetLoop(voice, true);
    // The setters change the voice at once, with no Mix in between: State must already show the
    // new values.
    mixer.SetTime(voice, 0.25f);
    mixer.SetPriority(voice, 7);
    auto state = mixer.State(voice);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->settings.volume, 0.5f);
    EXPECT_EQ(state->settings.pitch, 2.0f);
    EXPECT_TRUE(state->settings.loop);
    EXPECT_EQ(state->settings.priority, 7);
    EXPECT_FLOAT_EQ(state->settings.time, 0.25f);
    EXPECT_EQ(state->clip->Name(), "ramp");
    // Sample 12000 at half volume, then two frames on per output frame.
    auto out = Mixed(mixer, 2);
    EXPECT_FLOAT_EQ(out[0], 6000.0f);
    EXPECT_FLOAT_EQ(out[2], 6001.0f);

    // Out-of-range and non-finite values are clamped or ignored.
    mixer.SetVolume(voice, 5.0f);
    mixer.SetPitch(voice, std::nanf(""));
    mixer.SetTime(voice, 99.0f);
    state = mixer.State(voice);
    EXPECT_EQ(state->settings.volume, 1.0f);
    EXPECT_EQ(state->settings.pitch, 2.0f);
    // The volume is cut to 1, the NaN pitch leaves 2 in place, and time 99 stops at the clip's
    // length of 1 s. Although the voice loops, that time is not wrapped to 0 before the next mix.
    EXPECT_FLOAT_EQ(state->settings.time, 1.0f);
}

TEST(AudioMixer, StoppedOrEndedHandlesGoStaleAndNeverReachANewVoice) {
    AudioMixer mixer;
    auto first = mixer.Play(ConstantClip(0.5f));
    mixer.Stop(first);
    EXPECT_FALSE(mixer.IsPlaying(first));
    EXPECT_FALSE(mixer.IsAlive(first));
    // Queries on a stale handle answer with plain defaults: time 0, an empty state, not alive.
    EXPECT_EQ(mixer.Time(first), 0.0f);
    EXPECT_FALSE(mixer.State(first));
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);

    auto second = mixer.Play(ConstantClip(0.5f));  // takes the freed slot
    EXPECT_EQ(second.index, first.index);
    // The slot index is the same, yet the handles differ, so a handle must carry more than its
    // index.
    EXPECT_NE(second, first);
    // These three calls must do nothing. If they went by index alone, they would silence, pause
    // and stop the second voice, which the next two checks would show.
    mixer.SetVolume(first, 0.0f);
    mixer.Pause(first);
    mixer.Stop(first);
    EXPECT_TRUE(mixer.IsPlaying(second));
    EXPECT_EQ(Mixed(mixer, 1)[0], 1.0f);

    // A missing clip and one without samples both give a handle that tests false, and a default
    // handle is never playing.
    EXPECT_FALSE(mixer.Play(nullptr));
    EXPECT_FALSE(mixer.Play(engine::MakeAudioClip("empty", {})));
    EXPECT_FALSE(mixer.IsPlaying({}));
}

TEST(AudioMixer, OwnerTagsStopAndPauseTogether) {
    AudioMixer mixer;
    AudioVoiceSettings mine, other;
    mine.ownerTag = 5;
    other.ownerTag = 6;
    auto a = mixer.Play(ConstantClip(0.5f), mine);
    auto b = mixer.Play(ConstantClip(0.5f), mine);
    auto c = mixer.Play(ConstantClip(0.5f), other);
    mixer.PauseOwnedBy(5);
    EXPECT_TRUE(mixer.IsPaused(a) && mixer.IsPaused(b));
    EXPECT_TRUE(mixer.IsPlaying(c));
    mixer.UnpauseOwnedBy(5);
    EXPECT_TRUE(mixer.IsPlaying(a));
    mixer.StopOwnedBy(5);
    EXPECT_FALSE(mixer.IsAlive(a) || mixer.IsAlive(b));
    EXPECT_TRUE(mixer.IsAlive(c));
    // StopAll ignores owner tags; it ends the voice of tag 6 that StopOwnedBy(5) left alone.
    mixer.StopAll();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
}

TEST(AudioMixer, FullMixerGivesTheLeastImportantOldestVoiceAway) {
    audiotest::LogCatcher log;
    AudioMixer mixer;
    std::vector<engine::AudioVoiceHandle> voices;
    AudioVoiceSettings s;
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
        // A larger number means less important, so voice 3 at 200 is the first to be given away.
        s.priority = i == 3 ? 200 : 128;
        voices.push_back(mixer.Play(ConstantClip(0.1f), s));
    }
    // An equal priority is enough to take a slot. The first sound replaces voice 3 and becomes the
    // youngest at 128, so the second one takes voice 0.
    s.priority = 128;
    EXPECT_TRUE(mixer.Play(ConstantClip(0.1f), s));
    EXPECT_FALSE(mixer.IsAlive(voices[3]));  // least important goes first
    EXPECT_TRUE(mixer.Play(ConstantClip(0.1f), s));
    EXPECT_FALSE(mixer.IsAlive(voices[0]));  // then the oldest among equals
    EXPECT_TRUE(mixer.IsAlive(voices[1]));

    // 129 is less important than every voice now held at 128, so Play refuses, returns a handle
    // that tests false and leaves the others sounding.
    s.priority = 129;
    EXPECT_FALSE(mixer.Play(ConstantClip(0.1f), s));
    EXPECT_FALSE(mixer.Play(ConstantClip(0.1f), s));
    EXPECT_EQ(log.lines.size(), 1u);  // warned once, not per sound
    EXPECT_EQ(mixer.ActiveVoiceCount(), AudioMixer::kMaxVoices);
}

TEST(AudioMixer, SpatialBlendFadesWithDistanceToTheListener) {
    struct Case {
        float blend;
        float distance;
        float gain;
    };
    // Range 2..10: full inside 2, silent beyond 10, linear between; blend mixes with flat.
    for (const Case c : {Case{1, 1, 1}, Case{1, 6, 0.5f}, Case{1, 12, 0}, Case{0.5f, 12, 0.5f}, Case{0, 50, 1}}) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << ", distance " << c.distance);
        AudioMixer mixer;
        mixer.SetListenerPosition({0, 0, 3});
        AudioVoiceSettings s;
        s.spatialBlend = c.blend;
        // At distance 6 the gain is (10 - 6) / (10 - 2) = 0.5. At distance 12 the spatial part is
        // 0, and a blend of 0.5 mixes it with the flat gain of 1 to give 0.5.
        s.minDistance = 2;
        s.maxDistance = 10;
        // The source shares the listener's z of 3, so the distance is the x offset alone.
        // Measuring from the origin would give about 6.7 instead of 6 and fail.
        s.position = {c.distance, 0, 3};
        mixer.Play(ConstantClip(0.1f), s);
        EXPECT_FLOAT_EQ(Mixed(mixer, 1)[1], c.gain);
    }
}

// Advance (the device-less clock) moves on and ends the voices of every slot in use, also ones far
// above the lowest free slot; an ended voice keeps no clip, and a clip whose last owner it was is
// freed by the next CollectReleasedClips.
TEST(AudioMixer, AdvanceEndsVoicesInEverySlotAndLetsGoOfTheirClips) {
    AudioMixer mixer;
    const engine::AudioClipPtr kept = ConstantClip(0.01f);
    std::vector<engine::AudioVoiceHandle> voices;
    std::vector<std::weak_ptr<const engine::AudioClip>> fresh;
    for (int i = 0; i < 40; ++i) {
        if (i % 2) {
            voices.push_back(mixer.Play(kept));
        } else {
            engine::AudioClipPtr clip = ConstantClip(0.001f * (i + 1));  // the voice is its only owner
            // A weak pointer watches the clip without keeping it alive, so it can tell when the
            // mixer has let go.
            fresh.push_back(clip);
            voices.push_back(mixer.Play(std::move(clip)));
        }
    }
    for (int i = 0; i < 30; ++i) mixer.Stop(voices[i]);  // the lowest slots are free again
    // The test's own pointer plus the voices at 31, 33, 35, 37 and 39. Stop must drop its share of
    // the clip at once for this to hold.
    EXPECT_EQ(kept.use_count(), 1 + 5);
    mixer.Advance(kRate / 1000 * 20);  // 20 ms: voice 30 (31 ms) and the kept-clip ones (10 ms) live on
    // What remains are voices 30, 32, 34, 36 and 38, whose clips last 31 to 39 ms; the 10 ms clips
    // have run out.
    EXPECT_EQ(mixer.ActiveVoiceCount(), 5);
    EXPECT_TRUE(mixer.IsAlive(voices[30]));
    EXPECT_FALSE(mixer.IsAlive(voices[31]));
    EXPECT_EQ(kept.use_count(), 1);
    // 50 ms in total, past the longest clip of 39 ms.
    mixer.Advance(kRate / 1000 * 30);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
    mixer.CollectReleasedClips();
    for (const auto& clip : fresh) EXPECT_TRUE(clip.expired());
}

// IsPlaying answers without the lock; through seeded starts, stops, steals, pauses (one by one
// and by owner), ends in Advance and in Mix, it says for every handle ever made what the voice
// itself says.
TEST(AudioMixer, IsPlayingAgreesWithTheVoiceThroughEveryChange) {
    AudioMixer mixer;
    engine::Random::Seed(11);
    std::vector<engine::AudioVoiceHandle> handles;
    std::vector<float> out(64 * 2);
    int playing = 0, steals = 0;
    for (int step = 0; step < 3000; ++step) {
        // The upper bound of Range is exclusive, so the size itself is never picked. The list must
        // not be empty, which is why the first step is forced to be a Play.
        const auto pick = [&] { return handles[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(handles.size())))]; };
        // Gives 0 to 8: starts take two of the nine values, and 8 falls to the default case, Mix.
        const int op = handles.empty() ? 0 : engine::Random::Range(0, 9);
        const auto owner = static_cast<std::uint32_t>(engine::Random::Range(1, 4));
        switch (op) {
            case 0:
            case 1: {
                AudioVoiceSettings s;
                s.ownerTag = owner;
                s.paused = engine::Random::Range(0, 6) == 0;
                s.priority = engine::Random::Range(100, 140);  // a full mixer steals slots
                // About a quarter of the clips last 1 s and the rest 1 to 29 ms. The long ones
                // fill the mixer so that steals happen, while the short ones end in Advance and
                // Mix.
                const float seconds = engine::Random::Range(0, 4) == 0 ? 1.0f : 0.001f * static_cast<float>(engine::Random::Range(1, 30));
                // Has to be read before Play: a valid handle from a mixer that was already full
                // means another voice lost its slot.
                const bool full = mixer.ActiveVoiceCount() == AudioMixer::kMaxVoices;
                // Refused sounds are kept in the list as well, so the check below also covers
                // handles that never had a voice.
                handles.push_back(mixer.Play(ConstantClip(seconds), s));
                steals += full && handles.back();
                break;
            }
            case 2: mixer.Stop(pick()); break;
            case 3: mixer.Pause(pick()); break;
            case 4: mixer.Unpause(pick()); break;
            case 5: mixer.PauseOwnedBy(owner); break;
            case 6: mixer.UnpauseOwnedBy(owner); break;
            case 7: mixer.Advance(engine::Random::Range(1, 200)); break;
            default: mixer.Mix(out.data(), 64); break;
        }
        for (const engine::AudioVoiceHandle h : handles) {
            const auto state = mixer.State(h);
            // A stale handle has an empty state, which counts as not playing.
            ASSERT_EQ(mixer.IsPlaying(h), state && state->playing) << "step " << step;
            playing += mixer.IsPlaying(h);
        }
    }
    // Two handles that are both silent agree trivially, so the run must also have seen many
    // playing voices.
    EXPECT_GT(playing, 10000);
    EXPECT_GT(steals, 20) << "a full mixer gives slots away";
    EXPECT_FALSE(mixer.IsPlaying({}));
    EXPECT_FALSE(mixer.IsPlaying({1, 0}));
}

TEST(AudioMixer, MixAllocatesNothing) {
    AudioMixer mixer;
    AudioVoiceSettings s;
    // Looping keeps all 32 voices sounding through the 20 measured mixes; a 1000-sample clip would
    // otherwise end within the first few.
    s.loop = true;
    for (int i = 0; i < 32; ++i) {
        s.pitch = 0.5f + 0.05f * i;
        mixer.Play(i % 2 ? ConstantClip(0.3f) : RampClip(1000), s);
    }
    std::vector<float> out(512 * 2);
    // One mix runs before counting starts, so any one-time setup in it is not held against the
    // later ones.
    mixer.Mix(out.data(), 512);
    const std::uint64_t before = testsupport::AllocationCount();
    for (int i = 0; i < 20; ++i) mixer.Mix(out.data(), 512);
    mixer.Advance(512);
    EXPECT_EQ(testsupport::AllocationCount(), before);
}

TEST(AudioMixer, MixOnAnotherThreadWhileVoicesComeAndGo) {
    // No timing is asserted: this gives the sanitizers a real race to look at, and checks the
    // mixer's books balance afterwards.
    AudioMixer mixer;
    std::atomic<bool> done{false};
    // Until the join below, nothing may leave this function early, as a failed ASSERT would:
    // destroying a thread that is still joinable ends the program.
    std::thread audio([&] {
        std::vector<float> out(256 * 2);
        while (!done.load()) mixer.Mix(out.data(), 256);
    });
    std::vector<engine::AudioVoiceHandle> voices;
    for (int i = 0; i < 3000; ++i) {
        AudioVoiceSettings s;
        s.pitch = 1.0f + (i % 5);
        s.loop = i % 7 == 0;
        // A fresh clip per sound: its last owner is often the audio thread.
        voices.push_back(mixer.Play(ConstantClip(0.001f * (1 + i % 10)), s));
        // Half of the list back, many voices have already ended or been stolen, so Stop also meets
        // stale handles while the other thread mixes.
        if (i % 3 == 0) mixer.Stop(voices[i / 2]);
        // 0.5 ms lies inside even the shortest clip of 1 ms.
        if (i % 11 == 0) mixer.SetTime(voices[i], 0.0005f);
        mixer.CollectReleasedClips();
    }
    done.store(true);
    // Joining first means that no Mix is running during the final clean-up and that the thread's
    // reference to the mixer is no longer used when the mixer is destroyed.
    audio.join();
    // Looping voices never end by themselves, so they have to be stopped before the count can
    // reach 0.
    mixer.StopAll();
    mixer.CollectReleasedClips();
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
}

}  // namespace
