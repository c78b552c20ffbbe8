// The 3D render scale: the 3D passes draw at a fraction of the frame's size and are stretched
// under the UI, which stays pixel for pixel what it is at full scale.
#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "RenderTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace {

using namespace engine;
using render_test::GlRendererTest;
using render_test::NearColor;

constexpr glm::ivec2 kSize{160, 240};
constexpr glm::vec4 kBackground{0.10f, 0.20f, 0.30f, 1.0f};

// The shared renderer goes back to full scale whatever a test does.
class RenderScaleTest : public GlRendererTest {
protected:
    void TearDown() override {
        if (r) r->SetRenderScale(1.0f);
    }
};

CameraView FlatCamera() {
    CameraView c;
    c.clear = ClearMode::SolidColor;
    c.backgroundColor = kBackground;
    return c;
}

// A square of plain colour facing the camera, `size` wide, `depth` ahead of it.
Mesh FacingSquare(float size) {
    MeshData d;
    const float h = size * 0.5f;
    d.positions = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    d.normals.assign(4, glm::vec3(0, 0, -1));
    d.indices = {0, 1, 2, 0, 2, 3};
    return Mesh(std::move(d), "square");
}

struct Frame {
    std::vector<glm::u8vec4> pixels;  // row by row from the bottom
    glm::u8vec4 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSize.x + x)]; }
};

// A green square in the middle of the 3D picture, an orange panel and a label in the UI.
Frame DrawScene(Renderer& r) {
    const Mesh square = FacingSquare(2.0f);
    Material green(ShaderKind::Unlit);
    green.SetColor({0.2f, 0.8f, 0.3f, 1.0f});
    r.BeginFrame(kSize);
    r.Begin3D(FlatCamera());
    r.DrawMesh(square, green, glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 6.0f}));
    r.End3D();
    r.Begin2D();
    UiQuad panel;
    panel.rect = {10, 10, 60, 40};
    panel.color = {1.0f, 0.5f, 0.0f, 1.0f};
    panel.cornerRadius = 8;
    r.DrawQuad(panel);
    TextStyle style;
    style.size = 22;
    r.DrawText("Sharp", {20, 200, 120, 30}, style);
    r.End2D();
    r.EndFrame();
    Frame frame;
    for (int y = 0; y < kSize.y; ++y)
        for (int x = 0; x < kSize.x; ++x) frame.pixels.push_back(r.ReadPixel({x, y}));
    return frame;
}

TEST_F(RenderScaleTest, HalfScaleSoftensOnlyThe3DPicture) {
    r->SetRenderScale(1.0f);
    const Frame full = DrawScene(*r);
    EXPECT_FLOAT_EQ(r->Stats().renderScale, 1.0f);
    r->SetRenderScale(0.5f);
    const Frame half = DrawScene(*r);
    EXPECT_FLOAT_EQ(r->Stats().renderScale, 0.5f);

    int uiPixels = 0, squareEdgeDiffers = 0;
    for (int y = 0; y < kSize.y; ++y) {
        for (int x = 0; x < kSize.x; ++x) {
            const bool inPanel = x >= 10 && x < 70 && y >= 10 && y < 50;
            const bool inLabel = x >= 20 && x < 140 && y >= 200 && y < 230;  // over plain background
            if (inPanel || inLabel) {
                ++uiPixels;
                ASSERT_EQ(full.At(x, y), half.At(x, y)) << "UI pixel " << x << ", " << y;
            } else if (full.At(x, y) != half.At(x, y)) {
                ++squareEdgeDiffers;
            }
        }
    }
    EXPECT_EQ(uiPixels, 60 * 40 + 120 * 30);
    EXPECT_GT(squareEdgeDiffers, 0) << "the 3D picture was not drawn at half size";
    // Away from edges the 3D picture keeps its colours.
    EXPECT_TRUE(NearColor(half.At(80, 120), {0.2f, 0.8f, 0.3f, 1.0f}, 3));
    EXPECT_EQ(half.At(150, 100), full.At(150, 100));
    EXPECT_TRUE(NearColor(half.At(150, 100), kBackground));
}

TEST_F(RenderScaleTest, A3DPassAfterTheUiStillDraws) {
    r->SetRenderScale(0.5f);
    const Mesh square = FacingSquare(2.0f);
    Material white(ShaderKind::Unlit);
    r->BeginFrame(kSize);
    r->Begin3D(FlatCamera());
    r->End3D();
    r->Begin2D();
    UiQuad q;
    q.rect = {0, 0, 40, 40};
    r->DrawQuad(q);
    r->End2D();
    CameraView overlay;
    overlay.clear = ClearMode::DepthOnly;
    r->Begin3D(overlay);
    r->DrawMesh(square, white, glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 6.0f}));
    r->End3D();
    r->EndFrame();
    EXPECT_TRUE(NearColor(r->ReadPixel({80, 120}), {1, 1, 1, 1}));
    EXPECT_TRUE(NearColor(r->ReadPixel({20, 20}), {1, 1, 1, 1}));
    EXPECT_TRUE(NearColor(r->ReadPixel({150, 230}), kBackground));
}

TEST_F(RenderScaleTest, SettingIsClampedAndZeroLeavesTheChoiceToTheRenderer) {
    const struct {
        float set;
        float kept;
    } cases[] = {{0.5f, 0.5f},  {0.1f, 0.25f}, {2.0f, 1.0f},
                 {0.0f, 0.0f},  {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        r->SetRenderScale(c.set);
        EXPECT_FLOAT_EQ(r->RenderScale(), c.kept) << "set " << c.set;
    }
    // Headless, the renderer's own choice is the full size: screenshots show every pixel.
    r->SetRenderScale(0.0f);
    r->BeginFrame(kSize);
    r->Begin3D(FlatCamera());
    r->End3D();
    r->EndFrame();
    EXPECT_FLOAT_EQ(r->Stats().renderScale, 1.0f);
}

}  // namespace
