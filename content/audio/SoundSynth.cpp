/*
 * Synthesizes the game's sound effects and its music loop from formulas and keeps them in memory.
 * The clip functions mix Tone and NoiseBurst descriptions into a Track; Finish then sets the peak
 * and makes a named engine clip, except for the stereo confetti, which does this itself. The
 * public calls go through one Memo, which on first use asks the asset cache and hands it the
 * synthesis functions. Effects and music have separate locks and cache entries, so two threads can
 * prepare them side by side. ForEach, Fields and FromList share one clip order and must change
 * together.
 */
#include "content/audio/SoundSynth.h"

#include "content/cache/GeneratedAssets.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace content {

namespace {

// ---------------------------------------------------------------------------------------------
// A small synthesis kit: oscillators, envelopes, filtered noise, all at 48 kHz mono.

constexpr int kRate = engine::AudioClip::kDefaultFrequency;
constexpr double kTwoPi = 6.283185307179586;

// Rounds to the nearest frame instead of cutting off, so a product that lands just under a whole
// number loses no frame. At 48 kHz, 0.003 s gives 144 frames.
int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Note frequencies used below (equal temperament, A4 = 440 Hz).
constexpr double C4 = 261.63, E4 = 329.63, G4 = 392.00, B4 = 493.88;
constexpr double C5 = 523.25, D5 = 587.33, E5 = 659.25, G5 = 783.99, A5 = 880.00, B5 = 987.77;
constexpr double C6 = 1046.50, E6 = 1318.51, Gs6 = 1661.22, B6 = 1975.53, C7 = 2093.00, E7 = 2637.02;

// Our own noise source (xorshift32), so clips never depend on the game's generator.
class Noise {
public:
    // Xorshift can't leave the state zero, so a zero seed is swapped for a fixed non-zero one.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float Next() {  // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The top 24 bits fit a float exactly. Dividing by 2^23 gives 0 up to just under 2, and
        // subtracting 1 centres that on zero.
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }
    // Next() is first moved to [0, 1), so low can come out but high is the open end, apart from
    // float rounding.
    float Uniform(float low, float high) { return low + (Next() * 0.5f + 0.5f) * (high - low); }

private:
    std::uint32_t state_;
};

enum class Wave { Sine, Triangle, SoftSquare };

// `phase` in cycles.
float Oscillate(Wave wave, double phase) {
    // Keeps only the fraction of the cycle, so callers may let the phase grow without wrapping it.
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * p));
        // Starts at its peak: p = 0 gives 1, p = 0.5 gives -1. The envelope's attack starts from
        // zero, which hides the jump at the start of a tone.
        case Wave::Triangle: return static_cast<float>(4.0 * std::abs(p - 0.5) - 1.0);
        // The tanh flattens the sine's tops into a rounded square; dividing by tanh(3) brings the
        // peak back to exactly 1.
        case Wave::SoftSquare: return static_cast<float>(std::tanh(3.0 * std::sin(kTwoPi * p)) / std::tanh(3.0));
    }
    return 0.0f;
}

// Linear attack, exponential decay towards the sustain level, linear release over the last
// `release` seconds of the sound.
struct Envelope {
    double attack = 0.004;
    double decay = 0.15;  // time constant in seconds
    double sustain = 0.0;
    double release = 0.02;

    float At(double t, double duration) const {
        // Past this check untilEnd is above zero and t is not negative, so an attack or release of
        // 0 skips its branch and is never a divisor.
        if (t < 0.0 || t >= duration) return 0.0f;
        // One decay time after the attack, the distance to the sustain level has shrunk to about
        // 0.37. With sustain 0.6 the level is then 0.6 + 0.4 * 0.37, about 0.75.
        double level = t < attack ? t / attack : sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
        const double untilEnd = duration - t;
        // Multiplies the level instead of replacing it, so the sound reaches zero from wherever
        // the decay has brought it. A release longer than the whole sound acts from the first
        // frame: 0.02 s on a 0.008 s burst starts at a factor of 0.4.
        if (untilEnd < release) level *= untilEnd / release;
        return static_cast<float>(level);
    }
};

// One overtone: ratio multiplies the tone's own frequency, and gain is relative to the other
// partials. The gains need not add up to 1, since the finished clip is scaled to its peak.
struct Partial {
    double ratio;
    float gain;
};

// One pitched sound inside a Track, with times in seconds from the track's start. The clips fill
// it with designated initializers, which must follow the order of declaration, so moving a field
// breaks those calls. With a sweep, frequency must be above zero because its ratio to endFrequency
// goes through a logarithm.
struct Tone {
    double start = 0.0;
    double duration = 0.2;
    double frequency = 440.0;
    double endFrequency = 0.0;  // 0: no sweep; otherwise an exponential glide over the tone
    Wave wave = Wave::Sine;
    float gain = 1.0f;
    Envelope envelope;
    std::vector<Partial> partials = {{1.0, 1.0f}};
};

// One burst of filtered noise. The field order matters to its initializers just as in Tone. The
// same seed gives the same noise again, so layers that should sound independent need different
// seeds.
struct NoiseBurst {
    double start = 0.0;
    double duration = 0.1;
    float gain = 1.0f;
    Envelope envelope;
    double lowpass = 20000.0;  // one-pole cut-offs in Hz, gliding linearly to the *End values
    double lowpassEnd = 0.0;   // 0: no glide
    double highpass = 0.0;
    std::uint32_t seed = 1;
};

// The share of the gap to the input that a one-pole filter closes per frame. It stays between 0
// and 1 for any cutoff from 0 up; 20000 Hz gives about 0.93, which lets nearly everything through.
double OnePoleCoefficient(double cutoff) { return 1.0 - std::exp(-kTwoPi * cutoff / kRate); }

