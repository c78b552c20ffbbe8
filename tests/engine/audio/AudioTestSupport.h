// Helpers shared by the audio tests: clips made to order, a mixing buffer, a log catcher.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace audiotest {

// `seconds` of a constant value, mono or stereo (both channels the same value).
inline engine::AudioClipPtr ConstantClip(float seconds, float value = 1.0f, int channels = 1) {
    const int frames = static_cast<int>(seconds * engine::AudioClip::kDefaultFrequency + 0.5f);
    return engine::MakeAudioClip("constant", std::vector<float>(static_cast<std::size_t>(frames) * channels, value),
                                 channels);
}

// Mono clip whose sample i is i, so interpolated output reads as the play position.
inline engine::AudioClipPtr RampClip(int frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<float>(i);
    return engine::MakeAudioClip("ramp", std::move(samples));
}

inline std::vector<float> Mixed(engine::AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * engine::AudioMixer::kChannels, -99.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

// Collects warnings and errors while alive, with the standard-error echo off.
class LogCatcher {
public:
    LogCatcher() : echo_(engine::Log::Echo()) {
        engine::Log::SetEcho(false);
        id_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            if (level != engine::LogLevel::Info) lines.emplace_back(text);
        });
    }
    ~LogCatcher() {
        engine::Log::RemoveListener(id_);
        engine::Log::SetEcho(echo_);
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
    bool echo_ = true;
};

}  // namespace audiotest
