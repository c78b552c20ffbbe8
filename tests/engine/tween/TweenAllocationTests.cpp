// Tweens made every frame stay off the heap once the pools have grown: sequences of changing
// lengths take the item lists earlier ones left, and callables capturing a Ref stay inline.
#include "TweenTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/CountingAllocator.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace {

using tween_test::TweenTest;

TEST_F(TweenTest, SequencesOfChangingLengthsMadeEveryFrameStopAllocating) {
    // As block breaks do: one sequence a frame with a piece tween per item, 2 to 13 items, each
    // done in a few frames, so several are in flight and the longest lists come and go.
    std::vector<float> values(16, 0.f);
    int finished = 0;
    auto frame = [&](int i) {
        engine::Sequence seq = manager.NewSequence().AppendInterval(0.05f);
        const int items = 2 + (i * 7) % 12;
        for (int k = 0; k < items; ++k) {
            float* v = &values[static_cast<std::size_t>(k)];
            seq.Insert(0.f, manager.To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.04f + 0.01f * static_cast<float>(k % 3)));
        }
        seq.AppendCallback([&finished] { ++finished; });
        manager.Step(1.f / 60.f, 1.f / 60.f);
    };
    for (int i = 0; i < 120; ++i) frame(i);
    const int finishedWhileWarming = finished;
    const std::uint64_t before = testsupport::AllocationCount();
    for (int i = 120; i < 600; ++i) frame(i);
    EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
    EXPECT_GT(finishedWhileWarming, 100);
    EXPECT_EQ(finished - finishedWhileWarming, 480) << "every sequence still plays to its end";
}

TEST_F(TweenTest, CallbacksCapturingARefStayInline) {
    static_assert(std::is_nothrow_copy_constructible_v<engine::Ref<engine::GameObject>>);
    engine::Engine engine(std::make_unique<engine::SimulatedClock>(1.0 / 60.0));
    engine::GameObject* label = engine::GameObject::Create("label");
    const engine::Ref<engine::GameObject> ref(label);
    float alpha = 1.f;
    int completions = 0;
    manager.Reserve(16);
    const std::uint64_t before = testsupport::AllocationCount();
    manager.To([ref, &alpha] { return ref ? alpha : 0.f; }, [ref, &alpha](float a) {
               if (ref) alpha = a;
           }, 0.f, 0.1f)
        .SetOnComplete([ref, &completions] {
            if (ref) ++completions;
        });
    EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
    Run(10, 1.f / 60.f);
    EXPECT_EQ(alpha, 0.f);
    EXPECT_EQ(completions, 1);
}

}  // namespace
