// What the GL renderer puts on screen, checked by reading pixels back from its framebuffer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>
#include <stb/stb_image.h>

#include "RenderTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;
using render_test::GlRendererTest;
using render_test::LogCapture;
using render_test::NearColor;

// Draws small scenes through the GL renderer and compares single pixels, pixel counts or frame
// statistics with what the geometry predicts. The tests use the fixture's renderer r in a fixed
// order: BeginFrame, the passes, EndFrame, and only then Pixel and Stats. Expected places in the
// 3D tests mostly come from WorldToScreenPoint, while the 2D tests use rect coordinates directly,
// with y counted up from the bottom. FlatCamera and NoFog remove sky and fog so that a pixel has
// one known cause.
constexpr glm::ivec2 kSize{160, 240};
constexpr glm::vec4 kBackground{0.10f, 0.20f, 0.30f, 1.0f};

// Position and rotation keep their defaults, so only the clear changes. With one flat colour
// behind the scene, a pixel that differs from kBackground must have been drawn.
CameraView FlatCamera() {
    CameraView c;
    c.clear = ClearMode::SolidColor;
    c.backgroundColor = kBackground;
    return c;
}

// The other lighting fields keep their defaults, so lit materials are still shaded by the key
// light.
Lighting NoFog() {
    Lighting l;
    l.fog = false;
    return l;
}

// A unit cube built by hand so the renderer tests do not depend on content/.
Mesh Cube() {
    MeshData d;
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& normal : n) {
        // The helper axis must not be parallel to the normal, or the cross product below would be
        // zero: faces along Y use X, the others use Y.
        const glm::vec3 u = std::abs(normal.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(normal, u);
        // Each face adds four vertices of its own, because a shared corner could carry only one
        // normal. The cube ends with 24 vertices and 36 indices.
        const auto base = static_cast<std::uint32_t>(d.positions.size());
        const glm::vec3 c = normal * 0.5f;
        // The corners are k = ±1 along u and v. For normal (1,0,0), u is (0,1,0) and v is (0,0,1),
        // so k = (1,-1) lands on (0.5, 0.5, -0.5).
        for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            d.positions.push_back(c + (u * k.x + v * k.y) * 0.5f);
            d.normals.push_back(normal);
        }
        // u × v = normal, so (0,1,2) runs counter-clockwise about the outward normal.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) d.indices.push_back(base + i);
    }
    return Mesh(std::move(d), "cube");
}

// A quad in the XY plane facing -Z, i.e. towards a camera at the origin looking along +Z.
Mesh FacingQuad(float size) {
    MeshData d;
    const float h = size * 0.5f;
    // The corners go up the left side and then across, which makes (0,1,2) counter-clockwise about
    // -Z, the same winding rule as in Cube. Reordering them would turn the quad's front away from
    // the camera.
    d.positions = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    d.normals.assign(4, glm::vec3(0, 0, -1));
    d.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    d.indices = {0, 1, 2, 0, 2, 3};
    return Mesh(std::move(d), "quad");
}

TEST_F(GlRendererTest, CreatesARealContext) {
    // Guards the rest of the suite: pixels read from a null renderer would prove nothing.
    EXPECT_FALSE(r->IsNull());
}

TEST_F(GlRendererTest, SolidClearFillsTheFrame) {
    r->BeginFrame(kSize);
    r->Begin3D(FlatCamera());
    r->End3D();
    r->EndFrame();
    EXPECT_TRUE(NearColor(Pixel(0, 0), kBackground));
    // Checking two opposite corners catches a clear that covers only part of the frame.
    EXPECT_TRUE(NearColor(Pixel(kSize.x - 1, kSize.y - 1), kBackground));
    // Reads outside the frame give zero in all four channels instead of failing.
    EXPECT_EQ(r->ReadPixel({-1, 0}), glm::u8vec4(0));
    // (160, 240) is one past the last pixel (159, 239) on both axes, the nearest position that
    // must count as outside.
    EXPECT_EQ(r->ReadPixel(kSize), glm::u8vec4(0));
}

TEST_F(GlRendererTest, SkyGradientRunsFromBottomToTopColour) {
    CameraView c;
    c.clear = ClearMode::Sky;
    c.skyTop = {0.0f, 0.0f, 1.0f, 1.0f};
    c.skyBottom = {1.0f, 0.0f, 0.0f, 1.0f};
    r->BeginFrame(kSize);
    r->Begin3D(c);
    r->End3D();
    r->EndFrame();
    // The outermost pixel centres lie half a row inside the frame, so they need not hit the end
    // colours exactly, hence the tolerance of 3.
    EXPECT_TRUE(NearColor(Pixel(80, kSize.y - 1), c.skyTop, 3));
    EXPECT_TRUE(NearColor(Pixel(80, 0), c.skyBottom, 3));
    // Samples at a quarter, half and three quarters of the height are only compared with each
    // other, so the test fixes the direction of the blend and not its exact curve.
    const glm::u8vec4 low = Pixel(80, 60), mid = Pixel(80, 120), high = Pixel(80, 180);
    EXPECT_GT(low.r, mid.r);
    EXPECT_GT(mid.r, high.r);
    EXPECT_LT(low.b, mid.b);
    EXPECT_LT(mid.b, high.b);
}

TEST_F(GlRendererTest, CameraRectangleLimitsClearAndDrawing) {
    CameraView c = FlatCamera();
    // The rectangle is in fractions of the frame: at 160 pixels wide it covers x 80..160, which
    // puts column 10 outside and column 150 inside.
    c.viewportRect = {0.5f, 0.0f, 0.5f, 1.0f};
    r->BeginFrame(kSize);
    r->Begin3D(c);
    r->End3D();
    r->EndFrame();
    EXPECT_TRUE(NearColor(Pixel(10, 120), glm::vec4(0, 0, 0, 1)));  // left half untouched
    EXPECT_TRUE(NearColor(Pixel(150, 120), kBackground));
}

