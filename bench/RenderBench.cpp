// Renderer cost of one game-like frame at the 1080×1920 reference size: 500 mesh renderers
// (blocks, miners, props over a handful of meshes), contact shadows, a particle burst, and
// 100 UI elements (60 quads, 40 texts), with the GL renderer on the offscreen driver (Mesa's
// software rasteriser here) and with the null renderer. Also the one-off cost of building the
// UI sprite atlas.
//
// GL frames end with a one-pixel read-back, which waits for the rasteriser threads: the time
// is the whole frame, not just command submission. Run with LP_NUM_THREADS=<cores> when the
// process is pinned to fewer cores than the machine has.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "AllocCounter.h"
#include "content/meshes/Meshes.h"
#include "content/sprites/Sprites.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {

using namespace engine;

constexpr glm::ivec2 kFrame{1080, 1920};

struct Scene {
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    struct Item {
        const Mesh* mesh;
        const Material* material;
        glm::mat4 model;
        bool shadow;
    };
    std::vector<Item> items;
    std::shared_ptr<SpriteAtlas> atlas;
    std::unique_ptr<ParticleSystem> particles;
    CameraView camera;
};

// `ownMaterials`: every renderer has its own material instance (the worst case for batching).
Scene BuildScene(bool ownMaterials) {
    Scene s;
    s.meshes = {std::make_shared<Mesh>(content::CreateRoundedBox({2, 1, 2}, 0.12f)),
                std::make_shared<Mesh>(content::CreateBox({0.4f, 0.5f, 0.3f})),
                std::make_shared<Mesh>(content::CreateSphere(0.25f, 1)),
                std::make_shared<Mesh>(content::CreateCylinder(0.1f, 0.6f, 8)),
                std::make_shared<Mesh>(content::CreateCapsule(0.15f, 0.5f, 8, 2)),
                std::make_shared<Mesh>(content::CreateCone(0.3f, 0.5f, 8)),
                std::make_shared<Mesh>(content::CreatePlane({30, 30}, 1))};
    const glm::vec4 colors[] = {{0.55f, 0.36f, 0.22f, 1}, {0.6f, 0.6f, 0.62f, 1}, {0.2f, 0.2f, 0.22f, 1},
                                {0.7f, 0.4f, 0.3f, 1},    {1.0f, 0.8f, 0.2f, 1},  {0.3f, 0.9f, 0.9f, 1}};
    for (const glm::vec4& c : colors) {
        auto m = std::make_shared<Material>(ShaderKind::LitFlat);
        m->SetColor(c);
        s.materials.push_back(m);
    }
    auto glass = std::make_shared<Material>(ShaderKind::Transparent);
    glass->SetColor({0.4f, 0.6f, 1.0f, 0.4f});
    s.materials.push_back(glass);

    const auto add = [&](std::size_t mesh, std::size_t material, glm::mat4 model, bool shadow) {
        const Material* m = s.materials[material].get();
        if (ownMaterials) {
            s.materials.push_back(s.materials[material]->Instance());
            m = s.materials.back().get();
        }
        s.items.push_back({s.meshes[mesh].get(), m, model, shadow});
    };
    add(6, 1, glm::mat4(1.0f), false);  // ground
    // A stack of 20 blocks in the middle, a wall of props behind, miners in front.
    for (int i = 0; i < 20; ++i)
        add(0, static_cast<std::size_t>(i % 6), glm::translate(glm::mat4(1.0f), {0, -0.5f - 1.02f * i, 4}), false);
    int placed = 21;
    for (int i = 0; placed < 440; ++i, ++placed) {
        const float x = static_cast<float>(i % 20) - 9.5f, z = 8.0f + static_cast<float>(i / 20);
        add(1 + static_cast<std::size_t>(i % 5), static_cast<std::size_t>(i % 6),
            glm::translate(glm::mat4(1.0f), {x * 0.8f, 0.3f, z}), false);
    }
    for (int i = 0; placed < 495; ++i, ++placed) {  // miner parts, each with a contact shadow
        const float x = static_cast<float>(i % 11) * 0.7f - 3.5f;
        add(1 + static_cast<std::size_t>(i % 4), 4, glm::translate(glm::mat4(1.0f), {x, 0.3f, 1.5f}), i % 5 == 0);
    }
    for (; placed < 500; ++placed)  // ghost buildings
        add(0, 6, glm::translate(glm::mat4(1.0f), {static_cast<float>(placed - 497) * 2.5f, 1.0f, 6.0f}), false);

    s.atlas = content::CreateUiAtlas();
    ParticleSettings p;
    p.maxParticles = 64;
    p.burstCount = 40;
    p.looping = true;
    p.duration = 0.5f;
    p.lifetime = {1.0f, 1.5f};
    p.speed = {2.0f, 4.0f};
    p.spreadAngle = 70.0f;
    s.particles = std::make_unique<ParticleSystem>(p);
    s.particles->SetPosition({0, 0.5f, 3});
    s.particles->Play();

    s.camera.position = {0, 3.5f, -8};
    s.camera.rotation = glm::angleAxis(glm::radians(18.0f), glm::vec3(1, 0, 0));
    return s;
}

