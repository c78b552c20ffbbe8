// framework/audio/AudioSettingsLayer.h — volume, pitch, mute and pause of one owner of sound: the
// master, an audio group or a single stream. A stream's source hears the combination of its own
// layer, its group's and the master's (AudioStream.h).
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/tween/TweenHandle.h"

namespace framework {

enum class OverrideAudioSettingsFlag : std::uint8_t { None = 0, Volume = 1, Mute = 2, Pause = 4, Pitch = 8 };
constexpr OverrideAudioSettingsFlag operator|(OverrideAudioSettingsFlag a, OverrideAudioSettingsFlag b) {
    return static_cast<OverrideAudioSettingsFlag>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(OverrideAudioSettingsFlag set, OverrideAudioSettingsFlag flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

class AudioSettingsLayer {
public:
    AudioSettingsLayer() = default;
    // A copied layer (a copied stream) starts fresh: no listeners, no tween.
    AudioSettingsLayer(const AudioSettingsLayer& other)
        : _volume(other._volume), _pitch(other._pitch), _mute(other._mute), _pause(other._pause) {}
    AudioSettingsLayer& operator=(const AudioSettingsLayer&) = delete;
    ~AudioSettingsLayer() { StopTween(); }

    float Volume() const { return _volume; }
    float Pitch() const { return _pitch; }
    bool Mute() const { return _mute; }
    bool Pause() const { return _pause; }

    // Volume and pitch announce every assignment; mute and pause only a change. Assigning the
    // volume stops a running volume tween.
    void SetVolume(float value);
    void SetPitch(float value);
    void SetMute(bool value);
    void SetPause(bool value);
    void Reset();
    // Tweens the volume from its current value; each step stores and announces the value.
    engine::Tween TweenVolume(float endValue, float duration);
    void StopTween();

    engine::Event<float> OnVolumeChanged;
    engine::Event<float> OnPitchChanged;
    engine::Event<bool> OnMute;
    engine::Event<bool> OnPause;

private:
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _mute = false;
    bool _pause = false;
    engine::Tween _volumeTweener;
};

// The master (settings service), a group or a stream.
class IAudioSettingsContainer {
public:
    virtual ~IAudioSettingsContainer() = default;
    virtual AudioSettingsLayer& Settings() = 0;
};

// Chainable operations on any container; an empty one logs "Container not found." and is returned.
namespace AudioContainerExtensions {
IAudioSettingsContainer* SetVolume(IAudioSettingsContainer* container, float volume);
IAudioSettingsContainer* SetMute(IAudioSettingsContainer* container, bool mute);
IAudioSettingsContainer* SetPause(IAudioSettingsContainer* container, bool pause);
IAudioSettingsContainer* TweenVolume(IAudioSettingsContainer* container, float volume, float duration,
                                     const std::function<void(engine::Tween)>& tweenerAction = {});
IAudioSettingsContainer* StopTween(IAudioSettingsContainer* container);
}  // namespace AudioContainerExtensions

}  // namespace framework
