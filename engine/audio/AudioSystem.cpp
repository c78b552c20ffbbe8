/*
 * Builds the output for the requested kind on top of the shared mixer, and keeps one process-wide
 * pointer to the installed system that callers can swap and later put back.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/SdlAudioOutput.h"

namespace engine {

AudioSystem::AudioSystem(AudioOutputKind kind) {
    if (kind == AudioOutputKind::Sdl) {
        output_ = std::make_unique<SdlAudioOutput>(mixer_);
    } else {
        output_ = std::make_unique<NullAudioOutput>(mixer_);
    }
}

AudioSystem::~AudioSystem() {
    // A system that was already replaced leaves its successor installed.
    if (installed_ == this) installed_ = nullptr;
    output_.reset();
}

void AudioSystem::Advance(float unscaledDeltaSeconds) {
    output_->Advance(unscaledDeltaSeconds);
    mixer_.CollectReleasedClips();
}

AudioSystem& AudioSystem::Fallback() {
    static AudioSystem fallback(AudioOutputKind::Null);
    return fallback;
}

AudioSystem* AudioSystem::Install(AudioSystem* system) {
    AudioSystem* previous = installed_;
    installed_ = system;
    return previous;
}

}  // namespace engine