// A mono mixing buffer of fixed length. Each Add sums onto what is already there, so the order of
// layers doesn't matter beyond rounding, and the sum may exceed 1 until Finish scales it. Sound
// past the end is cut off; a start must not be negative, as only the end is checked.
class Track {
public:
    explicit Track(double seconds) : samples_(static_cast<std::size_t>(FramesFor(seconds)), 0.0f) {}

    void Add(const Tone& tone) {
        const int first = FramesFor(tone.start);
        const int count = FramesFor(tone.duration);
        // The log of the frequency ratio makes the glide even in pitch, not in Hz. From 340 to 150
        // Hz the halfway point is about 226 Hz, the geometric mean, not 245.
        const double glide = tone.endFrequency > 0.0 ? std::log(tone.endFrequency / tone.frequency) : 0.0;
        double phase = 0.0;
        for (int i = 0; i < count && first + i < Size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double frequency = tone.frequency * std::exp(glide * t / tone.duration);
            float value = 0.0f;
            for (const Partial& partial : tone.partials) {
                // Phase is left unwrapped here because ratios such as 2.76 are not whole: wrapping
                // it to one cycle before multiplying would make those partials jump at each wrap.
                value += partial.gain * Oscillate(tone.wave, phase * partial.ratio);
            }
            samples_[first + i] += tone.gain * tone.envelope.At(t, tone.duration) * value;
            // Adding up the phase frame by frame keeps the wave continuous while the frequency
            // glides; sine of frequency times t would give the wrong pitch during a sweep.
            phase += frequency / kRate;
        }
    }

    void Add(const NoiseBurst& burst) {
        // A fresh generator per burst makes its noise depend on the seed alone, not on which
        // bursts were added before.
        Noise noise(burst.seed);
        const int first = FramesFor(burst.start);
        const int count = FramesFor(burst.duration);
        double low = 0.0;
        double lowOfHigh = 0.0;
        const double highCoefficient = burst.highpass > 0.0 ? OnePoleCoefficient(burst.highpass) : 0.0;
        for (int i = 0; i < count && first + i < Size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double u = t / burst.duration;
            // Moves in a straight line over the burst: from 5000 to 900 Hz, the cutoff halfway is
            // 2950 Hz. The coefficient is therefore worked out anew each frame, while the
            // high-pass one is fixed and computed once.
            const double cutoff = burst.lowpassEnd > 0.0 ? burst.lowpass + (burst.lowpassEnd - burst.lowpass) * u
                                                          : burst.lowpass;
            low += OnePoleCoefficient(cutoff) * (noise.Next() - low);
            double value = low;
            if (burst.highpass > 0.0) {
                // The high-pass is what remains after a second low-pass, run on the already
                // filtered value, is taken away.
                lowOfHigh += highCoefficient * (value - lowOfHigh);
                value -= lowOfHigh;
            }
            samples_[first + i] += burst.gain * burst.envelope.At(t, burst.duration) * static_cast<float>(value);
        }
    }

    int Size() const { return static_cast<int>(samples_.size()); }
    // Hands out the buffer itself so that Normalize and Warm can work in place and Finish can move
    // it out.
    std::vector<float>& Samples() { return samples_; }

private:
    std::vector<float> samples_;
};

// Scales to the given peak and fades the last 3 ms so no clip ends on a click.
void Normalize(std::vector<float>& samples, float peak) {
    float top = 0.0f;
    for (float s : samples) top = std::max(top, std::abs(s));
    // A silent or empty buffer has no peak to scale by; leaving here avoids dividing by zero.
    if (top <= 0.0f) return;
    const float scale = peak / top;
    for (float& s : samples) s *= scale;
    // A clip shorter than 3 ms fades over its whole length instead of reaching back before its
    // first sample.
    const int fade = std::min<int>(static_cast<int>(samples.size()), FramesFor(0.003));
    // Counts back from the end: the last sample is multiplied by 0, the one before by 1/144, and
    // so on. The peak was measured before this, so a peak inside the fade ends up lower than
    // asked.
    for (int i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= static_cast<float>(i) / fade;
}

// Gentle tape-like saturation: rounds the peaks so the sound carries more body at the same peak.
void Warm(std::vector<float>& samples, float drive) {
    // The curve depends on level, so the mix is first brought to a peak of 1; the same drive then
    // has the same effect however many layers were summed.
    Normalize(samples, 1.0f);
    const float scale = 1.0f / std::tanh(drive);
    // Full level stays at full level while quieter samples rise. With drive 2, 0.5 becomes tanh(1)
    // / tanh(2), about 0.79. Drive must not be 0, as the scale divides by its tanh.
    for (float& s : samples) s = std::tanh(drive * s) * scale;
}

engine::AudioClipPtr Finish(const char* name, Track& track, float peak) {
    // The last step for a track: the samples are moved out below, so the track must not be used
    // afterwards. The name has to match the entry in FromList, or a cached set is turned down.
    Normalize(track.Samples(), peak);
    return engine::MakeAudioClip(name, std::move(track.Samples()));
}

// The loudest clip of all; every other peak stays below it.
constexpr float kWinPeak = 0.95f;
// The background music sits under every effect.
constexpr float kMusicPeak = 0.3f;

// Bell-like partials (inharmonic, as struck metal).
std::vector<Partial> Bell() { return {{1.0, 1.0f}, {2.76, 0.35f}, {5.40, 0.12f}}; }
// Warm brass-ish partials for the fanfare.
std::vector<Partial> Brass() { return {{1.0, 1.0f}, {2.0, 0.45f}, {3.0, 0.2f}, {4.0, 0.08f}}; }

// ---------------------------------------------------------------------------------------------
// The clips.

engine::AudioClipPtr MakeWin() {
    // The last note and the chord start at 0.33 s and last 0.62 s, which fills the 0.95 s exactly.
    Track track(0.95);
    const double notes[] = {C5, E5, G5, C6};
    const double starts[] = {0.0, 0.11, 0.22, 0.33};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        const double duration = last ? 0.62 : 0.16;
        // The first three notes last 0.16 s but start 0.11 s apart, so each runs 0.05 s into the
        // next and the fanfare has no gaps. The last one decays slower and holds a higher sustain.
        track.Add(Tone{.start = starts[i], .duration = duration, .frequency = notes[i], .wave = Wave::Triangle,
                       .gain = last ? 1.0f : 0.85f,
                       .envelope = {.attack = 0.008, .decay = last ? 0.3 : 0.09, .sustain = last ? 0.6 : 0.5,
                                    .release = last ? 0.25 : 0.04},
                       .partials = Brass()});
    }
    // A soft chord under the last note makes it land.
    for (double note : {C5, E5, G5}) {
        track.Add(Tone{.start = 0.33, .duration = 0.62, .frequency = note, .gain = 0.35f,
                       .envelope = {.attack = 0.03, .decay = 0.4, .sustain = 0.3, .release = 0.25}});
    }
    // Warm leaves the peak at about 1, so it has to come before Finish, which sets the final
    // level.
    Warm(track.Samples(), 2.0f);
    return Finish("WinClip", track, kWinPeak);
}

