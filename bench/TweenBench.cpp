// The tween manager's per-frame cost: 10,000 float tweens stepped together (reported as time per
// tween per frame; also linked to objects) beside a plain loop doing the same easing and
// interpolation, a frame that also creates and finishes tweens, and looping sequences. Each reports heap allocations per frame,
// which must be 0 once the pool has grown; the manager's runs also report how many top-level steps
// per frame went the general way instead of a float tween's plain-frame record.
#include "AllocCounter.h"

#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f;

void ReportPerFrame(benchmark::State& state, std::uint64_t allocationsBefore, double tweensPerFrame) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - allocationsBefore) / frames;
    state.counters["time_per_tween"] = benchmark::Counter(
        tweensPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReportSlotSteps(benchmark::State& state, const engine::TweenManager& manager, std::uint64_t before) {
    state.counters["slot_steps_per_frame"] =
        static_cast<double>(manager.SlotSteps() - before) / static_cast<double>(state.iterations());
}

// Starts the tweens (each reads its start value once), then steps them one frame per iteration.
void StepFrames(benchmark::State& state, engine::TweenManager& manager, std::vector<float>& values, int tweens) {
    manager.Step(kFrame, kFrame);
    const std::uint64_t before = bench::AllocationCount();
    const std::uint64_t slotStepsBefore = manager.SlotSteps();
    for (auto _ : state) {
        manager.Step(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, before, tweens);
    ReportSlotSteps(state, manager, slotStepsBefore);
}

void BM_Tween_Step10kFloats(benchmark::State& state) {
    constexpr int kTweens = 10000;
    engine::TweenManager manager;
    manager.Reserve(kTweens);
    std::vector<float> values(kTweens, 0.f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        // Endless back-and-forth of varied lengths, so the measured state never runs out.
        manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.5f + 0.001f * static_cast<float>(i % 500))
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    StepFrames(state, manager, values, kTweens);
}
BENCHMARK(BM_Tween_Step10kFloats);

// The same tweens each linked to an object of its own, as game code links tweens to what they
// move: every step also checks the link.
void BM_Tween_Step10kLinkedFloats(benchmark::State& state) {
    constexpr int kTweens = 10000;
    engine::TweenManager manager;
    manager.Reserve(kTweens);
    std::vector<float> values(kTweens, 0.f);
    std::vector<std::unique_ptr<engine::Object>> targets;
    targets.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        targets.push_back(std::make_unique<engine::Object>());
        manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.5f + 0.001f * static_cast<float>(i % 500))
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetLink(targets.back().get());
    }
    StepFrames(state, manager, values, kTweens);
}
BENCHMARK(BM_Tween_Step10kLinkedFloats);

// The same motion without the manager, the yardstick for the one above (run together, so their
// ratio comes from one sitting): 10,000 floats going back and forth between 0 and 1 over the same
// lengths, eased by the same curve (the tweens' default, through the same Evaluate), interpolated
// the same way and written straight into the array.
void BM_Tween_PlainLoop10kFloats(benchmark::State& state) {
    constexpr int kFloats = 10000;
    const engine::Ease ease = engine::kDefaultEase;
    const float overshoot = engine::DefaultOvershoot(ease), period = engine::DefaultPeriod(ease);
    std::vector<float> values(kFloats, 0.f), from(kFloats, 0.f), to(kFloats, 1.f), duration(kFloats), time(kFloats, 0.f);
    std::vector<unsigned char> back(kFloats, 0);
    for (int i = 0; i < kFloats; ++i) duration[static_cast<std::size_t>(i)] = 0.5f + 0.001f * static_cast<float>(i % 500);
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        for (std::size_t i = 0; i < kFloats; ++i) {
            float t = time[i] + kFrame;
            if (t >= duration[i]) {
                t -= duration[i];
                back[i] = static_cast<unsigned char>(!back[i]);
            }
            time[i] = t;
            const float inner = back[i] ? duration[i] - t : t;
            const float e = engine::Evaluate(ease, inner / duration[i], overshoot, period);
            values[i] = from[i] * (1.f - e) + to[i] * e;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, before, kFloats);
}
BENCHMARK(BM_Tween_PlainLoop10kFloats);

// A busy UI frame: 100 short tweens start and 100 finish every frame, 2,000 stay running.
void BM_Tween_CreateAndFinishPerFrame(benchmark::State& state) {
    constexpr int kRunning = 2000;
    constexpr int kPerFrame = 100;
    engine::TweenManager manager;
    std::vector<float> values(kRunning + kPerFrame, 0.f);
    for (int i = 0; i < kRunning; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 1.f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    int completed = 0;
    auto startBatch = [&] {
        for (int i = 0; i < kPerFrame; ++i) {
            float* v = &values[static_cast<std::size_t>(kRunning + i)];
            manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, kFrame * 0.5f)
                .SetOnComplete([&completed] { ++completed; });
        }
    };
    for (int warm = 0; warm < 3; ++warm) {  // grow the pool and the lists to their steady size
        startBatch();
        manager.Step(kFrame, kFrame);
    }
    const std::uint64_t before = bench::AllocationCount();
    const std::uint64_t slotStepsBefore = manager.SlotSteps();
    for (auto _ : state) {
        startBatch();
        manager.Step(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    ReportPerFrame(state, before, kRunning + kPerFrame);
    ReportSlotSteps(state, manager, slotStepsBefore);
    benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_Tween_CreateAndFinishPerFrame);

// 1,000 endless sequences of three items (move there, pause with a callback, move back).
void BM_Tween_Step1kSequences(benchmark::State& state) {
    constexpr int kSequences = 1000;
    engine::TweenManager manager;
    std::vector<float> values(kSequences, 0.f);
    int calls = 0;
    for (int i = 0; i < kSequences; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        manager.NewSequence()
            .Append(manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.4f))
            .AppendCallback([&calls] { ++calls; })
            .AppendInterval(0.1f)
            .Append(manager.To([v] { return *v; }, [v](float x) { *v = x; }, 0.f, 0.4f))
            .SetLoops(-1);
    }
    manager.Step(kFrame, kFrame);
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        manager.Step(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    ReportPerFrame(state, before, kSequences);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_Tween_Step1kSequences);

}  // namespace
