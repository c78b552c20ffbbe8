/*
 * Stores one layer's volume, pitch, mute and pause and announces assignments through the layer's
 * events, so that listeners can recompute what is heard. Volume can also be driven by a tween, of
 * which a layer holds one at a time: a direct assignment or a new tween stops the running one
 * first. The container functions at the end forward to a container's layer after a null check and
 * hand the container back for chaining.
 */
#include "framework/audio/AudioSettingsLayer.h"

#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace framework {

void AudioSettingsLayer::SetVolume(float value) {
    // A tween left running would overwrite the new value at its next step.
    StopTween();
    _volume = value;
    OnVolumeChanged.Raise(value);
}

void AudioSettingsLayer::SetPitch(float value) {
    _pitch = value;
    OnPitchChanged.Raise(value);
}

void AudioSettingsLayer::SetMute(bool value) {
    // Repeating the current state raises nothing, so Reset on an unmuted, unpaused layer announces
    // only volume and pitch.
    if (_mute == value) return;
    _mute = value;
    OnMute.Raise(value);
}

void AudioSettingsLayer::SetPause(bool value) {
    if (_pause == value) return;
    _pause = value;
    OnPause.Raise(value);
}

void AudioSettingsLayer::Reset() {
    SetVolume(1.0f);  // stops the volume tween first
    SetPitch(1.0f);
    SetMute(false);
    SetPause(false);
}

engine::Tween AudioSettingsLayer::TweenVolume(float endValue, float duration) {
    StopTween();
    // The setter writes _volume itself because SetVolume would stop this very tween at its first
    // step. Both lambdas capture this, so the tween must not outlive the layer; the destructor
    // stops it.
    _volumeTweener = engine::tween::To([this] { return _volume; },
                                       [this](float v) {
                                           _volume = v;
                                           OnVolumeChanged.Raise(v);
                                       },
                                       endValue, duration);
    return _volumeTweener;
}

void AudioSettingsLayer::StopTween() {
    // A handle without a manager names no tween, so it needs no look-up; every stream's play and
    // reset passes here with an empty one.
    if (_volumeTweener.Id().manager != 0 && _volumeTweener.IsActive()) _volumeTweener.Kill(false);
    _volumeTweener = {};
}

namespace AudioContainerExtensions {

namespace {
bool present(IAudioSettingsContainer* container) {
    if (container) return true;
    engine::Log::Warning("Container not found.");
    return false;
}
}  // namespace

IAudioSettingsContainer* SetVolume(IAudioSettingsContainer* container, float volume) {
    if (present(container)) container->Settings().SetVolume(volume);
    return container;
}
IAudioSettingsContainer* SetMute(IAudioSettingsContainer* container, bool mute) {
    if (present(container)) container->Settings().SetMute(mute);
    return container;
}
IAudioSettingsContainer* SetPause(IAudioSettingsContainer* container, bool pause) {
    if (present(container)) container->Settings().SetPause(pause);
    return container;
}
IAudioSettingsContainer* TweenVolume(IAudioSettingsContainer* container, float volume, float duration,
                                     const std::function<void(engine::Tween)>& tweenerAction) {
    if (!present(container)) return container;
    engine::Tween t = container->Settings().TweenVolume(volume, duration);
    // The return value is the container, so this callback is how the caller gets at the tween
    // handle.
    if (tweenerAction) tweenerAction(t);
    return container;
}
IAudioSettingsContainer* StopTween(IAudioSettingsContainer* container) {
    if (present(container)) container->Settings().StopTween();
    return container;
}

}  // namespace AudioContainerExtensions

}  // namespace framework