engine::AudioClipPtr MakeHit() {
    Track track(0.16);
    // The second partial follows the same sweep, from 782 down to 345 Hz, because it is driven by
    // the same phase.
    track.Add(Tone{.duration = 0.16, .frequency = 340.0, .endFrequency = 150.0,
                   .envelope = {.attack = 0.001, .decay = 0.035, .release = 0.03},
                   .partials = {{1.0, 1.0f}, {2.3, 0.25f}}});
    // Just 0.03 s of noise with a very fast decay: it gives the contact its edge and leaves the
    // rest to the tone.
    track.Add(NoiseBurst{.duration = 0.03, .gain = 0.35f, .envelope = {.attack = 0.0005, .decay = 0.006},
                         .lowpass = 3000.0, .highpass = 200.0, .seed = 11});
    return Finish("HitClip", track, 0.8f);
}

engine::AudioClipPtr MakeBlockBreak() {
    Track track(0.4);
    track.Add(Tone{.duration = 0.2, .frequency = 120.0, .endFrequency = 55.0,
                   .envelope = {.attack = 0.002, .decay = 0.06, .release = 0.05}});
    // A crunch is several short grains, each a little duller than the last.
    Noise jitter(21);
    for (int i = 0; i < 7; ++i) {
        // The jitter adds 0 to 0.006 s to steps of 0.012 s, so the grains sound uneven but can't
        // change places.
        const double start = 0.012 * i + 0.006 * (jitter.Next() * 0.5 + 0.5);
        // From the first grain to the seventh the gain falls from 0.9 to 0.36 and the starting
        // cutoff from 5000 to 2000 Hz, still above the 900 Hz they glide to. Seeds 100 to 106 keep
        // the grains from repeating the same noise.
        track.Add(NoiseBurst{.start = start, .duration = 0.16, .gain = 0.9f - 0.09f * i,
                             .envelope = {.attack = 0.001, .decay = 0.03 + 0.005 * i},
                             .lowpass = 5000.0 - 500.0 * i, .lowpassEnd = 900.0, .highpass = 180.0,
                             .seed = 100u + static_cast<std::uint32_t>(i)});
    }
    return Finish("BlockBreakClip", track, 0.85f);
}

engine::AudioClipPtr MakeBuyTool() {
    Track track(0.5);
    track.Add(NoiseBurst{.duration = 0.04, .gain = 0.4f, .envelope = {.attack = 0.001, .decay = 0.01},
                         .lowpass = 9000.0, .highpass = 3000.0, .seed = 31});
    // E6 is followed by B6, a fifth higher, which starts while the first is still ringing and
    // takes the track to its end.
    track.Add(Tone{.start = 0.02, .duration = 0.14, .frequency = E6, .gain = 0.7f,
                   .envelope = {.attack = 0.002, .decay = 0.06}, .partials = Bell()});
    track.Add(Tone{.start = 0.09, .duration = 0.41, .frequency = B6, .gain = 0.8f,
                   .envelope = {.attack = 0.002, .decay = 0.14, .release = 0.12}, .partials = Bell()});
    return Finish("BuyToolClip", track, 0.75f);
}

engine::AudioClipPtr MakeTakeTool() {
    Track track(0.1);
    // Rises one octave; halfway through it is at about 594 Hz.
    track.Add(Tone{.duration = 0.1, .frequency = 420.0, .endFrequency = 840.0, .wave = Wave::Triangle,
                   .envelope = {.attack = 0.003, .decay = 0.05, .release = 0.03}});
    return Finish("TakeTool", track, 0.6f);
}

engine::AudioClipPtr MakeMerge() {
    Track track(0.6);
    const double notes[] = {G4, B4, D5, G5};
    for (int i = 0; i < 4; ++i) {
        // Each note starts 0.055 s after the one before and is shortened by its own start, so all
        // four end together at 0.6 s.
        const double start = 0.055 * i;
        track.Add(Tone{.start = start, .duration = 0.6 - start, .frequency = notes[i], .wave = Wave::Triangle,
                       .gain = 0.7f + 0.1f * i, .envelope = {.attack = 0.004, .decay = 0.12, .release = 0.1},
                       .partials = {{1.0, 1.0f}, {2.0, 0.3f}}});
    }
    // Doubling G5 gives the octave above the last note, a faint shimmer over the finished chord.
    track.Add(Tone{.start = 0.22, .duration = 0.38, .frequency = G5 * 2.0, .gain = 0.25f,
                   .envelope = {.attack = 0.01, .decay = 0.15, .release = 0.1}, .partials = Bell()});
    return Finish("SuccessfulMergeClip", track, 0.8f);
}

