// The mixer's cost: 32 voices of mixed clips into one 512-frame stereo buffer (the SDL callback's
// size), and the frame-time advance the null output does instead. Also counts allocations per
// buffer, which must stay 0 on the audio thread.
#include "engine/audio/AudioMixer.h"

#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// 32 voices as a busy moment in the game sounds: mono and stereo clips of a second, most at odd
// pitches (so the resampler interpolates), some muted or looping, a few with spatial fall-off.
void FillWith32Voices(engine::AudioMixer& mixer) {
    std::vector<float> mono(48000), stereo(96000);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = std::sin(0.05f * static_cast<float>(i));
    for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = std::cos(0.03f * static_cast<float>(i));
    auto monoClip = engine::MakeAudioClip("mono", mono, 1);
    auto stereoClip = engine::MakeAudioClip("stereo", stereo, 2);
    for (int i = 0; i < 32; ++i) {
        engine::AudioVoiceSettings s;
        s.loop = true;  // the measured state never changes as iterations run
        s.pitch = i % 4 == 0 ? 1.0f : 0.6f + 0.05f * static_cast<float>(i);
        s.volume = 0.5f;
        s.spatialBlend = i % 8 == 1 ? 1.0f : 0.0f;
        s.position = {static_cast<float>(i), 0.0f, 0.0f};
        mixer.Play(i % 3 == 0 ? stereoClip : monoClip, s);
    }
}

void BM_AudioMixer_Mix32Voices512Frames(benchmark::State& state) {
    engine::AudioMixer mixer;
    FillWith32Voices(mixer);
    constexpr int kFrames = 512;
    std::vector<float> out(kFrames * engine::AudioMixer::kChannels);
    const auto before = bench::AllocationCount();
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double buffers = static_cast<double>(state.iterations());
    state.counters["allocs_per_buffer"] = static_cast<double>(bench::AllocationCount() - before) / buffers;
    state.counters["voice_samples"] = benchmark::Counter(32.0 * kFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioMixer_Mix32Voices512Frames);

void BM_AudioMixer_Advance32Voices512Frames(benchmark::State& state) {
    engine::AudioMixer mixer;
    FillWith32Voices(mixer);
    for (auto _ : state) mixer.Advance(512);
    benchmark::DoNotOptimize(mixer.ActiveVoiceCount());
}
BENCHMARK(BM_AudioMixer_Advance32Voices512Frames);

}  // namespace
