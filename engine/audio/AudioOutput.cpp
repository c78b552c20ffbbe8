#include "engine/audio/AudioOutput.h"

#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void NullAudioOutput::Advance(float unscaledDeltaSeconds) {
    if (!std::isfinite(unscaledDeltaSeconds) || unscaledDeltaSeconds <= 0.0f) return;
    const double frames = carryFrames_ + static_cast<double>(unscaledDeltaSeconds) * AudioMixer::kSampleRate;
    // Float seconds such as 0.7f sit a hair below their frame count; a hundredth of a frame
    // counts as whole (the carry then goes as much negative).
    double whole = std::floor(frames + 0.01);
    carryFrames_ = frames - whole;
    constexpr double kMaxStep = static_cast<double>(std::numeric_limits<int>::max());
    while (whole > 0.0) {
        const double step = std::min(whole, kMaxStep);
        mixer_.Advance(static_cast<int>(step));
        whole -= step;
    }
}

}  // namespace engine