engine::AudioClipPtr MakeMultiplier() {
    // Played at the plate's multiplier as pitch, so it starts low enough to stay sweet at 3x.
    Track track(0.5);
    // The bell partials reach 5.4 * 440 = 2376 Hz. At a pitch of 3 that becomes 7128 Hz, which is
    // why the base note is no higher.
    track.Add(Tone{.duration = 0.5, .frequency = 440.0, .envelope = {.attack = 0.002, .decay = 0.16, .release = 0.15},
                   .partials = Bell()});
    return Finish("MultiplierClip", track, 0.7f);
}

engine::AudioClipPtr MakeMultiplierSelected() {
    Track track(0.8);
    track.Add(Tone{.duration = 0.4, .frequency = A5, .gain = 0.8f,
                   .envelope = {.attack = 0.002, .decay = 0.12, .release = 0.1}, .partials = Bell()});
    // The second note enters at 0.12 s over the first, which lasts until 0.4 s, and rings to the
    // end of the track.
    track.Add(Tone{.start = 0.12, .duration = 0.68, .frequency = E6, .envelope = {.attack = 0.002, .decay = 0.25,
                                                                                 .release = 0.25},
                   .partials = Bell()});
    return Finish("MultiplierSelectedClip", track, 0.75f);
}

engine::AudioClipPtr MakeChestOpen() {
    Track track(0.85);
    // The lid: a short rising creak, then a wooden thump.
    track.Add(Tone{.duration = 0.16, .frequency = 140.0, .endFrequency = 230.0, .wave = Wave::SoftSquare,
                   .gain = 0.25f, .envelope = {.attack = 0.02, .decay = 0.1, .sustain = 0.4, .release = 0.04}});
    // Starts 0.01 s before the creak ends, so the two join without a gap.
    track.Add(Tone{.start = 0.15, .duration = 0.15, .frequency = 110.0, .endFrequency = 70.0, .gain = 0.9f,
                   .envelope = {.attack = 0.002, .decay = 0.04, .release = 0.04}});
    // The treasure: a run of sparkles climbing up.
    const double sparkles[] = {C6, E6, Gs6, C7, E7};
    for (int i = 0; i < 5; ++i) {
        // Sparkles start from 0.22 s, after the thump's onset, to 0.50 s, and all run to the
        // track's end at 0.85 s. Changing the track length means changing the 0.85 below too.
        const double start = 0.22 + 0.07 * i;
        track.Add(Tone{.start = start, .duration = 0.85 - start, .frequency = sparkles[i], .gain = 0.45f,
                       .envelope = {.attack = 0.002, .decay = 0.08, .release = 0.06}, .partials = Bell()});
    }
    return Finish("ChestOpenClip", track, 0.75f);
}

engine::AudioClipPtr MakePickUpKey() {
    Track track(0.45);
    // The third pitch is C7 * 1.5, about 3140 Hz, a fifth above the first.
    const double notes[] = {C7, E7, C7 * 1.5};
    for (int i = 0; i < 3; ++i) {
        const double start = 0.045 * i;
        track.Add(Tone{.start = start, .duration = 0.45 - start, .frequency = notes[i], .gain = 0.6f,
                       .envelope = {.attack = 0.001, .decay = 0.07, .release = 0.08}, .partials = Bell()});
    }
    track.Add(NoiseBurst{.duration = 0.05, .gain = 0.15f, .envelope = {.attack = 0.001, .decay = 0.012},
                         .lowpass = 12000.0, .highpass = 5000.0, .seed = 41});
    return Finish("PickUpKeyClip", track, 0.7f);
}

engine::AudioClipPtr MakeTakeMoney() {
    // The bright two-note coin chime.
    Track track(0.38);
    track.Add(Tone{.duration = 0.12, .frequency = B5, .gain = 0.8f, .envelope = {.attack = 0.001, .decay = 0.05},
                   .partials = {{1.0, 1.0f}, {3.0, 0.2f}}});
    // Enters at 0.07 s while the first note still sounds until 0.12 s, so the two notes blend into
    // one chime.
    track.Add(Tone{.start = 0.07, .duration = 0.31, .frequency = E6, .envelope = {.attack = 0.001, .decay = 0.1,
                                                                                  .release = 0.1},
                   .partials = {{1.0, 1.0f}, {3.0, 0.2f}}});
    return Finish("TakeMoneyClip", track, 0.6f);
}

engine::AudioClipPtr MakeTakeGem() {
    Track track(0.5);
    const double notes[] = {E6, Gs6, B6, E7};
    for (int i = 0; i < 4; ++i) {
        const double start = 0.035 * i;
        track.Add(Tone{.start = start, .duration = 0.5 - start, .frequency = notes[i], .gain = 0.5f,
                       .envelope = {.attack = 0.002, .decay = 0.09, .release = 0.1},
                       .partials = {{1.0, 1.0f}, {4.0, 0.1f}}});
    }
    // A quiet sine gliding up from 1200 to 3600 Hz runs beneath the notes and ties them together.
    track.Add(Tone{.duration = 0.3, .frequency = 1200.0, .endFrequency = 3600.0, .gain = 0.15f,
                   .envelope = {.attack = 0.01, .decay = 0.1, .release = 0.05}});
    return Finish("TakeGemClip", track, 0.7f);
}

engine::AudioClipPtr MakeButton() {
    Track track(0.05);
    // The default release of 0.02 s is twice the burst's length, so it scales the click from the
    // start, beginning at a factor of 0.5.
    track.Add(NoiseBurst{.duration = 0.01, .gain = 0.6f, .envelope = {.attack = 0.0003, .decay = 0.002},
                         .lowpass = 8000.0, .highpass = 1500.0, .seed = 51});
    track.Add(Tone{.duration = 0.05, .frequency = 1800.0, .endFrequency = 1400.0,
                   .envelope = {.attack = 0.0005, .decay = 0.012, .release = 0.01}});
    return Finish("ButtonClip", track, 0.6f);
}