TEST_F(GlRendererTest, LitBoxAppearsWhereTheCameraProjectsIt) {
    const Mesh cube = Cube();
    Material m(ShaderKind::LitFlat);
    m.SetColor({0.9f, 0.8f, 0.1f, 1.0f});
    const CameraView c = FlatCamera();
    // Off to the upper right of the view, so a wrong projection or mirroring would miss it.
    const glm::vec3 at(1.2f, 1.5f, 8.0f);
    r->BeginFrame(kSize);
    r->Begin3D(c, NoFog());
    r->DrawMesh(cube, m, glm::translate(glm::mat4(1.0f), at));
    r->End3D();
    r->EndFrame();
    // The same camera drives both the renderer and this projection, so the two must agree on where
    // the box's centre lands.
    const glm::vec3 screen = WorldToScreenPoint(c, glm::vec2(kSize), at);
    // These two must hold for the mirror check below to mean anything: a box at the centre of the
    // frame would be its own mirror image.
    ASSERT_GT(screen.x, kSize.x * 0.5f);
    ASSERT_GT(screen.y, kSize.y * 0.5f);
    const glm::u8vec4 center = Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    EXPECT_FALSE(NearColor(center, kBackground, 10));
    EXPECT_GT(center.r, center.b);  // the box's yellow, lit
    // The mirror-image position (left, bottom) stays background.
    EXPECT_TRUE(NearColor(Pixel(kSize.x - 1 - static_cast<int>(screen.x), kSize.y - 1 - static_cast<int>(screen.y)),
                          kBackground));
    EXPECT_EQ(r->Stats().meshDraws, 1);
}

TEST_F(GlRendererTest, KeyLightComesFromTheUpperLeft) {
    // A quad tilted to face up-left and one facing down-right, side by side: the first one
    // must be the brighter.
    const Mesh quad = FacingQuad(1.6f);
    Material m(ShaderKind::LitFlat);
    m.SetColor({0.8f, 0.8f, 0.8f, 1.0f});
    // Drawing both sides makes sure that a tilt cannot remove a quad through culling.
    m.SetInt("_Cull", 0);
    const CameraView c = FlatCamera();
    // The rotation about Y acts first, then the one about X. The quad's normal (0,0,-1) becomes
    // about (-0.57, 0.47, -0.67), which points left, up and towards the camera; the negated angles
    // below give (0.57, -0.47, -0.67).
    const glm::mat4 left = glm::rotate(glm::rotate(glm::translate(glm::mat4(1.0f), {-1.0f, 0, 6}), glm::radians(35.0f),
                                                   {1, 0, 0}),
                                       glm::radians(35.0f), {0, 1, 0});
    const glm::mat4 right = glm::rotate(glm::rotate(glm::translate(glm::mat4(1.0f), {1.0f, 0, 6}), glm::radians(-35.0f),
                                                    {1, 0, 0}),
                                        glm::radians(-35.0f), {0, 1, 0});
    r->BeginFrame(kSize);
    r->Begin3D(c, NoFog());
    r->DrawMesh(quad, m, left);
    r->DrawMesh(quad, m, right);
    r->End3D();
    r->EndFrame();
    // The quads turn about their own centres, so the translation alone says where to sample.
    const glm::vec3 a = WorldToScreenPoint(c, glm::vec2(kSize), {-1.0f, 0, 6});
    const glm::vec3 b = WorldToScreenPoint(c, glm::vec2(kSize), {1.0f, 0, 6});
    const glm::u8vec4 upLeft = Pixel(static_cast<int>(a.x), static_cast<int>(a.y));
    const glm::u8vec4 downRight = Pixel(static_cast<int>(b.x), static_cast<int>(b.y));
    // Both quads must be seen before they are compared. If the right one were missing, the dark
    // background in its place could let the final check pass.
    ASSERT_FALSE(NearColor(upLeft, kBackground, 5));
    ASSERT_FALSE(NearColor(downRight, kBackground, 5));
    // The margin of 20 levels demands a clear difference in shading, more than rounding could
    // produce.
    EXPECT_GT(int(upLeft.g), int(downRight.g) + 20);
}

TEST_F(GlRendererTest, FogPullsDistantSurfacesTowardsTheFogColour) {
    const Mesh quad = FacingQuad(1.0f);
    Material m(ShaderKind::Unlit);
    m.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    Lighting fog;
    // Green fog over a red surface shows the amount of fog directly, as red lost and green gained.
    fog.fogColor = {0.0f, 1.0f, 0.0f};
    fog.fogStart = 5.0f;
    fog.fogEnd = 25.0f;
    const CameraView c = FlatCamera();
    // Same apparent size: the far quad is scaled with its distance.
    r->BeginFrame(kSize);
    r->Begin3D(c, fog);
    // Depth 4 lies before fogStart at 5, so this quad must keep its pure red.
    r->DrawMesh(quad, m, glm::translate(glm::mat4(1.0f), {-0.5f, 0, 4}));
    // The scale acts before the translation, about the quad's own centre. Size 5 at depth 20 looks
    // like size 1 at depth 4, and 2.5/20 equals 0.5/4, so the quads sit side by side about the
    // middle without overlapping.
    r->DrawMesh(quad, m, glm::scale(glm::translate(glm::mat4(1.0f), {2.5f, 0, 20}), glm::vec3(5.0f)));
    r->End3D();
    r->EndFrame();
    const glm::vec3 nearPoint = WorldToScreenPoint(c, glm::vec2(kSize), {-0.5f, 0, 4});
    const glm::vec3 farPoint = WorldToScreenPoint(c, glm::vec2(kSize), {2.5f, 0, 20});
    const glm::u8vec4 nearPixel = Pixel(static_cast<int>(nearPoint.x), static_cast<int>(nearPoint.y));
    const glm::u8vec4 farPixel = Pixel(static_cast<int>(farPoint.x), static_cast<int>(farPoint.y));
    EXPECT_TRUE(NearColor(nearPixel, {1, 0, 0, 1}));
    // On a linear ramp the fog share at depth 20 is (20 - 5) / (25 - 5) = 0.75, leaving red near
    // 64 and green near 191. The loose limits allow for other curves.
    EXPECT_LT(farPixel.r, 120);
    EXPECT_GT(farPixel.g, 150);
}

