#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr float kMaxPitch = 3.0f;
constexpr int kLowestPriority = 256;

// Non-finite values keep the fallback; the rest are clamped to the range.
float Sanitize(float value, float low, float high, float fallback) {
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, low, high);
}

AudioVoiceSettings SanitizeSettings(AudioVoiceSettings s) {
    const AudioVoiceSettings defaults;
    s.volume = Sanitize(s.volume, 0.0f, 1.0f, defaults.volume);
    s.pitch = Sanitize(s.pitch, -kMaxPitch, kMaxPitch, defaults.pitch);
    s.time = std::isfinite(s.time) ? std::max(s.time, 0.0f) : 0.0f;
    s.priority = std::clamp(s.priority, 0, kLowestPriority);
    s.spatialBlend = Sanitize(s.spatialBlend, 0.0f, 1.0f, defaults.spatialBlend);
    if (std::isnan(s.minDistance)) s.minDistance = defaults.minDistance;
    if (std::isnan(s.maxDistance)) s.maxDistance = defaults.maxDistance;
    return s;
}

double FrameStep(const AudioClip& clip, float pitch) {
    return static_cast<double>(pitch) * clip.Frequency() / AudioMixer::kSampleRate;
}

double FramesFromSeconds(const AudioClip& clip, float seconds) {
    const double frames = static_cast<double>(seconds) * clip.Frequency();
    return std::clamp(frames, 0.0, static_cast<double>(clip.FrameCount()));
}

// Brings a position that left the clip back inside it (looping) or reports the end.
bool WrapOrEnd(double& position, double frameCount, bool loop) {
    if (position >= 0.0 && position < frameCount) return true;
    if (!loop) return false;
    position = std::fmod(position, frameCount);
    if (position < 0.0) position += frameCount;
    if (position >= frameCount) position = 0.0;  // -tiny + count can round up to count
    return true;
}

// Moves a position on by `frames` output frames without rendering; false when a voice that does
// not loop ran out of its clip.
bool MoveOn(double& position, double step, int frames, double frameCount, bool loop) {
    position += step * frames;
    return WrapOrEnd(position, frameCount, loop);
}

// Linear fall-off between the two distances; the doubles keep ±FLT_MAX ranges finite.
float DistanceGain(double distance, double minDistance, double maxDistance) {
    if (distance <= minDistance) return 1.0f;
    if (distance >= maxDistance || maxDistance <= minDistance) return 0.0f;
    return static_cast<float>(1.0 - (distance - minDistance) / (maxDistance - minDistance));
}

// One voice as Mix renders it, copied out of the slot so the lock is free while it works.
struct MixJob {
    int slot = 0;
    std::uint32_t generation = 0;
    std::uint32_t seekSerial = 0;
    AudioClipPtr clip;
    float gain = 0.0f;
    double step = 0.0;
    double position = 0.0;
    bool loop = false;
    bool ended = false;
};

// How many frames from `pos` (inside the clip) have both interpolation neighbours inside the clip
// for sure, up to `left`. One frame of margin absorbs rounding in pos + k * step.
int SafeRun(double pos, double step, long count, int left) {
    const double last = static_cast<double>(count - 1);
    if (pos >= last) return 0;
    if (step == 0.0) return left;
    const double limit = step > 0.0 ? (last - pos) / step : pos / -step;
    if (limit > static_cast<double>(left) + 1.0) return left;
    return std::max(0, static_cast<int>(limit) - 1);
}

// The hot loops. The position runs in 32.32 fixed point: one integer add per frame and a single
// conversion for the fraction, about twice as fast as doubles here. Its rounding is towards the
// start position, inside the margin SafeRun keeps.
constexpr double kFixedOne = 4294967296.0;  // 2^32
constexpr float kFixedFraction = 1.0f / 4294967296.0f;

void RenderMono(const float* data, double pos, double step, float gain, float* out, int run) {
    auto p = static_cast<std::int64_t>(pos * kFixedOne);
    const auto s = static_cast<std::int64_t>(step * kFixedOne);
    for (int k = 0; k < run; ++k) {
        const auto i = static_cast<std::size_t>(p >> 32);
        const float t = static_cast<float>(static_cast<std::uint32_t>(p)) * kFixedFraction;
        const float a = data[i];
        const float value = (a + (data[i + 1] - a) * t) * gain;
        out[2 * k] += value;
        out[2 * k + 1] += value;
        p += s;
    }
}

