// engine/audio/SdlAudioOutput.h — the mixer on a real sound device through SDL2.
//
// Opens the default device at 48 kHz, 32-bit float stereo (SDL converts if the device differs);
// the device's callback thread renders the mixer and clamps the sum to [-1, 1]. When SDL's audio
// cannot start or no device opens (no sound card, a server with SDL_AUDIODRIVER unset, an unknown
// driver name) it logs one warning and runs silent: Advance then keeps time like the null output,
// so nothing waits forever on a sound that never plays. The mixer must outlive the output
// (AudioSystem orders them so).
#pragma once

#include "engine/audio/AudioOutput.h"

#include <cstdint>
#include <string>

namespace engine {

class SdlAudioOutput final : public AudioOutput {
public:
    explicit SdlAudioOutput(AudioMixer& mixer);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void Advance(float unscaledDeltaSeconds) override;
    bool IsDeviceOpen() const override { return device_ != 0; }
    std::string_view Name() const override { return "sdl"; }
    // The SDL driver in use ("dummy", "pulseaudio", "disk" ...), empty when silent.
    const std::string& DriverName() const { return driver_; }

private:
    static void Callback(void* userData, std::uint8_t* stream, int length);

    AudioMixer& mixer_;
    NullAudioOutput silence_;  // keeps time while no device is open
    std::uint32_t device_ = 0;
    bool subsystemStarted_ = false;
    std::string driver_;
};

}  // namespace engine