TEST_F(GlRendererTest, TransparentDrawsAreSortedBackToFront) {
    // Two half-transparent quads over each other: the picture must not depend on call order.
    const Mesh quad = FacingQuad(2.0f);
    Material red(ShaderKind::Transparent);
    red.SetColor({1, 0, 0, 0.5f});
    Material blue(ShaderKind::Transparent);
    blue.SetColor({0, 0, 1, 0.5f});
    const glm::mat4 nearModel = glm::translate(glm::mat4(1.0f), {0, 0, 5});
    const glm::mat4 farModel = glm::translate(glm::mat4(1.0f), {0, 0, 7});
    // Blue always goes in at the same spot, while red is submitted either before or after it, so
    // the two calls differ in nothing but order.
    const auto draw = [&](bool nearFirst) {
        r->BeginFrame(kSize);
        r->Begin3D(FlatCamera(), NoFog());
        if (nearFirst) r->DrawMesh(quad, red, nearModel);
        r->DrawMesh(quad, blue, farModel);
        if (!nearFirst) r->DrawMesh(quad, red, nearModel);
        r->End3D();
        r->EndFrame();
        return Pixel(kSize.x / 2, kSize.y / 2);
    };
    const glm::u8vec4 a = draw(true);
    const glm::u8vec4 b = draw(false);
    // With plain alpha blending, blue over the background gives (0.05, 0.10, 0.65), and red over
    // that gives (0.525, 0.05, 0.325). Blending in the opposite order would give about (0.275,
    // 0.05, 0.575), with blue dominant.
    EXPECT_EQ(a, b);
    EXPECT_GT(a.r, a.b);  // red is in front, so it dominates
    EXPECT_GT(a.b, 40);   // blue shows through
}

TEST_F(GlRendererTest, CrackOverlaySpreadsWithDestroyAmount) {
    const Mesh quad = FacingQuad(4.0f);
    Material cracks(ShaderKind::Cracks);
    cracks.SetColor({0, 0, 0, 1});
    const auto countDark = [&](float amount) {
        // The captured material is changed between frames, so each draw has to use the value set
        // at that moment and not one remembered from an earlier frame.
        cracks.SetFloat("_DestroyAmount", amount);
        r->BeginFrame(kSize);
        r->Begin3D(FlatCamera(), NoFog());
        r->DrawMesh(quad, cracks, glm::translate(glm::mat4(1.0f), {0, 0, 5}));
        r->End3D();
        r->EndFrame();
        int dark = 0;
        // Testing every second pixel both ways samples 80 × 120 = 9600 points. Blue is the channel
        // to test because the background's blue is about 77, well above 40, while its red is about
        // 26 and would count as dark.
        for (int y = 0; y < kSize.y; y += 2)
            for (int x = 0; x < kSize.x; x += 2) dark += Pixel(x, y).b < 40;
        return dark;
    };
    const int none = countDark(0.0f), some = countDark(0.3f), most = countDark(1.0f);
    EXPECT_EQ(none, 0);
    EXPECT_GT(some, 0);
    // Requiring more than double, not just more, rules out an overlay that barely reacts to the
    // amount.
    EXPECT_GT(most, some * 2);
}

TEST_F(GlRendererTest, DrawsBatchByRenderStateAndKeepTheirOwnColours) {
    const Mesh cube = Cube();
    Material shared(ShaderKind::Unlit);
    const auto own = shared.Instance();  // a renderer's own copy, recoloured
    own->SetColor({1, 0, 0, 1});
    Material other(ShaderKind::Unlit);
    other.SetInt("_Cull", 0);  // different GL state: a batch of its own
    const CameraView c = FlatCamera();
    r->BeginFrame(kSize);
    r->Begin3D(c, NoFog());
    // The cubes run from x = -2.5 to 2.4 in steps of 0.1, so number 25 stands at x = 0, where
    // sharedAt is sampled.
    for (int i = 0; i < 50; ++i) r->DrawMesh(cube, shared, glm::translate(glm::mat4(1.0f), {i * 0.1f - 2.5f, -1, 10}));
    r->DrawMesh(cube, *own, glm::translate(glm::mat4(1.0f), {0, 1.5f, 10}));
    r->DrawMesh(cube, other, glm::translate(glm::mat4(1.0f), {0, 3, 10}));
    r->End3D();
    r->EndFrame();
    EXPECT_EQ(r->Stats().meshDraws, 52);
    // The 50 shared cubes and the recoloured one form a single batch, since colour alone must not
    // split it; the cube with a different cull setting makes the second.
    EXPECT_EQ(r->Stats().meshBatches, 2);
    const glm::vec3 ownAt = WorldToScreenPoint(c, glm::vec2(kSize), {0, 1.5f, 10});
    const glm::vec3 sharedAt = WorldToScreenPoint(c, glm::vec2(kSize), {0, -1, 10});
    // Batching must not smear one colour over the whole batch: the instance stays red while the
    // material it came from stays white.
    EXPECT_TRUE(NearColor(Pixel(static_cast<int>(ownAt.x), static_cast<int>(ownAt.y)), {1, 0, 0, 1}));
    EXPECT_TRUE(NearColor(Pixel(static_cast<int>(sharedAt.x), static_cast<int>(sharedAt.y)), {1, 1, 1, 1}));
}

