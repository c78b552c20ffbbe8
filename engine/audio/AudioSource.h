// engine/audio/AudioSource.h — a sound source component: one clip with volume, pitch, loop, mute,
// pause and a 2D/3D blend, played through the current AudioSystem's mixer.
//
// Settings live on the component; Play starts a fresh mixer voice with them and every setter also
// updates the playing voice. A copy (Instantiate) takes the settings, never the playing voice.
// Disabling or destroying the component stops its sound.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);

    const AudioClipPtr& Clip() const { return clip_; }
    void SetClip(AudioClipPtr clip) { clip_ = std::move(clip); }
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    bool Mute() const { return mute_; }
    void SetMute(bool mute);
    float SpatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    void SetDistanceRange(float minDistance, float maxDistance);
    float MinDistance() const { return minDistance_; }
    float MaxDistance() const { return maxDistance_; }
    int Priority() const { return priority_; }
    void SetPriority(int priority);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once on its own voice, independent of the source's own clip and position.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    bool IsPlaying() const;  // the source's own voice, not paused and not ended
    bool IsPaused() const;
    float Time() const;
    void SetTime(float seconds);

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    AudioVoiceSettings Settings() const;
    std::uint32_t OwnerTag() const { return Handle().index; }

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    int priority_ = 128;
    AudioVoiceHandle voice_;
};

}  // namespace engine
