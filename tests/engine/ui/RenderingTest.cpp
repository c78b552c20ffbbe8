// What the render system draws: the canvas walk (order, alpha, clipping, text sizes), fills,
// pixels on a real GL context, and the scene components' materials.
#include <gtest/gtest.h>

#include <cstdlib>

#include "UiTestSupport.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Window.h"
#include "engine/ui/Camera.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/Rendering.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/WorldText.h"

namespace {

using Item = uitest::RecordingRenderer::Item;

// The base fixture is constructed first and recorder before the constructor body runs, so both the
// engine and the renderer exist when InstallRendering joins them. After that, Frames(1) draws into
// the recorder, and the tests read back what it noted.
class RenderingTest : public uitest::UiTest {
protected:
    RenderingTest() { engine::InstallRendering(*eng, recorder); }
    uitest::RecordingRenderer recorder;
};

// The canvas with sort order 10 is created before the one with 0, so drawing in creation order
// would fail here. The group sits on the panel itself, which lets one alpha be checked on the
// element that carries it and on a child below it.
TEST_F(RenderingTest, CanvasesDrawInSortAndHierarchyOrderWithGroupAlpha) {
    auto* top = MakeCanvas("Top", 10);
    auto* bottom = MakeCanvas("Bottom", 0);
    MakeImage("Overlay", top, {0.5f, 0.5f}, {100, 100})->color = glm::vec4(1, 0, 0, 1);
    auto* panel = MakeImage("Panel", bottom, {0.5f, 0.5f}, {500, 500});
    panel->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    auto* label = MakeRect("Label", panel, {0.5f, 0.5f}, {400, 100});
    label->gameObject()->AddComponent<engine::Text>("Hello")->fontSize = 40;
    MakeImage("Hidden", panel, {0.5f, 0.5f}, {10, 10})->gameObject()->SetActive(false);
    Frames(1);

    // Panel, label and overlay make three; the inactive image must leave no item. This is an
    // ASSERT because the lines below index into the list.
    ASSERT_EQ(recorder.items.size(), 3u);
    EXPECT_EQ(recorder.items[0].kind, Item::Kind::Quad);   // Bottom/Panel
    EXPECT_FLOAT_EQ(recorder.items[0].color.a, 0.5f);
    EXPECT_EQ(recorder.items[1].text, "Hello");            // its child, over it
    // The label has no group of its own, so its 0.5 can only come from the panel above it.
    EXPECT_FLOAT_EQ(recorder.items[1].color.a, 0.5f);
    EXPECT_EQ(recorder.items[2].color, glm::vec4(1, 0, 0, 1));  // the top canvas last
}

TEST_F(RenderingTest, TextIsRasterisedAtItsSizeOnScreen) {
    auto* canvas = MakeCanvas();
    auto* label = MakeRect("Label", canvas, {0.5f, 0.5f}, {600, 100});
    label->gameObject()->AddComponent<engine::Text>("Level 3")->fontSize = 60;
    label->transform().SetLocalScale({1.5f, 1.5f, 1.0f});
    // Font size, the element's own scale and the canvas scale multiply: 60 * 1.5 * 1 = 90 pixels
    // at the reference size, and 60 * 1.5 * 0.5 = 45 on a screen half as large.
    for (const auto& [screen, pixels] : {std::pair{glm::ivec2(1080, 1920), 90.0f}, std::pair{glm::ivec2(540, 960), 45.0f}}) {
        engine::Screen::SetSize(screen);
        Frames(1);
        // Still one item on the second pass, so the list holds the latest frame alone and does not
        // grow from frame to frame.
        ASSERT_EQ(recorder.items.size(), 1u);
        EXPECT_NEAR(recorder.items[0].pixelSize, pixels, 1e-3f);
    }
}

TEST_F(RenderingTest, MasksClipTheirChildren) {
    auto* canvas = MakeCanvas();
    auto* viewport = MakeImage("Viewport", canvas, {0.5f, 0.5f}, {400, 400});
    viewport->gameObject()->AddComponent<engine::RectMask>();
    MakeImage("Inside", viewport, {0.5f, 0.5f}, {100, 100});
    Frames(1);
    ASSERT_EQ(recorder.clips.size(), 1u);
    // The 400 wide viewport is centred on a 1080 wide canvas at scale 1, so its left edge is 540 -
    // 200 = 340.
    EXPECT_FLOAT_EQ(recorder.clips[0].x, 340.0f);
    EXPECT_FLOAT_EQ(recorder.clips[0].width, 400.0f);
    ASSERT_EQ(recorder.items.size(), 2u);
    EXPECT_EQ(recorder.items[0].clipDepth, 0) << "the viewport itself is not clipped";
    EXPECT_EQ(recorder.items[1].clipDepth, 1);
}

TEST(ImageFill, VisibleRectShowsTheFilledPart) {
    struct Case {
        engine::FillMethod method;
        int origin;
        float amount;
        engine::Rect visible;
    };
    // The rectangle starts at negative coordinates, so a result that forgot to add the rectangle's
    // own corner would show. From origin 1 a quarter of the width starts at -50 + 100 - 25 = 25,
    // and half the height at -20 + 40 - 20 = 0.
    const engine::Rect full{-50, -20, 100, 40};
    const Case cases[] = {
        {engine::FillMethod::Horizontal, 0, 0.25f, {-50, -20, 25, 40}},
        {engine::FillMethod::Horizontal, 1, 0.25f, {25, -20, 25, 40}},
        {engine::FillMethod::Vertical, 0, 0.5f, {-50, -20, 100, 20}},
        {engine::FillMethod::Vertical, 1, 0.5f, {-50, 0, 100, 20}},
        {engine::FillMethod::Horizontal, 0, 1.7f, {-50, -20, 100, 40}},  // clamped
        {engine::FillMethod::Radial360, 0, 0.3f, {-50, -20, 100, 40}},   // the shader cuts the sector
    };
    // The image belongs to no object or canvas: VisibleRect needs just the fill settings and the
    // rectangle passed in.
    engine::Image image;
    image.type = engine::Image::Type::Filled;
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(c.amount);
        const engine::Rect r = image.VisibleRect(full);
        // The pointer difference is the index of the case, printed when the check fails.
        EXPECT_FLOAT_EQ(r.x, c.visible.x) << &c - cases;
        EXPECT_FLOAT_EQ(r.y, c.visible.y) << &c - cases;
        EXPECT_FLOAT_EQ(r.width, c.visible.width) << &c - cases;
        EXPECT_FLOAT_EQ(r.height, c.visible.height) << &c - cases;
    }
    // NaN compares false with everything, so an ordinary clamp to 0..1 can let it through. It has
    // to end up as 0, or it would spread into the drawn rectangle.
    image.SetFillAmount(std::nanf(""));
    EXPECT_EQ(image.FillAmount(), 0.0f);
}

