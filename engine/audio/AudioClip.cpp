/*
 * Builds clips in a shape the mixer can index and divide by without checks of its own, repairing
 * the moved-in members before the clip is shared as const.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"

#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), channels_(channels), frequency_(frequency) {
    // Settled before the stereo check below reads it; FrameCount divides by this value, so 0 must
    // not survive.
    if (channels_ != 1 && channels_ != 2) {
        Log::Errorf("Audio clip '{}': {} channels are not supported; reading it as mono.", name_, channels_);
        channels_ = 1;
    }
    // With 5 samples, 4 remain: 2 whole frames, each with a right sample for the mixer to read.
    if (channels_ == 2 && samples_.size() % 2 != 0) {
        Log::Errorf("Audio clip '{}': stereo data has an odd sample count; dropping the last one.", name_);
        samples_.pop_back();
    }
    // Length divides by the frequency, and so does the mixer's Time.
    if (frequency_ <= 0) {
        Log::Errorf("Audio clip '{}': frequency {} is not positive; using {} Hz.", name_, frequency_,
                    kDefaultFrequency);
        frequency_ = kDefaultFrequency;
    }
}

AudioClipPtr MakeAudioClip(std::string name, std::vector<float> samples, int channels, int frequency) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, frequency);
}

}  // namespace engine