engine::AudioClipPtr MakePutBlock() {
    Track track(0.14);
    track.Add(Tone{.duration = 0.14, .frequency = 160.0, .endFrequency = 95.0,
                   .envelope = {.attack = 0.001, .decay = 0.035, .release = 0.03},
                   .partials = {{1.0, 1.0f}, {1.9, 0.2f}}});
    track.Add(NoiseBurst{.duration = 0.05, .gain = 0.3f, .envelope = {.attack = 0.0005, .decay = 0.01},
                         .lowpass = 1800.0, .highpass = 120.0, .seed = 61});
    return Finish("PutBlock", track, 0.7f);
}

engine::AudioClipPtr MakeGiveMoney() {
    // Coins dropping into a box: three clinks falling in pitch, each a little later.
    Track track(0.4);
    const double notes[] = {C7, A5 * 2.0, G5 * 2.0};
    // The gaps are 0.06 s and then 0.075 s, and the gain drops by 0.15 per coin, so the clinks
    // slow down and fade.
    const double starts[] = {0.0, 0.06, 0.135};
    for (int i = 0; i < 3; ++i) {
        track.Add(Tone{.start = starts[i], .duration = 0.4 - starts[i], .frequency = notes[i],
                       .gain = 0.9f - 0.15f * i, .envelope = {.attack = 0.001, .decay = 0.05, .release = 0.06},
                       .partials = Bell()});
    }
    return Finish("GiveMoney", track, 0.7f);
}

engine::AudioClipPtr MakeConfetti() {
    // Stereo: a popper's pop in the middle, then paper and sparkles scattered left and right.
    constexpr double kLength = 1.45;
    Track left(kLength), right(kLength);
    for (Track* side : {&left, &right}) {
        // Both sides get the same seed and gain, so their samples are equal and the pop is heard
        // in the middle.
        side->Add(NoiseBurst{.duration = 0.08, .gain = 0.9f, .envelope = {.attack = 0.0005, .decay = 0.015},
                             .lowpass = 6000.0, .lowpassEnd = 1500.0, .highpass = 150.0, .seed = 71});
        side->Add(Tone{.duration = 0.06, .frequency = 500.0, .endFrequency = 180.0, .gain = 0.5f,
                       .envelope = {.attack = 0.001, .decay = 0.02}});
    }
    Noise scatter(77);
    for (int i = 0; i < 40; ++i) {
        // The power of 1.6 crowds the pieces towards the beginning: a draw of 0.5 gives about 0.46
        // s, not 0.66 s. The latest start is about 1.26 s, so even a 0.12 s sparkle ends before
        // the track does.
        const double start = 0.06 + 1.2 * std::pow(scatter.Uniform(0.0f, 1.0f), 1.6);
        const float pan = scatter.Uniform(0.0f, 1.0f);
        // Later pieces are quieter, from about 0.34 for the earliest start down to about 0.05 for
        // the latest.
        const float loudness = 0.35f * static_cast<float>(1.0 - start / kLength);
        const bool sparkle = i % 3 == 0;
        for (int s = 0; s < 2; ++s) {
            Track& side = s == 0 ? left : right;
            // A linear pan: at 0.25 the left side gets three quarters of the loudness and the
            // right side one quarter.
            const float gain = loudness * (s == 0 ? 1.0f - pan : pan);
            if (sparkle) {
                // The pitch is drawn again for each side, so a sparkle differs between left and
                // right. Each draw also moves the generator on, so adding or removing one changes
                // the pieces that follow.
                side.Add(Tone{.start = start, .duration = 0.12, .frequency = scatter.Uniform(2500.0f, 5000.0f),
                              .gain = gain * 0.6f, .envelope = {.attack = 0.001, .decay = 0.03}});
            } else {
                // The seed depends on i and not on the side, so both channels carry the same noise
                // and differ only in gain, which places the piece at one point.
                side.Add(NoiseBurst{.start = start, .duration = 0.03, .gain = gain,
                                    .envelope = {.attack = 0.0005, .decay = 0.006}, .lowpass = 9000.0,
                                    .highpass = 2500.0, .seed = 1000u + static_cast<std::uint32_t>(i)});
            }
        }
    }
    // Interleave and normalise both channels together.
    std::vector<float> stereo(static_cast<std::size_t>(left.Size()) * 2);
    for (int i = 0; i < left.Size(); ++i) {
        // Frame i takes the slots 2i for left and 2i + 1 for right.
        stereo[2 * i] = left.Samples()[i];
        stereo[2 * i + 1] = right.Samples()[i];
    }
    float top = 0.0f;
    for (float s : stereo) top = std::max(top, std::abs(s));
    if (top > 0.0f) {
        // One scale for both channels keeps their balance; scaling each to its own peak would
        // shift the panning.
        for (float& s : stereo) s *= 0.75f / top;
    }
    const int fade = FramesFor(0.003);
    for (int i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / fade;
        // Works on whole frames: both channels of a frame share one factor, and the last two
        // samples become 0. Normalize would step through single samples and fade the two sides
        // unevenly.
        stereo[stereo.size() - 1 - 2 * i] *= k;
        stereo[stereo.size() - 2 - 2 * i] *= k;
    }
    return engine::MakeAudioClip("Confetti", std::move(stereo), 2);
}

engine::AudioClipPtr MakeFootStep(int variant) {
    Track track(0.11);
    // Variant must be 0 to 3, as it also picks the name below. A higher one is brighter and
    // longer: the starting cutoff goes from 1400 to 2150 Hz and the decay from 0.022 to 0.034 s.
    // Each has its own seed, so steps don't repeat the same noise.
    track.Add(NoiseBurst{.duration = 0.11, .gain = 1.0f, .envelope = {.attack = 0.003, .decay = 0.022 + 0.004 * variant},
                         .lowpass = 1400.0 + 250.0 * variant, .lowpassEnd = 500.0, .highpass = 90.0,
                         .seed = 300u + static_cast<std::uint32_t>(variant)});
    track.Add(Tone{.duration = 0.06, .frequency = 95.0 + 8.0 * variant, .endFrequency = 70.0, .gain = 0.3f,
                   .envelope = {.attack = 0.002, .decay = 0.02}});
    static const char* const names[] = {"footSteps0", "footSteps1", "footSteps2", "footSteps3"};
    return Finish(names[variant], track, 0.5f);
}