void RenderStereo(const float* data, double pos, double step, float gain, float* out, int run) {
    auto p = static_cast<std::int64_t>(pos * kFixedOne);
    const auto s = static_cast<std::int64_t>(step * kFixedOne);
    for (int k = 0; k < run; ++k) {
        const float* a = data + 2 * static_cast<std::size_t>(p >> 32);
        const float t = static_cast<float>(static_cast<std::uint32_t>(p)) * kFixedFraction;
        out[2 * k] += (a[0] + (a[2] - a[0]) * t) * gain;
        out[2 * k + 1] += (a[1] + (a[3] - a[1]) * t) * gain;
        p += s;
    }
}

// Adds `frames` frames of the job's voice to `out` (or only moves it on when `out` is null or the
// voice is silent) and leaves the job's position where the voice got to.
void RunJob(MixJob& job, float* out, int frames) {
    const AudioClip& clip = *job.clip;
    const float* data = clip.Samples().data();
    const long count = clip.FrameCount();
    const double countF = static_cast<double>(count);
    const double step = job.step;
    const float gain = job.gain;
    double pos = job.position;

    if (out == nullptr || gain == 0.0f) {
        job.ended = !MoveOn(pos, step, frames, countF, job.loop);
        job.position = pos;
        return;
    }

    const bool stereo = clip.Channels() == 2;
    int f = 0;
    while (f < frames) {
        if (!WrapOrEnd(pos, countF, job.loop)) {
            job.ended = true;
            break;
        }
        if (const int run = SafeRun(pos, step, count, frames - f); run > 0) {
            if (stereo) {
                RenderStereo(data, pos, step, gain, out + 2 * f, run);
            } else {
                RenderMono(data, pos, step, gain, out + 2 * f, run);
            }
            pos += step * run;
            f += run;
            continue;
        }
        // Next to an end of the clip: one frame with its neighbour found the careful way (the
        // first frame when looping; the same frame, held, when not).
        const long i = static_cast<long>(pos);
        const long next = i + 1 < count ? i + 1 : (job.loop ? 0 : i);
        const float t = static_cast<float>(pos - static_cast<double>(i));
        if (stereo) {
            out[2 * f] += (data[2 * i] + (data[2 * next] - data[2 * i]) * t) * gain;
            out[2 * f + 1] += (data[2 * i + 1] + (data[2 * next + 1] - data[2 * i + 1]) * t) * gain;
        } else {
            const float value = (data[i] + (data[next] - data[i]) * t) * gain;
            out[2 * f] += value;
            out[2 * f + 1] += value;
        }
        pos += step;
        ++f;
    }
    if (!job.ended && !job.loop && (pos < 0.0 || pos >= countF)) job.ended = true;
    job.position = pos;
}

}  // namespace

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