// A large mesh drawn once is culled to the triangles in view before it reaches GL: the part in
// view still draws, wherever the camera looks, and the rest never does.
TEST_F(GlRendererTest, LargeMeshDrawsOnlyItsTrianglesInView) {
    // A long strip of 1024 quads (2048 triangles) across x = -128..128, 6 ahead of the camera.
    MeshData d;
    constexpr int kQuads = 1024;
    for (int q = 0; q < kQuads; ++q) {
        // Each quad is 256 / 1024 = 0.25 units wide, and x1 is the x0 of the next one, so the
        // strip has no gaps.
        const float x0 = -128.0f + 256.0f * static_cast<float>(q) / kQuads, x1 = x0 + 256.0f / kQuads;
        const auto base = static_cast<std::uint32_t>(d.positions.size());
        for (glm::vec3 p : {glm::vec3(x0, -1, 0), glm::vec3(x0, 1, 0), glm::vec3(x1, 1, 0), glm::vec3(x1, -1, 0)}) {
            d.positions.push_back(p);
            d.normals.push_back({0, 0, -1});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) d.indices.push_back(base + i);
    }
    const Mesh strip(std::move(d), "strip");
    Material red(ShaderKind::Unlit);
    red.SetColor({1, 0, 0, 1});
    // The first position appears twice so that a repeated draw of the same mesh from the same
    // place is checked too. The others look at different stretches, all within the strip's
    // -128..128.
    for (const float cameraX : {0.0f, 0.0f, 40.0f, -100.0f}) {
        CameraView c = FlatCamera();
        c.position.x = cameraX;
        r->BeginFrame(kSize);
        r->Begin3D(c);
        r->DrawMesh(strip, red, glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 6.0f}));
        r->End3D();
        r->EndFrame();
        EXPECT_TRUE(NearColor(Pixel(kSize.x / 2, kSize.y / 2), {1, 0, 0, 1})) << "camera at " << cameraX;
        // The strip is only 2 units high, so a row just under the top edge of the frame must stay
        // clear.
        EXPECT_TRUE(NearColor(Pixel(kSize.x / 2, kSize.y - 5), kBackground)) << "camera at " << cameraX;
        // Without a lower bound, a statistic that was never filled in would pass the upper bound
        // below.
        EXPECT_GT(r->Stats().triangles, 0) << "camera at " << cameraX;
        // A tenth of the mesh is 2 * 1024 / 10 = 204 triangles, or a stretch about 25 units long:
        // ample for the view at this depth, yet far from the full 2048.
        EXPECT_LT(r->Stats().triangles, 2 * kQuads / 10) << "camera at " << cameraX;
    }
    // Turned to show its back: culled before GL when the material culls back faces, drawn when
    // it is two-sided.
    const struct {
        // With the strip's back towards the camera, 2 removes it, 0 keeps both sides, and 1 keeps
        // it because that setting drops front faces instead.
        int cull;
        bool drawn;
    } sides[] = {{2, false}, {0, true}, {1, true}};
    for (const auto& side : sides) {
        red.SetInt("_Cull", side.cull);
        r->BeginFrame(kSize);
        r->Begin3D(FlatCamera());
        // The half turn is about the strip's own middle, so the strip still crosses the centre of
        // the frame and only its facing changes.
        r->DrawMesh(strip, red,
                    glm::rotate(glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 6.0f}), glm::pi<float>(), glm::vec3(0, 1, 0)));
        r->End3D();
        r->EndFrame();
        const glm::vec4 expected = side.drawn ? glm::vec4(1, 0, 0, 1) : kBackground;
        EXPECT_TRUE(NearColor(Pixel(kSize.x / 2, kSize.y / 2), expected)) << "cull " << side.cull;
        // An unchanged background pixel alone could also mean that GL threw the faces away; a
        // count of zero shows that they were never submitted.
        if (!side.drawn) {
            EXPECT_EQ(r->Stats().triangles, 0) << "cull " << side.cull;
        }
    }
}

TEST_F(GlRendererTest, ShadowDiscDarkensTheGroundUnderIt) {
    MeshData d;
    d.positions = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    d.normals.assign(4, glm::vec3(0, 1, 0));
    d.indices = {0, 2, 1, 0, 3, 2};
    const Mesh ground(std::move(d), "ground");
    Material m(ShaderKind::Unlit);
    m.SetColor({0.8f, 0.8f, 0.8f, 1});
    m.SetInt("_Cull", 0);
    CameraView c = FlatCamera();
    // Four up and four back with a 45° pitch aims the camera straight at the origin, so the disc
    // lies in the middle of the frame.
    c.position = {0, 4, -4};
    c.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));
    r->BeginFrame(kSize);
    r->Begin3D(c, NoFog());
    r->DrawMesh(ground, m, glm::mat4(1.0f));
    r->DrawShadowDisc({0, 0, 0}, 1.0f, 0.8f);
    r->End3D();
    r->EndFrame();
    const glm::vec3 center = WorldToScreenPoint(c, glm::vec2(kSize), {0, 0, 0});
    // 1.7 units from the centre is beyond the disc's radius of 1, so the ground there must keep
    // its own grey.
    const glm::vec3 outside = WorldToScreenPoint(c, glm::vec2(kSize), {1.7f, 0, 0});
    const glm::u8vec4 under = Pixel(static_cast<int>(center.x), static_cast<int>(center.y));
    const glm::u8vec4 beside = Pixel(static_cast<int>(outside.x), static_cast<int>(outside.y));
    EXPECT_TRUE(NearColor(beside, {0.8f, 0.8f, 0.8f, 1}));
    // The bare ground reads 0.8 * 255 = 204, so the disc has to remove more than half of it at the
    // centre.
    EXPECT_LT(under.r, 100);
}

TEST_F(GlRendererTest, ParticlesAndWorldTextDrawInThe3DPass) {
    ParticleSettings s;
    // One particle without speed or gravity and with constant size stays where it is put, so the
    // projected position is certain to hit it.
    s.burstCount = 1;
    s.speed = {0, 0};
    s.gravity = glm::vec3(0);
    s.startSize = {2.0f, 2.0f};
    s.sizeOverLife = {1, 1};
    s.startColor = s.startColorAlt = {0, 1, 0, 1};
    s.endColor = glm::vec4(1);
    ParticleSystem particles(s);
    particles.SetPosition({-1.5f, 0, 8});
    // No Update follows, so the burst must already exist when Play returns.
    particles.Play();
    TextStyle text;
    text.size = 1.5f;
    text.color = {1, 1, 0, 1};
    const CameraView c = FlatCamera();
    r->BeginFrame(kSize);
    r->Begin3D(c, NoFog());
    r->DrawParticles(particles);
    r->DrawWorldText("III", glm::translate(glm::mat4(1.0f), {1.5f, 0, 8}), text);
    r->End3D();
    r->EndFrame();
    const glm::vec3 p = WorldToScreenPoint(c, glm::vec2(kSize), {-1.5f, 0, 8});
    EXPECT_GT(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)).g, 200);
    EXPECT_EQ(r->Stats().particles, 1);
    EXPECT_EQ(r->Stats().glyphs, 3);
    // Some yellow text pixel exists around the text's position.
    const glm::vec3 t = WorldToScreenPoint(c, glm::vec2(kSize), {1.5f, 0, 8});
    // Where the strokes fall depends on the font, so pixels are counted in a window of 51 × 31
    // around the projected position instead of being probed one by one. Asking for high red as
    // well as high green keeps the green particle out of the count.
    int yellow = 0;
    for (int y = static_cast<int>(t.y) - 15; y <= static_cast<int>(t.y) + 15; ++y)
        for (int x = static_cast<int>(t.x) - 25; x <= static_cast<int>(t.x) + 25; ++x) {
            const glm::u8vec4 px = Pixel(x, y);
            yellow += px.r > 200 && px.g > 200 && px.b < 80;
        }
    EXPECT_GT(yellow, 20);
}

// ---- 2D pass ----

