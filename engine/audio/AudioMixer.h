// engine/audio/AudioMixer.h — the software mixer: a fixed set of voices rendered to stereo floats.
//
// Contents
//   AudioVoiceHandle    weak, generation-checked id of one playing voice
//   AudioVoiceSettings  everything a voice starts with
//   AudioVoiceState     a read-back of one live voice
//   AudioMixer          play / stop / pause / unpause, per-voice setters and queries, Mix, Advance
//
// A voice is one playback of one clip. It ends when a non-looping clip runs out or on Stop; its
// slot is then free and every handle to it reads as gone (IsAlive false, IsPlaying false, Time 0,
// setters do nothing). A sound source component keeps its own settings and starts a new voice on
// each Play, so it is a thin shell over these operations.
//
// Semantics
//   volume        0..1 (clamped); mute silences without stopping, the voice keeps its position
//   pitch         -3..3 (clamped), a speed factor: pitch 2 plays an octave up in half the time;
//                 resampled by linear interpolation; negative plays backwards, 0 holds in place
//   time          seconds into the clip, settable (clamped to the clip)
//   pause         holds the position; a paused voice is alive but IsPlaying reads false, which is
//                 how a caller tells "paused" from "ended" (IsAlive)
//   priority      0 (most important) .. 256; when every slot is busy a new voice takes the slot
//                 of the least important one (the oldest among equals) unless that one matters more
//   spatial blend 0 plays flat; 1 attenuates fully by distance to the listener, linearly from
//                 full volume at the minimum distance to silence at the maximum distance
//   owner tag     lets a source stop or pause all voices it started at once
//
// Threads: every member may be called from any thread. `Mix` is meant for the audio device's
// callback: it allocates nothing and holds the mixer's lock only to copy the voices out and to
// write their positions back, never while rendering. A clip whose last voice ended inside Mix or
// Advance is handed to the next main-thread call (`CollectReleasedClips`, done by Play and by
// AudioSystem every frame, right after its Advance), so a clip's memory is normally freed on the
// main thread and never under the lock.
#pragma once

#include "engine/audio/AudioClip.h"

#include <glm/vec3.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace engine {

struct AudioVoiceHandle {
    std::uint32_t index = 0;  // slot + 1; 0 is the null handle
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(AudioVoiceHandle, AudioVoiceHandle) = default;
};

struct AudioVoiceSettings {
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool paused = false;  // start held at `time` until Unpause
    float time = 0.0f;    // start position in seconds; with a negative pitch 0 means "from the end"
    int priority = 128;
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    glm::vec3 position{0.0f};
    std::uint32_t ownerTag = 0;  // 0: no owner
};

struct AudioVoiceState {
    AudioClipPtr clip;
    AudioVoiceSettings settings;  // `settings.time` is the current position in seconds
    bool playing = false;         // alive and not paused
};

class AudioMixer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kMaxVoices = 64;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Starts a voice; a null or empty clip starts nothing and returns the null handle, as does a
    // full mixer whose voices all matter more than this one (with a warning in the log).
    AudioVoiceHandle Play(AudioClipPtr clip, const AudioVoiceSettings& settings = {});

    void Stop(AudioVoiceHandle voice);
    void StopAll();
    void StopOwnedBy(std::uint32_t ownerTag);
    void Pause(AudioVoiceHandle voice);
    void Unpause(AudioVoiceHandle voice);
    void PauseOwnedBy(std::uint32_t ownerTag);
    void UnpauseOwnedBy(std::uint32_t ownerTag);

    void SetVolume(AudioVoiceHandle voice, float volume);
    void SetPitch(AudioVoiceHandle voice, float pitch);
    void SetLoop(AudioVoiceHandle voice, bool loop);
    void SetMute(AudioVoiceHandle voice, bool mute);
    void SetTime(AudioVoiceHandle voice, float seconds);
    void SetPriority(AudioVoiceHandle voice, int priority);
    void SetSpatialBlend(AudioVoiceHandle voice, float blend);
    void SetDistanceRange(AudioVoiceHandle voice, float minDistance, float maxDistance);
    void SetPosition(AudioVoiceHandle voice, glm::vec3 position);
    void SetListenerPosition(glm::vec3 position);

    bool IsAlive(AudioVoiceHandle voice) const;    // playing or paused
    bool IsPlaying(AudioVoiceHandle voice) const;  // alive and not paused
    bool IsPaused(AudioVoiceHandle voice) const;
    float Time(AudioVoiceHandle voice) const;      // seconds into the clip; 0 once gone
    std::optional<AudioVoiceState> State(AudioVoiceHandle voice) const;
    int ActiveVoiceCount() const;

    // Renders `frames` frames of interleaved stereo into `out` (overwritten, not added to) and
    // moves every unpaused voice on by as much. The sum is not limited; the device output clamps.
    void Mix(float* out, int frames);
    // Moves voices on by `frames` output frames without rendering (outputs with no device).
    void Advance(int frames);
    // Frees, on the calling thread, clips whose last user was a voice that ended on the audio thread.
    void CollectReleasedClips();

private:
    struct Voice {
        AudioClipPtr clip;
        std::uint32_t generation = 0;
        bool active = false;
        AudioVoiceSettings settings;  // settings.time unused here: `position` is the truth
        double position = 0.0;        // in clip frames
        std::uint32_t seekSerial = 0; // bumped by every position change made outside Mix
        std::uint64_t startOrder = 0;
    };

    Voice* Find(AudioVoiceHandle voice);
    const Voice* Find(AudioVoiceHandle voice) const;
    int ChooseSlotLocked(int priority);
    float GainLocked(const Voice& voice) const;
    void EndLocked(Voice& voice);
    // Writes the slot's entry of `playing_`; called wherever a voice starts, ends, pauses or
    // unpauses.
    void PublishLocked(const Voice& voice);
    // Moves `clip` to the clips CollectReleasedClips frees when it is their last reference.
    void ReleaseLocked(AudioClipPtr& clip);

    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_;  // fixed storage, so Mix never allocates
    // Per slot, the generation of its voice while that is alive and not paused, else 0 (no voice
    // has generation 0): IsPlaying, asked of every sounding source every frame, reads it without
    // the lock.
    std::array<std::atomic<std::uint32_t>, kMaxVoices> playing_{};
    glm::vec3 listener_{0.0f};
    std::uint64_t startCounter_ = 0;
    // Slots at and above this one were never used (a free slot is taken lowest first), so the
    // per-frame walks stop here.
    int slotsInUse_ = 0;
    bool warnedFull_ = false;

    // Clips whose last reference an ended voice held; freed by CollectReleasedClips.
    static constexpr int kReleasedCapacity = 4 * kMaxVoices;
    std::array<AudioClipPtr, kReleasedCapacity> released_;
    std::atomic<int> releasedCount_{0};  // written under the lock; read without it to skip an empty collect
};

}  // namespace engine
