// A steady frame allocates nothing: the draw lists, vertex buffers and glyph caches filled by
// the first frames are reused by every identical frame after them.
#include <glm/gtc/matrix_transform.hpp>

#include "support/CountingAllocator.h"
#include "RenderTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

namespace {

using namespace engine;

// Draws one busy frame covering opaque and transparent meshes, a shadow disc, particles, world
// text, clipped rounded quads and wrapped outlined labels. ExpectSteadyFramesAllocateNothing plays
// it three times to fill the caches, then compares the global allocation count before and after
// three more. The same check runs on the GL renderer, when a context exists, and on the null
// renderer.
void Frame(Renderer& r, const Mesh& mesh, const Material& opaque, const Material& glass, ParticleSystem& particles) {
    r.BeginFrame({270, 480});
    CameraView camera;
    camera.position = {0, 3, -10};
    r.Begin3D(camera);
    // Indices 0, 4, 8 and so on take the glass material, so 10 of the 40 draws are transparent and
    // 30 opaque, spread over five rows of eight.
    for (int i = 0; i < 40; ++i)
        r.DrawMesh(mesh, i % 4 == 0 ? glass : opaque, glm::translate(glm::mat4(1.0f), {i % 8 - 4.0f, 0, i / 8 * 2.0f}));
    r.DrawShadowDisc({0, 0, 0}, 1.0f);
    particles.Update(1.0f / 60.0f);
    r.DrawParticles(particles);
    TextStyle world;
    world.size = 0.5f;
    r.DrawWorldText("x3", glm::translate(glm::mat4(1.0f), {0, 2, 0}), world);
    r.End3D();
    r.Begin2D();
    TextStyle label;
    label.size = 24;
    label.outlineWidth = 2;
    label.wrap = true;
    for (int i = 0; i < 10; ++i) {
        UiQuad q;
        q.rect = {10, 10.0f + 40.0f * static_cast<float>(i), 100, 30};
        q.cornerRadius = 8;
        q.fill = FillMethod::Radial360;
        q.fillAmount = 0.6f;
        r.PushClipRect({0, 0, 270, 300});
        r.DrawQuad(q);
        r.PopClipRect();
        r.DrawText("Buy miner 125", {120, q.rect.y, 140, 30}, label);
    }
    r.End2D();
    r.EndFrame();
}

void ExpectSteadyFramesAllocateNothing(Renderer& r) {
    const Mesh mesh = render_test::TriangleMesh();
    const Material opaque;
    const Material glass(ShaderKind::Transparent);
    ParticleSettings s;
    // Looping emission keeps the particle system running through the measured frames instead of
    // letting it drain.
    s.looping = true;
    s.emissionRate = 30.0f;
    s.maxParticles = 64;
    ParticleSystem particles(s);
    particles.Play();
    for (int i = 0; i < 3; ++i) Frame(r, mesh, opaque, glass, particles);  // warm up caches
    // Read only after the warm-up, because the check is on the difference and the setup above may
    // allocate freely.
    const std::uint64_t before = testsupport::AllocationCount();
    for (int i = 0; i < 3; ++i) Frame(r, mesh, opaque, glass, particles);
    EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
}

TEST(FrameAllocation, GlRendererSteadyFrameAllocatesNothing) {
    render_test::GlContext& gl = render_test::SharedGl();
    // Without a context there is no renderer to dereference, so the test skips rather than fails.
    if (!gl.renderer) GTEST_SKIP() << "no OpenGL context: " << gl.failure;
    ExpectSteadyFramesAllocateNothing(*gl.renderer);
}

TEST(FrameAllocation, NullRendererSteadyFrameAllocatesNothing) {
    const auto r = CreateNullRenderer();
    ExpectSteadyFramesAllocateNothing(*r);
}

}  // namespace
