// Physics, animation and navigation costs: one physics step with 200 bodies resting on a floor
// (kept awake, and asleep), a step with 200 pieces in flight through trigger plates, one ray cast
// among them (a pointer event on 3D objects), 100 animators playing with events, and 20 walking
// agents. Each reports heap allocations per step, which must be 0 in steady state.
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// The engine's own fixed step, so one measured iteration does the work of one physics step in a
// running game.
constexpr float kStep = engine::Engine::kFixedDeltaTime;

// Members initialise in declaration order, so engine must stay above world, whose initialiser
// dereferences it. The constructor body then adds the floor and walls, so every benchmark that
// uses a Scene starts from the same surroundings.
struct Scene {
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(std::make_unique<engine::SimulatedClock>());
    engine::PhysicsWorld& world = engine::InstallPhysics(*engine);
    std::vector<engine::Rigidbody*> bodies;

    Scene() {
        auto* floor = engine::GameObject::Create("Floor");
        // The box is 1 high and centred at y -0.5, which puts its top face at y 0, the level the
        // other heights here are measured from.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>()->size = {80, 1, 80};
        for (int i = 0; i < 4; ++i) {  // a few walls, like the stack's surroundings
            auto* wall = engine::GameObject::Create("Wall");
            // Walls 0 and 1 stand at x -30 and 30 and run 60 along z; walls 2 and 3 stand at z -30
            // and 30 and run along x. Together they close a square around the bodies.
            wall->transform().SetPosition({i < 2 ? (i == 0 ? -30.f : 30.f) : 0.f, 2, i >= 2 ? (i == 2 ? -30.f : 30.f) : 0.f});
            wall->AddComponent<engine::BoxCollider>()->size = {i < 2 ? 1.f : 60.f, 4, i < 2 ? 60.f : 1.f};
        }
    }

    // Lays the bodies out in rows of 20, spaced 1.5 apart. Body 45 is column 5 of row 2, so it
    // starts at x -7.5, z -4; 200 bodies fill ten rows, from z -7 to 6.5.
    void AddBodies(int count, float height, float sleepThreshold) {
        for (int i = 0; i < count; ++i) {
            auto* o = engine::GameObject::Create("Piece");
            o->transform().SetPosition({static_cast<float>(i % 20) * 1.5f - 15.f, height, static_cast<float>(i / 20) * 1.5f - 7.f});
            // The tilt cycles through 0 to 30 degrees and the turn through 0 to 90. As 7 and 11
            // share no factor, a pair repeats only after 77 bodies, and without random numbers
            // every run starts from the same poses.
            o->transform().SetEulerAngles({static_cast<float>(i % 7) * 5.f, static_cast<float>(i % 11) * 9.f, 0});
            auto* rb = o->AddComponent<engine::Rigidbody>();
            rb->sleepThreshold = sleepThreshold;
            // One body in three is a sphere: of 200, 67 are spheres and 133 boxes, so the step
            // meets mixed shape pairs.
            if (i % 3 == 1)
                o->AddComponent<engine::SphereCollider>();
            else
                o->AddComponent<engine::BoxCollider>();
            bodies.push_back(rb);
        }
    }

    // Plates are stacked 3 apart from y 2 upwards, so ten of them reach y 29. At 40 by 20 each one
    // covers the whole grid that AddBodies lays out for 200 bodies.
    void AddPlates(int count) {
        for (int i = 0; i < count; ++i) {
            auto* plate = engine::GameObject::Create("Plate");
            plate->transform().SetPosition({0, 2.0f + static_cast<float>(i) * 3.0f, 0});
            auto* box = plate->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            box->size = {40, 0.5f, 20};
        }
    }
};

// Call it straight after the measured loop: the allocation counter keeps running, so whatever
// allocates in between would be charged to the steps, and the iteration count is final only once
// the loop has ended.
void ReportPerStep(benchmark::State& state, std::uint64_t allocationsBefore) {
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}

void BM_Physics_200BodiesOnFloorAwake(benchmark::State& state) {
    Scene scene;
    scene.AddBodies(200, 1.0f, 0.0f);  // never sleep: every step integrates and solves contacts
    scene.AddPlates(2);
    // Lets the bodies drop from y 1 and settle before counting starts, so the landing and the
    // first growth of containers stay out of the result.
    for (int i = 0; i < 300; ++i) scene.world.Step(kStep);
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) scene.world.Step(kStep);
    ReportPerStep(state, before);
}
BENCHMARK(BM_Physics_200BodiesOnFloorAwake)->Unit(benchmark::kMicrosecond);

void BM_Physics_200BodiesOnFloorAsleep(benchmark::State& state) {
    Scene scene;
    scene.AddBodies(200, 1.0f, 0.05f);
    scene.AddPlates(2);
    // More steps than in the awake case, because the bodies must first come to rest and then fall
    // asleep.
    for (int i = 0; i < 500; ++i) scene.world.Step(kStep);
    int sleeping = 0;
    // Counted before the loop and reported, so a reader can check that the timing really is of
    // sleeping bodies: 200 means all of them were.
    for (auto* b : scene.bodies) sleeping += b->IsSleeping() ? 1 : 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) scene.world.Step(kStep);
    ReportPerStep(state, before);
    state.counters["sleeping"] = sleeping;
}
BENCHMARK(BM_Physics_200BodiesOnFloorAsleep)->Unit(benchmark::kMicrosecond);

