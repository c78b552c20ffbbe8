// The frame loop's own cost: frames of N objects with one per-frame component each, headless.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

// One float addition per update, so the measured time is nearly all the loop's own.
struct Spinner : engine::Component {
    float angle = 0.0f;
    void Update() override { angle += 1.0f; }
};

void BM_FrameLoopPerComponent(benchmark::State& state) {
    engine::Engine eng(std::make_unique<engine::SimulatedClock>());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine::GameObject::Create("spinner")->AddComponent<Spinner>();
    eng.RunFrames(3);  // first frames run Start hooks
    // Read after the warm-up frames, so creating the objects and their first frames is not
    // counted.
    const auto before = bench::AllocationCount();
    for (auto _ : state) eng.Frame();
    // Rate plus invert gives seconds per component update: 1000 components over 2000 frames in
    // 0.01 s is 5e-9, printed as 5n.
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
// Three sizes show whether the cost per component stays flat as the count grows.
BENCHMARK(BM_FrameLoopPerComponent)->Arg(10)->Arg(1000)->Arg(10000);

}  // namespace