void DrawUi(Renderer& r, const std::vector<UiQuad>& quads) {
    // The empty 3D pass is there for its clear: it paints kBackground, the colour against which
    // callers check uncovered pixels. Quads are submitted in list order, so later ones lie on top.
    r.BeginFrame(kSize);
    r.Begin3D(FlatCamera());
    r.End3D();
    r.Begin2D();
    for (const UiQuad& q : quads) r.DrawQuad(q);
    r.End2D();
    r.EndFrame();
}

TEST_F(GlRendererTest, QuadColourShowsAtItsRectCentre) {
    UiQuad q;
    // The rect covers x 20..80 and y 30..70. Its centre is (50, 50), while (10, 50) is to the left
    // of it and (50, 80) above it.
    q.rect = {20, 30, 60, 40};
    q.color = {1.0f, 0.5f, 0.0f, 1.0f};
    DrawUi(*r, {q});
    EXPECT_TRUE(NearColor(Pixel(50, 50), q.color));
    EXPECT_TRUE(NearColor(Pixel(10, 50), kBackground));
    EXPECT_TRUE(NearColor(Pixel(50, 80), kBackground));
}

TEST_F(GlRendererTest, HalfTransparentQuadBlendsOverTheScene) {
    UiQuad q;
    q.rect = {0, 0, 160, 240};
    q.color = {1, 1, 1, 0.5f};
    DrawUi(*r, {q});
    // Half white over the background is the mean of the two, (0.55, 0.60, 0.65).
    EXPECT_TRUE(NearColor(Pixel(80, 120), (kBackground + glm::vec4(1.0f)) * 0.5f, 3));
}

TEST_F(GlRendererTest, RotatedQuadFollowsItsTransform) {
    UiQuad q;
    q.rect = {-50, -5, 100, 10};  // a thin bar around the origin
    q.color = {1, 1, 1, 1};
    q.transform = glm::mat3(1.0f);
    // Rotate 90° and move to (80, 120): the bar becomes vertical.
    q.transform[0] = glm::vec3(0, 1, 0);
    // The columns are the images of the local x axis, the local y axis and the origin. Local (40,
    // 0) therefore goes to (80, 160), which must be white; with the rotation ignored it would land
    // on (120, 120), which must stay clear.
    q.transform[1] = glm::vec3(-1, 0, 0);
    q.transform[2] = glm::vec3(80, 120, 1);
    DrawUi(*r, {q});
    EXPECT_TRUE(NearColor(Pixel(80, 160), {1, 1, 1, 1}));
    EXPECT_TRUE(NearColor(Pixel(120, 120), kBackground));
}

// One fill setting with a point that must be covered and a point that must not. The pair is chosen
// so that a wrong origin or direction shows up at one of them.
struct FillCase {
    const char* name;
    FillMethod method;
    // For the straight fills 0 starts at the left or bottom and 1 at the right or top; for the
    // radial fill 0 starts at the bottom and 2 at the top.
    int origin;
    float amount;
    // Only the radial cases vary this; the straight ones all pass true.
    bool clockwise;
    glm::vec2 filledPoint;  // relative to the rect, 0..1; negative when nothing is filled
    glm::vec2 emptyPoint;
};

// Joins the shared GL fixture with a parameter, so each FillCase runs as a test of its own.
class FillTest : public GlRendererTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, UnfilledPartShowsTheBackground) {
    const FillCase& c = GetParam();
    UiQuad q;
    q.rect = {30, 70, 100, 100};
    q.color = {1, 1, 1, 1};
    q.fill = c.method;
    q.fillOrigin = c.origin;
    q.fillAmount = c.amount;
    q.fillClockwise = c.clockwise;
    DrawUi(*r, {q});
    // Turns a fraction of the rect into a frame pixel: (0.25, 0.5) becomes (30 + 25, 70 + 50) =
    // (55, 120).
    const auto at = [&](glm::vec2 rel) { return Pixel(30 + static_cast<int>(rel.x * 100), 70 + static_cast<int>(rel.y * 100)); };
    // The empty case has no covered point and marks that with -1, which would otherwise sample a
    // pixel outside the rect.
    if (c.filledPoint.x >= 0.0f) {
        EXPECT_TRUE(NearColor(at(c.filledPoint), {1, 1, 1, 1})) << c.name;
    }
    EXPECT_TRUE(NearColor(at(c.emptyPoint), kBackground)) << c.name;
}

// The points sit close to the fill's edge where precision matters. The sliver covers 5 of 100
// pixels and is probed at 2 and 8. At 0.9 clockwise from the bottom, the open wedge is the last
// 36° to the right of straight down, and (0.55, 0.2) lies about 9° into it. Tests are named by
// index because gtest names cannot contain the spaces in the case names.
INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(FillCase{"horizontal from left", FillMethod::Horizontal, 0, 0.5f, true, {0.25f, 0.5f}, {0.75f, 0.5f}},
                      FillCase{"horizontal from right", FillMethod::Horizontal, 1, 0.3f, true, {0.85f, 0.5f}, {0.5f, 0.5f}},
                      FillCase{"vertical from bottom", FillMethod::Vertical, 0, 0.4f, true, {0.5f, 0.2f}, {0.5f, 0.6f}},
                      FillCase{"vertical from top", FillMethod::Vertical, 1, 0.4f, true, {0.5f, 0.8f}, {0.5f, 0.4f}},
                      // From the bottom, a clockwise quarter covers the lower left.
                      FillCase{"radial clockwise", FillMethod::Radial360, 0, 0.25f, true, {0.25f, 0.25f}, {0.75f, 0.25f}},
                      FillCase{"radial counter-clockwise", FillMethod::Radial360, 0, 0.25f, false, {0.75f, 0.25f},
                               {0.25f, 0.25f}},
                      FillCase{"radial from the top", FillMethod::Radial360, 2, 0.5f, true, {0.8f, 0.5f}, {0.2f, 0.5f}},
                      FillCase{"radial nearly full", FillMethod::Radial360, 0, 0.9f, true, {0.75f, 0.75f}, {0.55f, 0.2f}},
                      FillCase{"sliver", FillMethod::Horizontal, 0, 0.05f, true, {0.02f, 0.5f}, {0.08f, 0.5f}},
                      FillCase{"empty", FillMethod::Radial360, 0, 0.0f, true, {-1.0f, -1.0f}, {0.25f, 0.25f}}),
    [](const ::testing::TestParamInfo<FillCase>& param) { return std::to_string(param.index); });