void DrawFrame(Renderer& r, Scene& s) {
    r.BeginFrame(kFrame);
    r.Begin3D(s.camera);
    for (const Scene::Item& item : s.items) {
        r.DrawMesh(*item.mesh, *item.material, item.model);
        if (item.shadow) r.DrawShadowDisc(glm::vec3(item.model[3]) * glm::vec3(1, 0, 1), 0.5f);
    }
    s.particles->Update(1.0f / 60.0f);
    r.DrawParticles(*s.particles);
    r.End3D();

    r.Begin2D();
    static const char* const kIcons[] = {"coin", "key", "gem", "pickaxe", "lightning", "dollar", "gear", "house"};
    TextStyle label;
    label.size = 40;
    label.outlineWidth = 3;
    for (int i = 0; i < 60; ++i) {
        UiQuad q;
        const float x = 20.0f + static_cast<float>(i % 6) * 175.0f, y = 60.0f + static_cast<float>(i / 6) * 180.0f;
        if (i % 3 == 0) {
            q.sprite = s.atlas->Find("button");
            q.sliced = true;
            q.rect = {x, y, 160, 120};
            q.color = {0.3f, 0.8f, 0.35f, 1};
        } else {
            q.sprite = s.atlas->Find(kIcons[i % 8]);
            q.rect = {x + 20, y + 10, 110, 110};
        }
        if (i % 10 == 1) {
            q.fill = FillMethod::Radial360;
            q.fillAmount = 0.65f;
        }
        r.DrawQuad(q);
    }
    for (int i = 0; i < 40; ++i) {
        const float y = 80.0f + static_cast<float>(i) * 45.0f;
        r.DrawText(i % 2 ? "Buy miner  lvl. 12" : "$1.5K", {540, y, 500, 44}, label);
    }
    r.End2D();
    r.EndFrame();
}

void ReportCounters(benchmark::State& state, Renderer& r, std::uint64_t allocationsBefore) {
    const RenderStats& stats = r.Stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["mesh_batches"] = stats.meshBatches;
    state.counters["triangles"] = stats.triangles;
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}

// Arg 0: renderers share their materials; 1: each has its own instance. Arg 1 of the pair: MSAA samples.
void BM_RenderFrameGl(benchmark::State& state) {
    WindowOptions options;
    options.headless = true;
    auto window = Window::Create(options);
    std::unique_ptr<Renderer> renderer;
    if (window) renderer = CreateGlRenderer(*window, GlRendererOptions{static_cast<int>(state.range(1))});
    if (!renderer) {
        state.SkipWithError("no OpenGL 3.3 context on this machine");
        return;
    }
    Scene scene = BuildScene(state.range(0) != 0);
    for (int i = 0; i < 3; ++i) {  // shader compilation, uploads, glyphs
        DrawFrame(*renderer, scene);
        renderer->ReadPixel({0, 0});
    }
    const auto before = bench::AllocationCount();
    for (auto _ : state) {
        DrawFrame(*renderer, scene);
        benchmark::DoNotOptimize(renderer->ReadPixel({540, 960}));
    }
    ReportCounters(state, *renderer, before);
}
BENCHMARK(BM_RenderFrameGl)
    ->ArgsProduct({{0, 1}, {0, 4}})
    ->ArgNames({"own_materials", "msaa"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderFrameNull(benchmark::State& state) {
    auto renderer = CreateNullRenderer();
    Scene scene = BuildScene(false);
    DrawFrame(*renderer, scene);
    const auto before = bench::AllocationCount();
    for (auto _ : state) DrawFrame(*renderer, scene);
    ReportCounters(state, *renderer, before);
}
BENCHMARK(BM_RenderFrameNull)->Unit(benchmark::kMicrosecond);

void BM_CreateUiAtlas(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::CreateUiAtlas());
}
BENCHMARK(BM_CreateUiAtlas)->Unit(benchmark::kMillisecond);

}  // namespace