TEST_F(RenderingTest, MeshRenderersDrawWithTheirOwnMaterialCopies) {
    engine::GameObject::Create("Camera")->AddComponent<engine::Camera>()->transform().SetPosition({0, 0, -10});
    auto mesh = std::make_shared<engine::Mesh>();
    auto shared = std::make_shared<engine::Material>(engine::ShaderKind::LitFlat, "Rock");
    shared->SetColor(glm::vec4(0.5f));
    auto* a = engine::GameObject::Create("A")->AddComponent<engine::MeshRenderer>(mesh, shared);
    auto* b = engine::GameObject::Create("B")->AddComponent<engine::MeshRenderer>(mesh, shared);
    // The first GetMaterial gives this renderer its own copy, and the colour is written there. b
    // never asks for one, so it keeps drawing with the shared material.
    a->GetMaterial()->SetColor(glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(shared->Color(), glm::vec4(0.5f)) << "the shared material is untouched";
    EXPECT_EQ(b->DrawnMaterial(), shared.get());
    EXPECT_EQ(a->GetMaterial(), a->DrawnMaterial()) << "one copy, made once";

    // A clone must not share the instance material of its source: it gets another copy that starts
    // with the same red, so recolouring one leaves the other alone.
    auto* copy = engine::Instantiate(a->gameObject())->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(copy->HasInstanceMaterial());
    EXPECT_NE(copy->DrawnMaterial(), a->DrawnMaterial());
    EXPECT_EQ(copy->DrawnMaterial()->Color(), glm::vec4(1, 0, 0, 1));
    Frames(1);
    // One mesh each for a, b and the clone. Switching b off then leaves two, which also shows that
    // the count covers a single frame.
    EXPECT_EQ(recorder.meshes, 3);
    b->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(recorder.meshes, 2);
    EXPECT_EQ(engine::Camera::Main()->gameObject()->Name(), "Camera");
}

TEST_F(RenderingTest, ImagesFindTheirSpritesByNameInTheCurrentAtlas) {
    auto makeAtlas = [] {
        // 4 x 4 pixels at four bytes each make the 64 bytes.
        auto texture = std::make_shared<engine::Texture>(4, 4, std::vector<std::uint8_t>(64, 255));
        auto atlas = std::make_shared<engine::SpriteAtlas>(texture);
        atlas->Add("dot", {0, 0}, {2, 2});
        return atlas;
    };
    // Both atlases hold a sprite called "dot", but as separate objects, so comparing pointers
    // tells which atlas the image took it from.
    auto first = makeAtlas();
    engine::UiResources::SetAtlas(first);
    auto* canvas = MakeCanvas();
    auto* image = MakeImage("Icon", canvas, {0.5f, 0.5f}, {10, 10});
    image->SetSprite("dot");
    EXPECT_EQ(image->GetSprite(), first->Find("dot"));
    auto second = makeAtlas();
    engine::UiResources::SetAtlas(second);
    // SetSprite is not called again in between: the image remembers the name and has to look it up
    // anew when the atlas changes.
    EXPECT_EQ(image->GetSprite(), second->Find("dot")) << "a new atlas replaces the sprite by name";
    // An unknown name leaves the image without a sprite, yet it is still drawn, and the name goes
    // to the log so the mistake can be found.
    image->SetSprite("no_such_sprite");
    EXPECT_EQ(image->GetSprite(), nullptr);
    Frames(1);
    ASSERT_EQ(recorder.items.size(), 1u) << "drawn as a plain quad";
    EXPECT_TRUE(log.Contains("no_such_sprite"));
    // The atlas is set through a static call and would outlive this test, so it is taken away
    // again for the tests that follow.
    engine::UiResources::SetAtlas(nullptr);
}

TEST_F(RenderingTest, WorldTextDrawsOnlyWhileActiveAndNotEmpty) {
    engine::GameObject::Create("Camera")->AddComponent<engine::Camera>()->transform().SetPosition({0, 0, -10});
    auto* label = engine::GameObject::Create("Plate")->AddComponent<engine::WorldText>("x5");
    auto* empty = engine::GameObject::Create("Empty")->AddComponent<engine::WorldText>();
    Frames(1);
    EXPECT_EQ(recorder.worldTexts, 1) << "empty texts are skipped";
    label->gameObject()->SetActive(false);
    // The two labels swap roles: the filled one is switched off and the empty one gets a text. The
    // count stays 1, now for the other object, and the plain field is picked up without any
    // notice.
    empty->text = "x1";
    Frames(1);
    EXPECT_EQ(recorder.worldTexts, 1);
}

// Pixels on the software GL context (skipped where there is none).
TEST(UiPixels, FilledBarAndGroupFadeShowOnScreen) {
    engine::WindowOptions options;
    options.headless = true;
    options.width = 64;
    options.height = 64;
    auto window = engine::Window::Create(options);
    // Without a window there is no renderer either, so both failures end in the same skip below.
    std::unique_ptr<engine::Renderer> gl = window ? engine::CreateGlRenderer(*window) : nullptr;
    if (!gl) GTEST_SKIP() << "no OpenGL 3.3 context";

    // Declared after the window and the renderer, the engine is destroyed before them, so the
    // renderer it draws with outlives it.
    engine::Engine eng(std::make_unique<engine::SimulatedClock>(1.0 / 60.0));
    // Screen keeps static state, so it is reset before use and again at the end, and no size leaks
    // between tests.
    engine::Screen::Reset();
    engine::Screen::SetSize({108, 192});  // a tenth of the reference: 0.1 pixels per canvas unit
    engine::InstallRendering(eng, *gl);
    auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
    auto* bar = engine::CreateUiObject("Bar", canvas->gameObject());
    bar->Place({0.5f, 0.5f}, {1000, 400});
    auto* fill = bar->gameObject()->AddComponent<engine::Image>();
    fill->color = glm::vec4(0, 1, 0, 1);
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0.3f);
    auto* faded = engine::CreateUiObject("Faded", canvas->gameObject());
    faded->Place({0.5f, 0}, {1080, 300});
    faded->gameObject()->AddComponent<engine::Image>()->color = glm::vec4(1, 1, 1, 1);
    faded->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0.0f;
    eng.RunFrames(1);

    // The bar spans x 4..104 and y 76..116; 30 % filled from the left: x 4..34.
    const glm::u8vec4 filled = gl->ReadPixel({15, 96});
    // Column 70 is inside the bar but beyond the fill's edge at 34.
    const glm::u8vec4 empty = gl->ReadPixel({70, 96});
    // Column 54 is the middle of the white strip, and row 10 lies within it near the bottom edge.
    // Drawn opaque, it would read close to 255 in red.
    const glm::u8vec4 hidden = gl->ReadPixel({54, 10});
    EXPECT_GT(filled.g, 200);
    EXPECT_LT(filled.r, 50);
    // Compared with the filled pixel, so the test does not depend on the exact background colour.
    // The bytes are promoted to int, so the subtraction cannot wrap.
    EXPECT_LT(empty.g, filled.g - 100) << "the unfilled part shows the background";
    EXPECT_LT(hidden.r, 200) << "a group at alpha 0 hides its image";
    engine::Screen::Reset();
}

}  // namespace