// Pieces thrown up through ten trigger plates: integration, trigger pairs appearing and ending.
void BM_Physics_200PiecesThroughTriggers(benchmark::State& state) {
    Scene scene;
    scene.AddBodies(200, 1.0f, 0.0f);
    scene.AddPlates(10);
    for (int i = 0; i < 5; ++i) scene.world.Step(kStep);
    std::size_t pairs = 0;
    int step = 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        // The post-increment makes the test true on the very first iteration, so the pieces are
        // launched at once, then again on iterations 151, 301 and so on.
        if (step++ % 150 == 0) {  // relaunch every three seconds
            state.PauseTiming();
            // Replaces the whole velocity, so sideways drift from earlier collisions is dropped at
            // each launch.
            for (auto* b : scene.bodies) b->velocity = {0, 20, 0};
            state.ResumeTiming();
        }
        scene.world.Step(kStep);
        // Summed after each step and reported as an average, which shows how much trigger work the
        // timing contains.
        pairs += scene.world.TriggerPairCount();
    }
    ReportPerStep(state, before);
    state.counters["trigger_pairs_per_step"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Physics_200PiecesThroughTriggers)->Unit(benchmark::kMicrosecond);

void BM_Physics_RaycastAmong200(benchmark::State& state) {
    Scene scene;
    scene.AddBodies(200, 1.0f, 0.05f);
    for (int i = 0; i < 300; ++i) scene.world.Step(kStep);
    engine::RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        // The ray starts above the pieces and points straight down with a reach of 100, so if it
        // passes between them it still meets the floor 20 below.
        hits += engine::Physics::Raycast({0.5f, 20, 0.3f}, {0, -1, 0}, 100.f, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_Physics_RaycastAmong200)->Unit(benchmark::kMicrosecond);

void BM_Anim_100AnimatorsFrame(benchmark::State& state) {
    engine::Engine eng(std::make_unique<engine::SimulatedClock>());
    engine::AnimationSystem& system = engine::InstallAnimation(eng);
    auto mine = std::make_shared<engine::AnimationClip>("Mine", 0.6f, true);
    // The first and last keys are equal in both curves, so the arm doesn't jump when the clip
    // loops.
    mine->EulerAngles("Arm", {{0.0f, {0, 0, 0}}, {0.3f, {-90, 0, 0}}, {0.6f, {0, 0, 0}}}, engine::Interpolation::Smooth)
        .Position("Arm", {{0.0f, {0, 0, 0}}, {0.3f, {0, 0.2f, 0}}, {0.6f, {0, 0, 0}}})
        .Event(0.5f, "Hit");
    auto idle = std::make_shared<engine::AnimationClip>("Idle", 1.0f, true);
    idle->EulerAngles("Arm", {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 0}}});
    auto controller = std::make_shared<engine::AnimatorController>();
    // Play starts out true, so the transition from Idle to Mine is taken without anyone setting
    // the parameter.
    controller->AddBool("Play", true).AddFloat("MineSpeed", 1.0f);
    controller->AddState("Idle", idle);
    controller->AddState("Mine", mine).speedParameter = "MineSpeed";
    controller->AddTransition("Idle", "Mine").When("Play", engine::AnimatorConditionMode::If).Duration(0.1f);
    int strikes = 0;
    for (int i = 0; i < 100; ++i) {
        auto* model = engine::GameObject::Create("Miner");
        // The child's name must match the "Arm" used in the clips' curves, as that is how they
        // refer to it.
        engine::GameObject::Create("Arm", model);
        auto* animator = model->AddComponent<engine::Animator>();
        animator->SetController(controller);
        // Speeds run from 0.9 to 1.098, so the animators drift out of phase and their Hit events
        // spread over different frames.
        animator->speed = 0.9f + 0.002f * static_cast<float>(i);
        animator->OnEvent.Add([&strikes](const engine::AnimationEvent&) { ++strikes; });
    }
    // One second of animation, well past the 0.1 second blend into Mine, so the loop measures
    // steady mining.
    for (int i = 0; i < 60; ++i) system.Step(1.f / 60.f, 1.f / 60.f);
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) system.Step(1.f / 60.f, 1.f / 60.f);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(strikes);
}
BENCHMARK(BM_Anim_100AnimatorsFrame)->Unit(benchmark::kMicrosecond);

void BM_Nav_20AgentsAmongBuildings(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 8; ++i) {
        auto* house = engine::GameObject::Create("House");
        // Two rows of four houses, at z -6 and 6 with x from -15 to 15, stand between the agents'
        // start line at z -12 and their first goals at z 12.
        house->transform().SetPosition({static_cast<float>(i % 4) * 10.f - 15.f, 1, static_cast<float>(i / 4) * 12.f - 6.f});
        house->AddComponent<engine::BoxCollider>()->size = {4, 2, 4};
    }
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        auto* villager = engine::GameObject::Create("Villager");
        villager->transform().SetPosition({static_cast<float>(i) - 10.f, 0, -12.f});
        agents.push_back(villager->AddComponent<engine::NavMeshAgent>());
    }
    int frame = 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        // Inside the branch frame is already incremented: 1, 301, 601. So goals alternate between
        // z 12 and -12 every 300 steps, and at frame 1 agent 4 heads for x 14. Since 7 and 30
        // share no factor, the 20 agents get different x goals. The timer keeps running, so
        // setting destinations is part of the cost.
        if (frame++ % 300 == 0)
            for (std::size_t i = 0; i < agents.size(); ++i)
                agents[i]->SetDestination({static_cast<float>((i * 7 + static_cast<std::size_t>(frame)) % 30) - 15.f, 0,
                                           frame % 600 == 1 ? 12.f : -12.f});
        for (auto* a : agents) a->Step(1.f / 60.f);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Nav_20AgentsAmongBuildings)->Unit(benchmark::kMicrosecond);

}  // namespace
