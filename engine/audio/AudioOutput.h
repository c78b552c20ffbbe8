// engine/audio/AudioOutput.h — where the mixer's sound goes: the narrow output interface and the
// null output used headless.
//
// The engine calls `Advance` once per frame with the unscaled frame time. An output without a
// device of its own (the null output, or the SDL output after it fell back to silence) moves the
// mixer's voices on by exactly that much, so sounds end on time in headless runs and tests. An
// output with an open device ignores it: the device's callback pulls the mix in real time.
// Game-time pause reaches sounds only through what the game layer pauses explicitly.
#pragma once

#include <string_view>

namespace engine {

class AudioMixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void Advance(float unscaledDeltaSeconds) = 0;
    // True while a device callback drives the mixer (false: silent, Advance keeps time).
    virtual bool IsDeviceOpen() const = 0;
    virtual std::string_view Name() const = 0;
};

class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(AudioMixer& mixer) : mixer_(mixer) {}
    // Negative or non-finite times are ignored; fractions of a frame carry over to the next call,
    // so many small steps add up to the same frames as one big one.
    void Advance(float unscaledDeltaSeconds) override;
    bool IsDeviceOpen() const override { return false; }
    std::string_view Name() const override { return "null"; }

private:
    AudioMixer& mixer_;
    double carryFrames_ = 0.0;
};

}  // namespace engine
