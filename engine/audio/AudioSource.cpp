#include "engine/audio/AudioSource.h"

#include <bit>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
AudioMixer& mixer() { return AudioSystem::Current().Mixer(); }
}  // namespace

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_),
      spatialBlend_(other.spatialBlend_),
      minDistance_(other.minDistance_),
      maxDistance_(other.maxDistance_),
      priority_(other.priority_) {}

AudioVoiceSettings AudioSource::Settings() const {
    AudioVoiceSettings s;
    s.volume = volume_;
    s.pitch = pitch_;
    s.loop = loop_;
    s.mute = mute_;
    s.priority = priority_;
    s.spatialBlend = spatialBlend_;
    s.minDistance = minDistance_;
    s.maxDistance = maxDistance_;
    if (gameObject()) s.position = gameObject()->transform().Position();
    s.ownerTag = OwnerTag();
    return s;
}

// The playing voice took these values at Play and takes every change made here, and nothing else
// sets them on it: a value with the same bits as the kept one would leave the voice as it is (the
// mixer keeps a voice's value when handed NaN), so it is not sent. A stream sets them again at
// every update of its layers.
namespace {
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
}  // namespace

void AudioSource::SetVolume(float volume) {
    const float clamped = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    if (SameBits(clamped, volume_)) return;
    volume_ = clamped;
    mixer().SetVolume(voice_, volume_);
}
void AudioSource::SetPitch(float pitch) {
    if (SameBits(pitch, pitch_)) return;
    pitch_ = pitch;
    mixer().SetPitch(voice_, pitch_);
}
void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    mixer().SetLoop(voice_, loop_);
}
void AudioSource::SetMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    mixer().SetMute(voice_, mute_);
}
void AudioSource::SetSpatialBlend(float blend) {
    spatialBlend_ = blend;
    mixer().SetSpatialBlend(voice_, blend);
}
void AudioSource::SetDistanceRange(float minDistance, float maxDistance) {
    minDistance_ = minDistance;
    maxDistance_ = maxDistance;
    mixer().SetDistanceRange(voice_, minDistance, maxDistance);
}
void AudioSource::SetPriority(int priority) {
    priority_ = priority;
    mixer().SetPriority(voice_, priority);
}

void AudioSource::Play() {
    mixer().Stop(voice_);
    voice_ = mixer().Play(clip_, Settings());
}

void AudioSource::Stop() {
    if (!voice_) return;
    mixer().Stop(voice_);
    voice_ = {};
}

void AudioSource::Pause() { mixer().Pause(voice_); }
void AudioSource::UnPause() { mixer().Unpause(voice_); }

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    AudioVoiceSettings s = Settings();
    s.loop = false;
    s.volume = volume_ * volumeScale;
    mixer().Play(std::move(clip), s);
}

bool AudioSource::IsPlaying() const { return mixer().IsPlaying(voice_); }
bool AudioSource::IsPaused() const { return mixer().IsPaused(voice_); }
float AudioSource::Time() const { return mixer().Time(voice_); }
void AudioSource::SetTime(float seconds) { mixer().SetTime(voice_, seconds); }

void AudioSource::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["clip"] = clip_ ? clip_->Name() : std::string{};
    out["volume"] = volume_;
    out["pitch"] = pitch_;
    out["loop"] = loop_;
    out["mute"] = mute_;
    out["playing"] = IsPlaying();
    out["paused"] = IsPaused();
}

}  // namespace engine