engine::AudioClipPtr MakeBossHit() {
    Track track(0.28);
    track.Add(Tone{.duration = 0.28, .frequency = 180.0, .endFrequency = 75.0, .wave = Wave::SoftSquare, .gain = 0.6f,
                   .envelope = {.attack = 0.001, .decay = 0.06, .release = 0.06}});
    // The noise is over after 0.09 s, its cutoff falling meanwhile, while the falling tone lasts
    // the full 0.28 s.
    track.Add(NoiseBurst{.duration = 0.09, .gain = 0.8f, .envelope = {.attack = 0.0005, .decay = 0.018},
                         .lowpass = 4500.0, .lowpassEnd = 1200.0, .highpass = 250.0, .seed = 81});
    return Finish("BossHitClip", track, 0.85f);
}

engine::AudioClipPtr MakeBossDie() {
    Track track(0.85);
    // The sweep takes the whole track and passes about 133 Hz at the middle. The partial at 1.5
    // adds a fifth that falls along with it.
    track.Add(Tone{.duration = 0.85, .frequency = 320.0, .endFrequency = 55.0, .wave = Wave::SoftSquare, .gain = 0.5f,
                   .envelope = {.attack = 0.01, .decay = 0.3, .sustain = 0.2, .release = 0.25},
                   .partials = {{1.0, 1.0f}, {1.5, 0.3f}}});
    track.Add(NoiseBurst{.duration = 0.6, .gain = 0.5f, .envelope = {.attack = 0.005, .decay = 0.15, .release = 0.2},
                         .lowpass = 3000.0, .lowpassEnd = 300.0, .highpass = 80.0, .seed = 91});
    return Finish("BossDieClip", track, 0.7f);
}

engine::AudioClipPtr MakeWheelTick() {
    Track track(0.03);
    track.Add(Tone{.duration = 0.03, .frequency = 2600.0, .envelope = {.attack = 0.0003, .decay = 0.005, .release = 0.01}});
    // Shorter than its default release of 0.02 s, so the release scales it from a factor of 0.4 at
    // the start.
    track.Add(NoiseBurst{.duration = 0.008, .gain = 0.4f, .envelope = {.attack = 0.0002, .decay = 0.002},
                         .lowpass = 10000.0, .highpass = 2000.0, .seed = 101});
    return Finish("WheelTickClip", track, 0.5f);
}

engine::AudioClipPtr MakeError() {
    Track track(0.34);
    track.Add(Tone{.duration = 0.14, .frequency = E4, .wave = Wave::SoftSquare, .gain = 0.8f,
                   .envelope = {.attack = 0.004, .decay = 0.06, .sustain = 0.3, .release = 0.03}});
    // Starts 0.02 s after the first tone ends, leaving a short silence that separates the two, and
    // drops from E4 to C4.
    track.Add(Tone{.start = 0.16, .duration = 0.18, .frequency = C4, .wave = Wave::SoftSquare, .gain = 0.8f,
                   .envelope = {.attack = 0.004, .decay = 0.06, .sustain = 0.3, .release = 0.06}});
    return Finish("ErrorClip", track, 0.45f);
}

engine::AudioClipPtr MakePop() {
    Track track(0.08);
    // The decay of 0.02 s is short against the 0.08 s sweep, so the early, low part of the rise is
    // the loudest.
    track.Add(Tone{.duration = 0.08, .frequency = 280.0, .endFrequency = 1100.0,
                   .envelope = {.attack = 0.001, .decay = 0.02, .release = 0.02}});
    return Finish("PopClip", track, 0.65f);
}

engine::AudioClipPtr MakeWhoosh() {
    Track track(0.5);
    // The air swells and fades (long attack), its colour rising as it passes.
    track.Add(NoiseBurst{.duration = 0.5, .gain = 1.0f, .envelope = {.attack = 0.2, .decay = 0.12, .release = 0.1},
                         .lowpass = 500.0, .lowpassEnd = 2600.0, .highpass = 250.0, .seed = 111});
    return Finish("WhooshClip", track, 0.55f);
}