TEST_F(GlRendererTest, RoundedCornersCutTheCorners) {
    UiQuad q;
    q.rect = {30, 70, 100, 100};
    q.color = {1, 1, 1, 1};
    q.cornerRadius = 30;
    DrawUi(*r, {q});
    // The arc's centre is (60, 100), and this pixel is about 41 away from it, outside the radius
    // of 30.
    EXPECT_TRUE(NearColor(Pixel(31, 71), kBackground));
    EXPECT_TRUE(NearColor(Pixel(128, 168), kBackground));
    EXPECT_TRUE(NearColor(Pixel(80, 120), {1, 1, 1, 1}));
    EXPECT_TRUE(NearColor(Pixel(31, 120), {1, 1, 1, 1}));  // edges away from the corners stay
}

TEST_F(GlRendererTest, SpritesSampleTheirAtlasRegionAndSliceByBorder) {
    // A 4×4 texture: a red 2×2 region at the bottom left, a green one at the top right.
    std::vector<std::uint8_t> px(4 * 4 * 4, 0);
    // Texels are stored in rows of four RGBA bytes, and row 0 is the bottom of the image.
    const auto set = [&](int x, int y, glm::u8vec4 c) {
        for (int k = 0; k < 4; ++k) px[static_cast<std::size_t>((y * 4 + x) * 4 + k)] = c[k];
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            set(x, y, {255, 0, 0, 255});
            set(x + 2, y + 2, {0, 255, 0, 255});
        }
    // Nearest filtering keeps neighbouring texels from mixing, so the probed colours are pure. The
    // two quadrants left at zero are transparent, so sampling the wrong region would show.
    auto texture = std::make_shared<Texture>(4, 4, px, TextureFilter::Nearest, TextureWrap::Clamp, false);
    SpriteAtlas atlas(texture);
    atlas.Add("red", {0, 0}, {2, 2});
    atlas.Add("green", {2, 2}, {2, 2});
    UiQuad a;
    a.sprite = atlas.Find("red");
    a.rect = {10, 10, 40, 40};
    UiQuad b = a;
    b.sprite = atlas.Find("green");
    b.rect = {60, 10, 40, 40};
    b.color = {1, 1, 1, 0.5f};  // tint alpha still applies to sprites
    DrawUi(*r, {a, b});
    EXPECT_TRUE(NearColor(Pixel(30, 30), {1, 0, 0, 1}));
    // Half of the sprite's green over the background gives (0.05, 0.60, 0.15).
    EXPECT_TRUE(NearColor(Pixel(80, 30), (kBackground + glm::vec4(0, 1, 0, 1)) * 0.5f, 3));
    EXPECT_EQ(r->Stats().drawCalls, 1);  // one texture, one batch

    // 9-slice: with a 1-pixel border of red around a green centre, a big quad keeps thin
    // red edges and a green middle.
    std::vector<std::uint8_t> framed(3 * 3 * 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const bool centre = x == 1 && y == 1;
            const glm::u8vec4 c = centre ? glm::u8vec4(0, 255, 0, 255) : glm::u8vec4(255, 0, 0, 255);
            for (int k = 0; k < 4; ++k) framed[static_cast<std::size_t>((y * 3 + x) * 4 + k)] = c[k];
        }
    SpriteAtlas frameAtlas(std::make_shared<Texture>(3, 3, framed, TextureFilter::Nearest, TextureWrap::Clamp, false));
    UiQuad s;
    // The sprite pointer refers to an entry of frameAtlas, so the atlas has to outlive the draw.
    // The vec4 of ones gives a border of one texel on every side.
    s.sprite = &frameAtlas.Add("frame", {0, 0}, {3, 3}, glm::vec4(1.0f));
    s.sliced = true;
    s.sliceScale = 8.0f;  // 8-pixel borders on screen
    s.rect = {20, 40, 120, 160};
    DrawUi(*r, {s});
    // With 8-pixel borders the left edge covers x 20..28 and the top edge y 192..200, so (23, 120)
    // and (80, 196) are red. Plain stretching would make each texel 40 pixels wide and about 53
    // high.
    EXPECT_TRUE(NearColor(Pixel(23, 120), {1, 0, 0, 1}));
    EXPECT_TRUE(NearColor(Pixel(80, 120), {0, 1, 0, 1}));
    EXPECT_TRUE(NearColor(Pixel(80, 196), {1, 0, 0, 1}));
}

