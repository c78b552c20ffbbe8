#include "engine/audio/AudioSystem.h"

#include "engine/audio/SdlAudioOutput.h"

namespace engine {

namespace {
AudioSystem* installed = nullptr;
}  // namespace

AudioSystem::AudioSystem(AudioOutputKind kind) {
    if (kind == AudioOutputKind::Sdl) {
        output_ = std::make_unique<SdlAudioOutput>(mixer_);
    } else {
        output_ = std::make_unique<NullAudioOutput>(mixer_);
    }
}

AudioSystem::~AudioSystem() {
    if (installed == this) installed = nullptr;
    output_.reset();
}

void AudioSystem::Advance(float unscaledDeltaSeconds) {
    output_->Advance(unscaledDeltaSeconds);
    mixer_.CollectReleasedClips();
}

AudioSystem& AudioSystem::Current() {
    if (installed) return *installed;
    static AudioSystem fallback(AudioOutputKind::Null);
    return fallback;
}

AudioSystem* AudioSystem::Install(AudioSystem* system) {
    AudioSystem* previous = installed;
    installed = system;
    return previous;
}

}  // namespace engine
