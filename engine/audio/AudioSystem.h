// engine/audio/AudioSystem.h — the process's sound: one mixer and the output it plays through.
//
// The app makes one at start-up (SDL output when windowed, null output headless) and installs it
// as current; the engine calls `Advance` once per frame with the unscaled frame time, and sound
// components reach the mixer through `AudioSystem::Current()`. Tests install their own.
// Main thread only (the mixer itself may be used from any thread).
#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"

#include <memory>

namespace engine {

enum class AudioOutputKind { Null, Sdl };

class AudioSystem {
public:
    explicit AudioSystem(AudioOutputKind kind);
    ~AudioSystem();  // uninstalls itself if it is current
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioMixer& Mixer() { return mixer_; }
    AudioOutput& Output() { return *output_; }

    // Once per frame: keeps time for device-less outputs and frees clips the audio thread let go.
    void Advance(float unscaledDeltaSeconds);

    // The installed system; with none installed, a silent one made on first use, so callers never
    // need to check.
    static AudioSystem& Current() { return installed_ ? *installed_ : Fallback(); }  // every source call asks
    // Installs `system` (nullptr: back to the silent fallback); returns the one it replaces.
    static AudioSystem* Install(AudioSystem* system);

private:
    static AudioSystem& Fallback();
    static inline AudioSystem* installed_ = nullptr;

    AudioMixer mixer_;                     // declared first: the output's callback uses it
    std::unique_ptr<AudioOutput> output_;  // destroyed first, stopping the callback
};

// Installs a system for one scope (tests), putting the previous one back afterwards.
class ScopedAudioSystem {
public:
    explicit ScopedAudioSystem(AudioOutputKind kind = AudioOutputKind::Null)
        : system_(kind), previous_(AudioSystem::Install(&system_)) {}
    ~ScopedAudioSystem() { AudioSystem::Install(previous_); }
    ScopedAudioSystem(const ScopedAudioSystem&) = delete;
    ScopedAudioSystem& operator=(const ScopedAudioSystem&) = delete;

    AudioSystem& System() { return system_; }
    AudioMixer& Mixer() { return system_.Mixer(); }

private:
    AudioSystem system_;
    AudioSystem* previous_;
};

}  // namespace engine