AudioMixer::Voice* AudioMixer::Find(AudioVoiceHandle voice) {
    if (voice.index == 0 || voice.index > static_cast<std::uint32_t>(kMaxVoices)) return nullptr;
    Voice& v = voices_[voice.index - 1];
    return v.active && v.generation == voice.generation ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(AudioVoiceHandle voice) const {
    return const_cast<AudioMixer*>(this)->Find(voice);
}

int AudioMixer::ChooseSlotLocked(int priority) {
    int victim = -1;
    for (int i = 0; i < kMaxVoices; ++i) {
        const Voice& v = voices_[i];
        if (!v.active) return i;
        if (victim < 0) {
            victim = i;
            continue;
        }
        const Voice& w = voices_[victim];
        if (v.settings.priority > w.settings.priority ||
            (v.settings.priority == w.settings.priority && v.startOrder < w.startOrder)) {
            victim = i;
        }
    }
    if (victim >= 0 && voices_[victim].settings.priority >= priority) return victim;
    return -1;
}

float AudioMixer::GainLocked(const Voice& voice) const {
    const AudioVoiceSettings& s = voice.settings;
    if (s.mute) return 0.0f;
    float gain = s.volume;
    if (s.spatialBlend > 0.0f) {
        const double distance = glm::length(glm::dvec3(s.position) - glm::dvec3(listener_));
        const float attenuation = DistanceGain(distance, s.minDistance, s.maxDistance);
        gain *= (1.0f - s.spatialBlend) + s.spatialBlend * attenuation;
    }
    return gain;
}

void AudioMixer::EndLocked(Voice& voice) {
    voice.active = false;
    ++voice.seekSerial;
    PublishLocked(voice);
}

void AudioMixer::PublishLocked(const Voice& voice) {
    const auto slot = static_cast<std::size_t>(&voice - voices_.data());
    playing_[slot].store(voice.active && !voice.settings.paused ? voice.generation : 0, std::memory_order_release);
}

void AudioMixer::ReleaseLocked(AudioClipPtr& clip) {
    const int count = releasedCount_.load(std::memory_order_relaxed);
    if (clip.use_count() != 1 || count >= kReleasedCapacity) return;
    released_[count] = std::move(clip);
    releasedCount_.store(count + 1, std::memory_order_release);
}

AudioVoiceHandle AudioMixer::Play(AudioClipPtr clip, const AudioVoiceSettings& settings) {
    CollectReleasedClips();
    if (!clip || clip->FrameCount() == 0) return {};
    const AudioVoiceSettings s = SanitizeSettings(settings);

    AudioClipPtr displaced;  // the slot's previous clip, freed after the lock is let go
    AudioVoiceHandle handle;
    bool warn = false;
    {
        std::lock_guard lock(mutex_);
        const int slot = ChooseSlotLocked(s.priority);
        if (slot < 0) {
            warn = !warnedFull_;
            warnedFull_ = true;
        } else {
            Voice& v = voices_[slot];
            displaced = std::move(v.clip);
            v.clip = std::move(clip);
            v.active = true;
            if (++v.generation == 0) v.generation = 1;
            v.settings = s;
            v.position = FramesFromSeconds(*v.clip, s.time);
            if (s.pitch < 0.0f && s.time <= 0.0f) v.position = v.clip->FrameCount() - 1;
            ++v.seekSerial;
            v.startOrder = ++startCounter_;
            slotsInUse_ = std::max(slotsInUse_, slot + 1);
            handle = {static_cast<std::uint32_t>(slot + 1), v.generation};
            PublishLocked(v);
        }
    }
    if (warn) {
        Log::Warningf("Audio: all {} voices are busy with more important sounds; a sound was skipped.",
                      kMaxVoices);
    }
    return handle;
}

void AudioMixer::Stop(AudioVoiceHandle voice) {
    if (!voice) return;  // the null handle (a source that is not playing) names no voice: no lock
    AudioClipPtr clip;
    {
        std::lock_guard lock(mutex_);
        if (Voice* v = Find(voice)) {
            EndLocked(*v);
            clip = std::move(v->clip);
        }
    }
}

void AudioMixer::StopAll() { StopOwnedBy(0); }

void AudioMixer::StopOwnedBy(std::uint32_t ownerTag) {
    std::array<AudioClipPtr, kMaxVoices> clips;  // freed after the lock is let go
    std::lock_guard lock(mutex_);
    for (int i = 0; i < kMaxVoices; ++i) {
        Voice& v = voices_[i];
        if (!v.active || (ownerTag != 0 && v.settings.ownerTag != ownerTag)) continue;
        EndLocked(v);
        clips[i] = std::move(v.clip);
    }
}

void AudioMixer::Pause(AudioVoiceHandle voice) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->settings.paused = true;
        PublishLocked(*v);
    }
}

void AudioMixer::Unpause(AudioVoiceHandle voice) {
    if (!voice || IsPlaying(voice)) return;  // nothing to unpause (streams unpause at every update of their layers)
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->settings.paused = false;
        PublishLocked(*v);
    }
}

void AudioMixer::PauseOwnedBy(std::uint32_t ownerTag) {
    if (ownerTag == 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.active && v.settings.ownerTag == ownerTag) {
            v.settings.paused = true;
            PublishLocked(v);
        }
    }
}

void AudioMixer::UnpauseOwnedBy(std::uint32_t ownerTag) {
    if (ownerTag == 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.active && v.settings.ownerTag == ownerTag) {
            v.settings.paused = false;
            PublishLocked(v);
        }
    }
}

void AudioMixer::SetVolume(AudioVoiceHandle voice, float volume) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->settings.volume = Sanitize(volume, 0.0f, 1.0f, v->settings.volume);
}

void AudioMixer::SetPitch(AudioVoiceHandle voice, float pitch) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->settings.pitch = Sanitize(pitch, -kMaxPitch, kMaxPitch, v->settings.pitch);
}

void AudioMixer::SetLoop(AudioVoiceHandle voice, bool loop) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->settings.loop = loop;
}

void AudioMixer::SetMute(AudioVoiceHandle voice, bool mute) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->settings.mute = mute;
}

void AudioMixer::SetTime(AudioVoiceHandle voice, float seconds) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        v->position = FramesFromSeconds(*v->clip, std::isfinite(seconds) ? seconds : 0.0f);
        ++v->seekSerial;
    }
}

void AudioMixer::SetPriority(AudioVoiceHandle voice, int priority) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->settings.priority = std::clamp(priority, 0, kLowestPriority);
}

void AudioMixer::SetSpatialBlend(AudioVoiceHandle voice, float blend) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->settings.spatialBlend = Sanitize(blend, 0.0f, 1.0f, v->settings.spatialBlend);
}

