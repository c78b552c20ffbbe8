// The null renderer takes every call the GL one does, draws nothing and measures text the same.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

namespace {

using namespace engine;

// Runs one complete frame through the renderer interface, then checks what the null renderer
// counts, rejects and measures. The order matters: 3D calls sit between Begin3D and End3D, 2D
// calls between Begin2D and End2D, and both passes inside one frame. Text measurements are
// compared with the shared GL renderer when a context exists.
void DrawEverything(Renderer& r) {
    const Mesh mesh = render_test::TriangleMesh();
    const Material material;
    ParticleSettings s;
    s.burstCount = 3;
    ParticleSystem particles(s);
    particles.Play();
    r.BeginFrame({320, 480});
    r.Begin3D(CameraView{});
    r.DrawMesh(mesh, material, glm::mat4(1.0f));
    r.DrawShadowDisc({0, 0, 0}, 1.0f);
    r.DrawParticles(particles);
    r.DrawWorldText("x2", glm::mat4(1.0f), TextStyle{});
    r.DrawWorldQuad(UiQuad{}, glm::mat4(1.0f));
    r.End3D();
    r.Begin2D();
    r.PushClipRect({0, 0, 100, 100});
    r.DrawQuad(UiQuad{});
    r.DrawText("Level 1", {0, 0, 100, 40}, TextStyle{});
    r.PopClipRect();
    r.End2D();
    r.EndFrame();
}

TEST(NullRenderer, AcceptsTheSameCallsAndDrawsNothing) {
    const auto r = CreateNullRenderer();
    EXPECT_TRUE(r->IsNull());
    render_test::LogCapture capture;
    DrawEverything(*r);
    EXPECT_EQ(r->Stats().errors, 0);
    // Requests are counted even though nothing is drawn: one mesh and the burst of three particles
    // show up, while drawCalls stays at zero.
    EXPECT_EQ(r->Stats().meshDraws, 1);
    EXPECT_EQ(r->Stats().particles, 3);
    EXPECT_EQ(r->Stats().drawCalls, 0);
    EXPECT_EQ(r->FrameCount(), 1u);
    EXPECT_EQ(r->ReadPixel({1, 1}), glm::u8vec4(0));
    // The refusal is told by the return value alone; the log must still be empty below.
    EXPECT_FALSE(r->Screenshot("/tmp/never-written.png"));
    EXPECT_TRUE(capture.Errors().empty());
}

TEST(NullRenderer, ChecksPassesLikeTheGlRenderer) {
    const auto r = CreateNullRenderer();
    render_test::LogCapture capture;
    r->EndFrame();  // no frame
    r->BeginFrame({0, 10});  // unusable size: drawn as 1×1
    EXPECT_EQ(r->FrameSize(), glm::ivec2(1));
    r->DrawQuad(UiQuad{});  // outside a 2D pass
    r->Begin3D(CameraView{});
    r->Begin2D();  // ends the 3D pass first
    r->End3D();    // wrong pass
    // Begin2D did open its pass despite the error, and the wrong End3D left it open, so this call
    // matches and adds no error.
    r->End2D();
    r->EndFrame();
    EXPECT_EQ(r->Stats().errors, 4);  // size, quad, nested begin, End3D (EndFrame before the frame was not in it)
    EXPECT_FALSE(capture.Errors().empty());
}

TEST(NullRenderer, MeasuresTextExactlyLikeTheGlRenderer) {
    render_test::GlContext& gl = render_test::SharedGl();
    // The expected sizes come from the GL renderer, so without a context there is nothing to
    // compare with.
    if (!gl.renderer) GTEST_SKIP() << "no OpenGL context: " << gl.failure;
    const auto null = CreateNullRenderer();
    TextStyle style;
    style.size = 42;
    for (const char* text : {"$1.5K", "Offline earnings", "x2.50\nDouble"}) {
        // Exact equality, not a tolerance: a layout worked out headless must match the drawn one.
        EXPECT_EQ(null->MeasureText(text, style), gl.renderer->MeasureText(text, style)) << text;
        EXPECT_EQ(null->MeasureText(text, style, 120), gl.renderer->MeasureText(text, style, 120)) << text;
    }
}

TEST(Renderer, CreateRendererFallsBackToNullWithoutAWindow) {
    const auto r = CreateRenderer(nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsNull());
}

}  // namespace