// Pads, a bass and a plucked arpeggio over C, Am, F, G; every note ends inside the loop.
engine::AudioClipPtr MakeMusicLoop() {
    constexpr double kBeat = 0.6;  // 100 beats a minute
    constexpr int kBars = 4;
    // Four bars of four beats make 9.6 s.
    Track track(kBeat * 4 * kBars);
    struct Chord {
        double root, third, fifth;
    };
    constexpr double A3 = 220.00, F3 = 174.61, G3 = 196.00, C3 = 130.81, A4 = 440.00, F4 = 349.23, D4 = 293.66;
    // Halving a note's frequency moves it down an octave, so B4 / 2.0 is the B between G3 and D4.
    const Chord chords[kBars] = {{C4, E4, G4}, {A3, C4, E4}, {F3, A3, C4}, {G3, B4 / 2.0, D4}};
    const double bass[kBars] = {C3, A3 / 2.0, F3 / 2.0, G3 / 2.0};
    // The arpeggio's notes per bar, an octave up: root, fifth, third, fifth, twice.
    const double arpeggio[kBars][4] = {{C5, G5, E5, G5}, {A4, E5, C5, E5}, {F4, C5, A4, C5}, {G4, D5, B4, D5}};
    for (int bar = 0; bar < kBars; ++bar) {
        const double start = bar * 4 * kBeat;
        const Chord& chord = chords[bar];
        for (double note : {chord.root, chord.third, chord.fifth}) {
            // The pad stops 0.05 s before the bar's 2.4 s are over, so chords don't overlap and
            // the last one ends before the loop point.
            track.Add(Tone{.start = start, .duration = 4 * kBeat - 0.05, .frequency = note, .wave = Wave::Triangle,
                           .gain = 0.22f, .envelope = {.attack = 0.35, .decay = 1.2, .sustain = 0.55, .release = 0.6}});
        }
        // The bass plays on beats 0 and 2, each note 1.15 s long out of the 1.2 s between them.
        for (int beat = 0; beat < 4; beat += 2) {
            track.Add(Tone{.start = start + beat * kBeat, .duration = 2 * kBeat - 0.05, .frequency = bass[bar],
                           .gain = 0.5f, .envelope = {.attack = 0.01, .decay = 0.35, .sustain = 0.25, .release = 0.2}});
        }
        for (int step = 0; step < 8; ++step) {
            // Steps are 0.3 s apart and notes last 0.28 s, so they don't run into each other. The
            // four-note pattern is played twice per bar, with the notes on the beat louder than
            // those between.
            track.Add(Tone{.start = start + step * kBeat * 0.5, .duration = 0.28, .frequency = arpeggio[bar][step % 4],
                           .gain = step % 2 == 0 ? 0.32f : 0.22f,
                           .envelope = {.attack = 0.004, .decay = 0.12, .sustain = 0.0, .release = 0.05},
                           .partials = Bell()});
        }
    }
    // The last note ends at 9.58 s, so the 3 ms fade made here falls on silence and the loop joins
    // without a dip.
    return Finish("MusicLoop", track, kMusicPeak);
}

SfxClips Synthesize() {
    SfxClips clips;
    clips.WinClip = MakeWin();
    clips.HitClip = MakeHit();
    clips.BlockBreakClip = MakeBlockBreak();
    clips.BuyToolClip = MakeBuyTool();
    clips.TakeTool = MakeTakeTool();
    clips.SuccessfulMergeClip = MakeMerge();
    clips.MultiplierClip = MakeMultiplier();
    clips.MultiplierSelectedClip = MakeMultiplierSelected();
    clips.ChestOpenClip = MakeChestOpen();
    clips.PickUpKeyClip = MakePickUpKey();
    clips.TakeMoneyClip = MakeTakeMoney();
    clips.TakeGemClip = MakeTakeGem();
    clips.ButtonClip = MakeButton();
    clips.PutBlock = MakePutBlock();
    clips.GiveMoney = MakeGiveMoney();
    clips.Confetti = MakeConfetti();
    // Pushed in variant order, because the cached list expects footSteps0 to footSteps3 in that
    // order.
    for (int variant = 0; variant < 4; ++variant) clips.footSteps.push_back(MakeFootStep(variant));
    clips.BossHitClip = MakeBossHit();
    clips.BossDieClip = MakeBossDie();
    clips.WheelTickClip = MakeWheelTick();
    clips.ErrorClip = MakeError();
    clips.PopClip = MakePop();
    clips.WhooshClip = MakeWhoosh();
    return clips;
}

// Every member of the registry's clips in ForEach order.
std::vector<engine::AudioClipPtr*> Fields(SfxClips& clips) {
    // Must come before any address is taken: resizing later could move the elements and leave the
    // pointers dangling. For the same reason callers must not resize footSteps while they use the
    // result.
    if (clips.footSteps.size() != 4) clips.footSteps.resize(4);
    std::vector<engine::AudioClipPtr*> fields = {
        &clips.WinClip, &clips.HitClip, &clips.BlockBreakClip, &clips.BuyToolClip, &clips.TakeTool,
        &clips.SuccessfulMergeClip, &clips.MultiplierClip, &clips.MultiplierSelectedClip, &clips.ChestOpenClip,
        &clips.PickUpKeyClip, &clips.TakeMoneyClip, &clips.TakeGemClip, &clips.ButtonClip, &clips.PutBlock,
        &clips.GiveMoney, &clips.Confetti};
    for (engine::AudioClipPtr& step : clips.footSteps) fields.push_back(&step);
    for (engine::AudioClipPtr* clip : {&clips.BossHitClip, &clips.BossDieClip, &clips.WheelTickClip, &clips.ErrorClip,
                                       &clips.PopClip, &clips.WhooshClip})
        fields.push_back(clip);
    return fields;
}

// The clips of a cached payload, in ForEach order; nothing unless every one is there under the
// name its generator gives it.
std::optional<SfxClips> FromList(const std::vector<engine::AudioClipPtr>& list) {
    // A new clip needs its name here, a place in Fields and ForEach at the same position, and a
    // line in Synthesize.
    static constexpr const char* kNames[] = {
        "WinClip", "HitClip", "BlockBreakClip", "BuyToolClip", "TakeTool", "SuccessfulMergeClip", "MultiplierClip",
        "MultiplierSelectedClip", "ChestOpenClip", "PickUpKeyClip", "TakeMoneyClip", "TakeGemClip", "ButtonClip",
        "PutBlock", "GiveMoney", "Confetti", "footSteps0", "footSteps1", "footSteps2", "footSteps3", "BossHitClip",
        "BossDieClip", "WheelTickClip", "ErrorClip", "PopClip", "WhooshClip"};
    SfxClips clips;
    const std::vector<engine::AudioClipPtr*> fields = Fields(clips);
    // The second test catches a field list and name table that no longer have the same length; all
    // three must hold 26 entries at present.
    if (list.size() != fields.size() || fields.size() != std::size(kNames)) return std::nullopt;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Checks each position, so a missing clip or two swapped ones reject the whole list. What
        // was already filled in is dropped with the local clips.
        if (!list[i] || list[i]->Name() != kNames[i]) return std::nullopt;
        *fields[i] = list[i];
    }
    return clips;
}