void AudioMixer::SetDistanceRange(AudioVoiceHandle voice, float minDistance, float maxDistance) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) {
        if (!std::isnan(minDistance)) v->settings.minDistance = minDistance;
        if (!std::isnan(maxDistance)) v->settings.maxDistance = maxDistance;
    }
}

void AudioMixer::SetPosition(AudioVoiceHandle voice, glm::vec3 position) {
    if (!voice) return;
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(voice)) v->settings.position = position;
}

void AudioMixer::SetListenerPosition(glm::vec3 position) {
    std::lock_guard lock(mutex_);
    listener_ = position;
}

bool AudioMixer::IsAlive(AudioVoiceHandle voice) const {
    if (!voice) return false;
    std::lock_guard lock(mutex_);
    return Find(voice) != nullptr;
}

bool AudioMixer::IsPlaying(AudioVoiceHandle voice) const {
    if (voice.index == 0 || voice.index > static_cast<std::uint32_t>(kMaxVoices) || voice.generation == 0) return false;
    return playing_[voice.index - 1].load(std::memory_order_acquire) == voice.generation;
}

bool AudioMixer::IsPaused(AudioVoiceHandle voice) const {
    if (!voice) return false;
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice);
    return v && v->settings.paused;
}

float AudioMixer::Time(AudioVoiceHandle voice) const {
    if (!voice) return 0.0f;
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice);
    return v ? static_cast<float>(v->position / v->clip->Frequency()) : 0.0f;
}

std::optional<AudioVoiceState> AudioMixer::State(AudioVoiceHandle voice) const {
    if (!voice) return std::nullopt;
    std::lock_guard lock(mutex_);
    const Voice* v = Find(voice);
    if (!v) return std::nullopt;
    AudioVoiceState state{v->clip, v->settings, !v->settings.paused};
    state.settings.time = static_cast<float>(v->position / v->clip->Frequency());
    return state;
}

int AudioMixer::ActiveVoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void AudioMixer::Mix(float* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    std::fill_n(out, static_cast<std::size_t>(frames) * kChannels, 0.0f);

    std::array<MixJob, kMaxVoices> jobs;
    int jobCount = 0;
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < slotsInUse_; ++i) {
            const Voice& v = voices_[i];
            if (!v.active || v.settings.paused) continue;
            MixJob& job = jobs[jobCount++];
            job.slot = i;
            job.generation = v.generation;
            job.seekSerial = v.seekSerial;
            job.clip = v.clip;
            job.gain = GainLocked(v);
            job.step = FrameStep(*v.clip, v.settings.pitch);
            job.position = v.position;
            job.loop = v.settings.loop;
        }
    }

    for (int j = 0; j < jobCount; ++j) RunJob(jobs[j], out, frames);

    std::lock_guard lock(mutex_);
    for (int j = 0; j < jobCount; ++j) {
        MixJob& job = jobs[j];
        Voice& v = voices_[job.slot];
        // A voice stopped, restarted or moved meanwhile keeps what the other thread gave it.
        if (v.active && v.generation == job.generation && v.seekSerial == job.seekSerial) {
            if (job.ended) {
                EndLocked(v);
                v.clip.reset();  // not the last reference: the job still holds one
            } else {
                v.position = job.position;
            }
        }
        ReleaseLocked(job.clip);
    }
}

void AudioMixer::Advance(int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    for (int i = 0; i < slotsInUse_; ++i) {
        Voice& v = voices_[i];
        if (!v.active || v.settings.paused) continue;
        const AudioClip& clip = *v.clip;
        double position = v.position;
        if (MoveOn(position, FrameStep(clip, v.settings.pitch), frames, static_cast<double>(clip.FrameCount()),
                   v.settings.loop)) {
            v.position = position;
            continue;
        }
        EndLocked(v);
        ReleaseLocked(v.clip);
        v.clip.reset();  // not the last reference (or no room to wait in, which never happens per frame)
    }
}

void AudioMixer::CollectReleasedClips() {
    // Called at every Play and every frame, and as a rule nothing is waiting: no lock then, and
    // the holding array is made only when there is something to free. (A clip handed over just
    // after this look waits for the next call.)
    if (releasedCount_.load(std::memory_order_acquire) == 0) return;
    std::unique_lock lock(mutex_);
    const int count = releasedCount_.load(std::memory_order_relaxed);
    std::array<AudioClipPtr, kReleasedCapacity> clips;
    for (int i = 0; i < count; ++i) clips[i] = std::move(released_[i]);
    releasedCount_.store(0, std::memory_order_relaxed);
    lock.unlock();  // the clips are freed after the lock is let go
}

}  // namespace engine