TEST_F(GlRendererTest, AMipmappedSpriteDrawnSmallShowsTheMeanOfItsPixels) {
    // A 64×64 checkerboard of one-pixel black and white cells drawn 8 pixels wide samples the
    // smaller levels: mid grey, whether the levels were made ahead or at the upload. Missing
    // levels would sample as black.
    constexpr int kSide = 64;
    // The buffer starts as opaque white; the loop then blackens the colour bytes of every cell
    // with an even x + y and leaves its alpha at 255.
    std::vector<std::uint8_t> px(kSide * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if ((x + y) % 2 == 0)
                for (int k = 0; k < 3; ++k) px[static_cast<std::size_t>((y * kSide + x) * 4 + k)] = 0;
    for (const bool ahead : {false, true}) {
        auto texture = std::make_shared<Texture>(kSide, kSide, px);
        if (ahead) texture->MakeMipLevels();
        // Halving 64 gives 32, 16, 8, 4, 2 and 1, so six smaller levels. When the upload is left
        // to make them, the texture itself holds none.
        EXPECT_EQ(texture->MipLevels().size(), ahead ? 6u : 0u);
        SpriteAtlas atlas(texture);
        UiQuad q;
        q.sprite = &atlas.Add("board", {0, 0}, {kSide, kSide});
        // 64 texels on 8 pixels is a shrink by eight, three halvings. Each 2 × 2 block holds two
        // black and two white cells, so the first halving already averages to uniform grey.
        q.rect = {40, 40, 8, 8};
        DrawUi(*r, {q});
        EXPECT_TRUE(NearColor(Pixel(44, 44), {0.5f, 0.5f, 0.5f, 1.0f}, 4)) << (ahead ? "made ahead" : "made at upload");
    }
}

TEST_F(GlRendererTest, ClipRectangleHidesWhatLiesOutside) {
    UiQuad q;
    q.rect = {0, 0, 160, 240};
    q.color = {1, 1, 1, 1};
    r->BeginFrame(kSize);
    // With no 3D pass to clear the frame, untouched pixels are opaque black, which is the colour
    // expected of the clipped ones.
    r->Begin2D();
    r->PushClipRect({20, 20, 100, 100});
    r->PushClipRect({60, 0, 100, 200});  // nested clips intersect: x 60..120, y 20..120
    r->DrawQuad(q);
    r->PopClipRect();
    // Each push needs its own pop: a clip left on the stack would hide the quad drawn next, and a
    // pop too many would count as an error.
    r->PopClipRect();
    UiQuad after = q;
    after.rect = {0, 200, 10, 10};
    r->DrawQuad(after);  // not clipped any more
    r->End2D();
    r->EndFrame();
    EXPECT_TRUE(NearColor(Pixel(80, 60), {1, 1, 1, 1}));
    // (40, 60) lies inside the first clip only and (80, 150) inside the second only, so together
    // they show that the inner clip neither replaces nor ignores the outer one.
    EXPECT_TRUE(NearColor(Pixel(40, 60), {0, 0, 0, 1}));
    EXPECT_TRUE(NearColor(Pixel(80, 150), {0, 0, 0, 1}));
    EXPECT_TRUE(NearColor(Pixel(5, 205), {1, 1, 1, 1}));
    EXPECT_EQ(r->Stats().errors, 0);
}

TEST_F(GlRendererTest, TextPixelsLieInsideTheMeasuredBox) {
    TextStyle style;
    style.size = 28;
    style.color = {1, 1, 1, 1};
    style.outlineWidth = 2;
    style.outlineColor = {0, 0, 0, 1};
    const Rect rect{0, 100, 160, 40};
    const std::string text = "Gold 42";
    const glm::vec2 size = r->MeasureText(text, style);
    // Makes sure that the box has a real width before anything is judged against it.
    ASSERT_GT(size.x, 40.0f);
    r->BeginFrame(kSize);
    r->Begin3D(FlatCamera());
    r->End3D();
    r->Begin2D();
    r->DrawText(text, rect, style);
    r->End2D();
    r->EndFrame();
    // Centred in the rect: the measured box sits around the rect's centre.
    const float x0 = rect.x + (rect.width - size.x) * 0.5f, y0 = rect.y + (rect.height - size.y) * 0.5f;
    int white = 0, dark = 0, outside = 0;
    for (int y = 0; y < kSize.y; ++y) {
        for (int x = 0; x < kSize.x; ++x) {
            const glm::u8vec4 p = Pixel(x, y);
            // Pixels within one level of the background count as untouched, so rounding in the
            // clear is not taken for text.
            if (NearColor(p, kBackground, 1)) continue;
            // The slack of 3 pixels leaves room for the outline of 2 and a soft edge.
            const bool inside = x >= x0 - 3 && x <= x0 + size.x + 3 && y >= y0 - 3 && y <= y0 + size.y + 3;
            if (!inside) ++outside;
            // Only nearly pure white and black are counted; the blended pixels between letter and
            // outline fall into neither group but still count if they lie outside the box.
            if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
            if (p.r < 20 && p.g < 20 && p.b < 20) ++dark;
        }
    }
    EXPECT_GT(white, 50);
    EXPECT_GT(dark, 50);  // the outline
    EXPECT_EQ(outside, 0);
}

// Plain quads, text and rounded panels each draw with a shader of their own (software GL pays per
// pixel for every path a shader holds); a run of one kind, one atlas and one font size is one
// call, and a rounded panel is two: its masked rim and its plain inside.
TEST_F(GlRendererTest, UiDrawCallsAreRunsOfOneKind) {
    const struct {
        const char* name;
        const char* items;  // q plain quad, t label, r rounded panel
        int drawCalls;
    } cases[] = {
        {"one kind", "qqqqq", 1},
        {"labels of one font size", "ttttt", 1},
        {"quads, then labels", "qqqqqttttt", 2},
        {"quads and labels in turn", "qtqtqt", 6},
        {"a rounded panel", "r", 2},
        {"a label on a rounded panel", "rt", 3},
    };
    TextStyle style;
    style.size = 20;
    for (const auto& c : cases) {
        r->BeginFrame(kSize);
        r->Begin2D();
        float y = 10.0f;
        // Items step up by 20 while quads are 40 high, so neighbours overlap. Regrouping "qtqtqt"
        // by kind to save calls could change what lies on top, which is why six calls are
        // expected.
        for (const char* k = c.items; *k; ++k, y += 20.0f) {
            UiQuad q;
            q.rect = {10, y, 60, 40};
            // A rounded panel is an ordinary quad with a radius, so 'r' goes on to DrawQuad below
            // just as 'q' does.
            if (*k == 'r') q.cornerRadius = 12;
            if (*k == 't') r->DrawText("12", {50, y, 100, 30}, style);
            else r->DrawQuad(q);
        }
        r->End2D();
        r->EndFrame();
        EXPECT_EQ(r->Stats().drawCalls, c.drawCalls) << c.name;
    }
}

// A rounded panel is drawn in pieces (only its rim runs the corner mask): wherever it lands,
// turned or scaled, the pieces cover its inside exactly once. Half transparent, so a pixel
// covered twice or missed shows.
TEST_F(GlRendererTest, RoundedPanelCoversItsInsideOnceWhereverItLands) {
    const struct {
        const char* name;
        glm::vec2 at;
        float degrees, scale;
    } cases[] = {
        {"on whole pixels", {30, 60}, 0.0f, 1.0f},
        {"between pixels", {30.37f, 60.71f}, 0.0f, 1.0f},
        {"turned and scaled", {80.3f, 120.6f}, 30.0f, 1.3f},
        {"shrunk", {40.5f, 90.25f}, 0.0f, 0.55f},
    };
    const Rect rect{0, 0, 90, 110};
    const float radius = 20.0f;
    for (const auto& c : cases) {
        UiQuad q;
        q.rect = rect;
        q.color = {1, 1, 1, 0.5f};
        q.cornerRadius = radius;
        // Turned and scaled about the panel's centre, which lands on `at`.
        const float a = glm::radians(c.degrees);
        const glm::vec2 centre(rect.width * 0.5f, rect.height * 0.5f);
        glm::mat3 m(1.0f);
        // The first two columns hold the rotation and scale, a quarter turn apart, so the panel is
        // never skewed.
        m[0] = glm::vec3(std::cos(a), std::sin(a), 0.0f) * c.scale;
        m[1] = glm::vec3(-std::sin(a), std::cos(a), 0.0f) * c.scale;
        // Solves m * centre + t = at for the translation. In the first case the centre is (45, 55)
        // and at is (30, 60), so t is (-15, 5) and part of the panel hangs off the left of the
        // frame.
        m[2] = glm::vec3(c.at - glm::vec2(m * glm::vec3(centre, 0.0f)), 1.0f);
        q.transform = m;
        DrawUi(*r, {q});
        const glm::mat3 toLocal = glm::inverse(m);
        // Signed distance to the rounded outline in screen pixels (negative inside).
        const auto distance = [&](int x, int y) {
            // The half pixel moves from the pixel's corner to its centre before the point is
            // mapped back into the panel's own coordinates.
            const glm::vec2 l(toLocal * glm::vec3(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 1.0f));
            const glm::vec2 p = l - centre;
            // Measures from the centres of the corner arcs. At the panel's centre d is (-25, -35),
            // so the result below is -25 - 20 = -45, the distance to the nearest side. Multiplying
            // by the scale turns local units into screen pixels.
            const glm::vec2 d = glm::abs(p) - centre + radius;
            return (glm::length(glm::max(d, 0.0f)) + std::min(std::max(d.x, d.y), 0.0f) - radius) * c.scale;
        };
        // The panel's centre serves as the reference: it is first checked against the blended
        // colour, then the rest of the inside is compared with it.
        const glm::u8vec4 inside = Pixel(static_cast<int>(c.at.x), static_cast<int>(c.at.y));
        EXPECT_TRUE(NearColor(inside, (kBackground + glm::vec4(1.0f)) * 0.5f, 3)) << c.name;
        int checked = 0, wrong = 0;
        for (int y = 0; y < kSize.y; ++y) {
            for (int x = 0; x < kSize.x; ++x) {
                const float d = distance(x, y);
                // A band of 1.5 pixels on both sides of the outline is left unjudged, since the
                // edge there may be partly covered.
                if (d < -1.5f) {
                    ++checked;
                    // Equality is exact on purpose. One layer gives about (0.55, 0.60, 0.65), two
                    // layers would give (0.775, 0.80, 0.825), and a gap would show the bare
                    // background.
                    if (Pixel(x, y) != inside) ++wrong;
                } else if (d > 1.5f && !NearColor(Pixel(x, y), kBackground)) {
                    ++wrong;
                }
            }
        }
        // A wrong transform could leave no pixels to compare and so no errors; this makes sure
        // that a real area was examined.
        EXPECT_GT(checked, 1000) << c.name;
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// ---- Screenshots ----

std::vector<unsigned char> ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty vector, and two of those would compare equal,
    // so the caller first asserts that both screenshots succeeded.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(GlRendererTest, ScreenshotIsAStableRgbPngOfTheFrame) {
    // The process id keeps test runs at the same time from overwriting each other's images.
    const auto dir = std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto render = [&] {
        UiQuad q;
        q.rect = {40, 40, 60, 60};
        q.color = {1, 0, 0, 1};
        TextStyle style;
        style.size = 24;
        r->BeginFrame(kSize);
        CameraView c;
        r->Begin3D(c);
        r->End3D();
        r->Begin2D();
        r->DrawQuad(q);
        r->DrawText("Shot", {0, 150, 160, 40}, style);
        r->End2D();
        r->EndFrame();
    };
    render();
    const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
    ASSERT_TRUE(r->Screenshot(a));
    // The scene is drawn again from scratch, so equal files show that neither the rendering nor
    // the encoding varies from one frame to the next.
    render();
    ASSERT_TRUE(r->Screenshot(b));
    const std::vector<unsigned char> bytesA = ReadFile(a), bytesB = ReadFile(b);
    EXPECT_EQ(bytesA, bytesB);

    int w = 0, h = 0, channels = 0;
    // Asking for 0 channels keeps the file's own layout, so the check for 3 below proves that no
    // alpha was written and that the pixel stride is 3 bytes.
    unsigned char* pixels = stbi_load(a.c_str(), &w, &h, &channels, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, kSize.x);
    EXPECT_EQ(h, kSize.y);
    EXPECT_EQ(channels, 3);
    // PNG rows run top-down: the red quad near the bottom shows in the lower rows.
    const auto at = [&](int x, int yFromBottom) { return pixels + ((h - 1 - yFromBottom) * w + x) * 3; };
    EXPECT_EQ(at(70, 70)[0], 255);
    EXPECT_EQ(at(70, 70)[1], 0);
    EXPECT_NE(at(5, 235)[2], at(70, 70)[2]);  // sky elsewhere: not blank
    stbi_image_free(pixels);

    LogCapture capture;
    // The "missing" folder is never created, so the file cannot be written; the call must report
    // that through its result and a single log entry.
    EXPECT_FALSE(r->Screenshot((dir / "missing" / "x.png").string()));
    EXPECT_EQ(capture.Errors().size(), 1u);
    std::filesystem::remove_all(dir);
}

// ---- Misuse ----

TEST_F(GlRendererTest, MisuseIsLoggedAndIgnored) {
    const Mesh cube = Cube();
    Material m;
    MeshData broken;
    // The mesh is wrong in two ways: it has one normal for three positions, and index 5 points
    // past the last vertex, 2.
    broken.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    broken.normals = {{0, 0, 1}};
    broken.indices = {0, 1, 5};
    const Mesh bad(std::move(broken), "bad");
    // Capturing starts after the meshes are built, so only messages from the frame itself are
    // collected.
    LogCapture capture;
    r->BeginFrame(kSize);
    r->DrawMesh(cube, m, glm::mat4(1.0f));  // outside a 3D pass
    r->Begin2D();
    r->PopClipRect();  // nothing pushed
    r->End2D();
    r->Begin3D(FlatCamera());
    r->DrawMesh(bad, m, glm::mat4(1.0f));
    r->End3D();
    r->EndFrame();
    // One each for the draw outside a pass, the pop without a push and the malformed mesh.
    EXPECT_EQ(r->Stats().errors, 3);
    // The log is held only to a minimum, while the statistic above must match exactly.
    EXPECT_GE(capture.Errors().size(), 1u);
    // The next frame is fine.
    r->BeginFrame(kSize);
    r->Begin3D(FlatCamera());
    r->End3D();
    r->EndFrame();
    // The count belongs to a single frame, so the three errors must not carry over.
    EXPECT_EQ(r->Stats().errors, 0);
    EXPECT_TRUE(NearColor(Pixel(1, 1), kBackground));
}

}  // namespace
