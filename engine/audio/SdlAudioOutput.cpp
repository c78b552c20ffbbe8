/*
 * Feeds the mixer to an SDL device from a callback, or hands timekeeping to a null output when SDL
 * audio or the device fails to start. The device id decides between the two: nonzero means the
 * callback pulls the sound, zero means Advance moves the voices on.
 */
#include "engine/audio/SdlAudioOutput.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

SdlAudioOutput::SdlAudioOutput(AudioMixer& mixer) : mixer_(mixer), silence_(mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warningf("Audio: SDL audio did not start ({}); the game runs silent.", SDL_GetError());
        return;
    }
    subsystemStarted_ = true;

    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 512;  // about 11 ms: short enough for taps, long enough for slow machines
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Warningf("Audio: no sound device could be opened ({}); the game runs silent.", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Cleared so the destructor does not quit the subsystem a second time.
        subsystemStarted_ = false;
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    Log::Infof("Audio: playing through SDL driver '{}' at {} Hz.", driver_, have.freq);
    // SDL opens a device paused; the callback starts running from here, once the members are set.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Advance(float unscaledDeltaSeconds) {
    // With a device open, stepping here too would move the voices on twice.
    if (device_ == 0) silence_.Advance(unscaledDeltaSeconds);
}

void SdlAudioOutput::Callback(void* userData, std::uint8_t* stream, int length) {
    auto* self = static_cast<SdlAudioOutput*>(userData);
    auto* out = reinterpret_cast<float*>(stream);
    // `length` is in bytes: 4096 bytes are 1024 floats, which in stereo make 512 frames for Mix.
    const int samples = length / static_cast<int>(sizeof(float));
    self->mixer_.Mix(out, samples / AudioMixer::kChannels);
    for (int i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