std::vector<engine::AudioClipPtr> ToList(const SfxClips& clips) {
    std::vector<engine::AudioClipPtr> list;
    // Uses ForEach so that the packed order is the one FromList checks on the way back.
    clips.ForEach([&list](const engine::AudioClipPtr& clip) { list.push_back(clip); });
    return list;
}

SfxClips LoadOrSynthesize() {
    // Hands over the cache key, the function that makes the clips, the one that packs them and the
    // one that unpacks them. The unpacker answers nullopt both when the payload can't be read and
    // when its clips don't match the expected names.
    return LoadOrMake(
        "sounds", Synthesize, [](const SfxClips& clips) { return PackClips(ToList(clips)); },
        [](std::string_view payload) -> std::optional<SfxClips> {
            auto list = UnpackClips(payload);
            return list ? FromList(*list) : std::nullopt;
        });
}

engine::AudioClipPtr LoadOrMakeMusicLoop() {
    return LoadOrMake(
        "music", MakeMusicLoop, [](const engine::AudioClipPtr& clip) { return PackClips({clip}); },
        [](std::string_view payload) -> std::optional<engine::AudioClipPtr> {
            auto list = UnpackClips(payload);
            // The entry must hold exactly one clip with the name MakeMusicLoop gives it.
            if (!list || list->size() != 1 || list->front()->Name() != "MusicLoop") return std::nullopt;
            return list->front();
        });
}

// The process's clips, made on first use; ForgetGeneratedAssets drops them (tests).
// Two locks, so the music can be made on one thread while the effects are made on another.
struct Memo {
    // Guards clips and byName, while musicMutex guards music alone.
    std::mutex mutex;
    std::unique_ptr<const SfxClips> clips;
    // The transparent std::less<> lets Find look up a string_view without building a std::string.
    std::unique_ptr<const std::map<std::string, engine::AudioClipPtr, std::less<>>> byName;
    std::mutex musicMutex;
    engine::AudioClipPtr music;
};

Memo& TheMemo() {
    // Function-local statics are initialized once even when several threads arrive together, so
    // the warm-up threads may race to this call.
    static Memo memo;
    // Its initializer exists for the side effect: it registers the forget handler once, on the
    // first call. The lambda can use memo without capturing it because memo is static.
    static const bool registered = [] {
        OnForgetGeneratedAssets([] {
            {
                // The inner block lets go of this lock before the music's is taken, so the two are
                // not held together here. References handed out earlier by Clips() or AllClips()
                // are invalid after the resets.
                std::lock_guard lock(memo.mutex);
                memo.clips.reset();
                memo.byName.reset();
            }
            std::lock_guard lock(memo.musicMutex);
            memo.music.reset();
        });
        return true;
    }();
    (void)registered;
    return memo;
}

}  // namespace

void SfxClips::ForEach(const std::function<void(const engine::AudioClipPtr&)>& visit) const {
    // This order is also the order of the cached list, so changing it makes FromList reject what
    // was stored before. The visitor gets unset clips too, since nothing here tests for null.
    for (const engine::AudioClipPtr* clip :
         {&WinClip, &HitClip, &BlockBreakClip, &BuyToolClip, &TakeTool, &SuccessfulMergeClip, &MultiplierClip,
          &MultiplierSelectedClip, &ChestOpenClip, &PickUpKeyClip, &TakeMoneyClip, &TakeGemClip, &ButtonClip,
          &PutBlock, &GiveMoney, &Confetti}) {
        visit(*clip);
    }
    for (const engine::AudioClipPtr& step : footSteps) visit(step);
    for (const engine::AudioClipPtr* clip :
         {&BossHitClip, &BossDieClip, &WheelTickClip, &ErrorClip, &PopClip, &WhooshClip}) {
        visit(*clip);
    }
}

const SfxClips& SoundSynth::Clips() {
    Memo& memo = TheMemo();
    // Held while the clips are loaded or made, so a second caller waits for the first result
    // instead of doing the work twice.
    std::lock_guard lock(memo.mutex);
    if (!memo.clips) memo.clips = std::make_unique<const SfxClips>(LoadOrSynthesize());
    // The reference points into the memo and stays good until the generated assets are forgotten.
    return *memo.clips;
}

engine::AudioClipPtr SoundSynth::MusicLoop() {
    Memo& memo = TheMemo();
    // Only the music's own lock is taken, so a caller here doesn't wait for the effects to be
    // made.
    std::lock_guard lock(memo.musicMutex);
    if (!memo.music) memo.music = LoadOrMakeMusicLoop();
    return memo.music;
}

const std::map<std::string, engine::AudioClipPtr, std::less<>>& SoundSynth::AllClips() {
    // Must run before the lock below: Clips() takes the same mutex, and std::mutex can't be locked
    // twice by one thread.
    const SfxClips& clips = Clips();
    Memo& memo = TheMemo();
    std::lock_guard lock(memo.mutex);
    if (!memo.byName) {
        auto map = std::make_unique<std::map<std::string, engine::AudioClipPtr, std::less<>>>();
        // Holds the effects only, as ForEach doesn't visit the music. emplace keeps the first clip
        // of a name, so names have to be unique, and each clip must be set because its name is
        // read.
        clips.ForEach([&map](const engine::AudioClipPtr& clip) { map->emplace(clip->Name(), clip); });
        memo.byName = std::move(map);
    }
    return *memo.byName;
}

engine::AudioClipPtr SoundSynth::Find(std::string_view name) {
    // The first lookup may load or synthesize the whole set of effects. Asking for "MusicLoop"
    // ends in the error below, since the map doesn't hold it.
    const auto& all = AllClips();
    if (auto it = all.find(name); it != all.end()) return it->second;
    engine::Log::Errorf("Sound clip '{}' does not exist.", name);
    // An unknown name is logged and gives a null clip, so callers have to be ready for null.
    return nullptr;
}

}  // namespace content
