// engine/audio/AudioClip.h — a sound asset: 32-bit float PCM, mono or stereo, usually at 48 kHz.
//
// Clips are immutable once made and shared between every voice that plays them
// (`AudioClipPtr`), so the audio thread can read their samples without a lock.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kDefaultFrequency = 48000;

    // `samples` are interleaved when `channels` is 2. Bad shapes are repaired, never thrown on:
    // channels other than 1 or 2 become mono, a stereo tail without its right sample is dropped,
    // a frequency that is not positive becomes 48 kHz; each repair logs an error.
    AudioClip(std::string name, std::vector<float> samples, int channels = 1,
              int frequency = kDefaultFrequency);

    const std::string& Name() const { return name_; }
    const std::vector<float>& Samples() const { return samples_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int FrameCount() const { return static_cast<int>(samples_.size()) / channels_; }
    // Seconds at pitch 1.
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(frequency_); }

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = kDefaultFrequency;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Convenience for code that builds clips: a shared clip made from the given data.
AudioClipPtr MakeAudioClip(std::string name, std::vector<float> samples, int channels = 1,
                           int frequency = AudioClip::kDefaultFrequency);

}  // namespace engine
