// One frame of a busy screen with the null renderer: about 100 UI elements (a safe-area HUD with
// a fitted money counter, three purchase buttons with icons and labels, a scrolling list of 20
// rows, a joystick, a page with a group fade) laid out twice per frame (pointer routing and
// drawing), pointer routing, and the draw traversal. Idle frames, and frames that alternate a
// press and a release on a button (so hit tests, bubbling and click delivery run). Allocations
// per frame are counted; the idle frame must allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AllocCounter.h"
#include "content/sprites/Sprites.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Rendering.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiResources.h"

namespace {

using namespace engine;

struct UiScene {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    int elements = 0;
    int clicks = 0;
};

RectTransform* Element(UiScene& s, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 size,
                       glm::vec2 position = glm::vec2(0.0f)) {
    auto* rect = CreateUiObject(name, parent);
    rect->Place(anchor, size, position);
    ++s.elements;
    return rect;
}

Image* ImageElement(UiScene& s, const char* name, GameObject* parent, const char* sprite, glm::vec2 anchor,
                    glm::vec2 size, glm::vec2 position = glm::vec2(0.0f)) {
    return Element(s, name, parent, anchor, size, position)->gameObject()->AddComponent<Image>(sprite);
}

Text* TextElement(UiScene& s, const char* name, GameObject* parent, std::string text, glm::vec2 anchor, glm::vec2 size,
                  glm::vec2 position = glm::vec2(0.0f)) {
    auto* t = Element(s, name, parent, anchor, size, position)->gameObject()->AddComponent<Text>(std::move(text));
    t->fontSize = 40;
    t->outlineWidth = 3;
    return t;
}

std::unique_ptr<UiScene> BuildScene() {
    auto s = std::make_unique<UiScene>();
    s->engine = std::make_unique<Engine>(std::make_unique<SimulatedClock>(1.0 / 60.0));
    s->renderer = CreateNullRenderer();
    Screen::Reset();
    static const auto atlas = content::CreateUiAtlas();
    UiResources::SetAtlas(atlas);
    InstallEventSystem(*s->engine);
    InstallRendering(*s->engine, *s->renderer);

    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto* safe = CreateUiObject("Safe", canvas->gameObject());
    safe->SetStretch();
    safe->gameObject()->AddComponent<SafeArea>();
    GameObject* hud = safe->gameObject();

    // The joystick's touch area covers the lower screen, under the buttons drawn after it.
    auto* stick = Element(*s, "Joystick", hud, {0.5f, 0}, {1080, 500});
    stick->gameObject()->AddComponent<Image>()->color.a = 0.0f;
    auto* joystick = stick->gameObject()->AddComponent<Joystick>();
    auto* ring = ImageElement(*s, "Ring", stick->gameObject(), "ring", {0.5f, 0.5f}, {300, 300});
    joystick->background = ring->GetRectTransform();
    joystick->handle = ImageElement(*s, "Knob", ring->gameObject(), "circle", {0.5f, 0.5f}, {120, 120})->GetRectTransform();

    // Money counter: coin icon and a fitted text in a fitted row.
    auto* money = Element(*s, "Money", hud, {1, 1}, {10, 90}, {-30, -30});
    auto* row = money->gameObject()->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 12;
    row->childAlignment = Alignment::MiddleRight;
    money->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    ImageElement(*s, "Coin", money->gameObject(), "coin", {0.5f, 0.5f}, {80, 80});
    auto* value = TextElement(*s, "Value", money->gameObject(), "12.5K", {0.5f, 0.5f}, {10, 80});
    value->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;

    // Level pill and progress bar.
    ImageElement(*s, "Level", hud, "pill", {0.5f, 1}, {360, 90}, {0, -40})->type = Image::Type::Sliced;
    TextElement(*s, "LevelText", hud, "Level 3", {0.5f, 1}, {300, 80}, {0, -45});
    auto* bar = ImageElement(*s, "Bar", hud, "bar", {0.5f, 1}, {500, 40}, {0, -150});
    bar->type = Image::Type::Sliced;
    auto* fill = ImageElement(*s, "Fill", bar->gameObject(), "bar_fill", {0.5f, 0.5f}, {490, 30});
    fill->type = Image::Type::Filled;
    fill->SetFillAmount(0.4f);

    // Three purchase buttons, each with an icon, a price, a coin and a level label.
    for (int i = 0; i < 3; ++i) {
        auto* b = ImageElement(*s, "Buy", hud, "button", {0.5f, 0}, {320, 220}, {(i - 1) * 340.0f, 40});
        b->type = Image::Type::Sliced;
        b->gameObject()->AddComponent<Button>()->onClick.Add([p = s.get()] { ++p->clicks; });
        ImageElement(*s, "Icon", b->gameObject(), "pickaxe", {0.5f, 0.5f}, {100, 100}, {-80, 20});
        TextElement(*s, "Price", b->gameObject(), "120", {0.5f, 0.5f}, {140, 60}, {60, 20});
        ImageElement(*s, "PriceCoin", b->gameObject(), "coin", {0.5f, 0.5f}, {50, 50}, {130, 20});
        TextElement(*s, "Lvl", b->gameObject(), "lvl. 4", {0.5f, 1}, {200, 50}, {0, 20});
    }

    // A scrolling list of 20 rows of an icon and a label.
    auto* viewport = ImageElement(*s, "List", hud, "panel", {0.5f, 0.5f}, {800, 700});
    viewport->type = Image::Type::Sliced;
    viewport->gameObject()->AddComponent<RectMask>();
    auto* scroll = viewport->gameObject()->AddComponent<ScrollRect>();
    auto* content = CreateUiObject("Content", viewport->gameObject());
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 20 * 120.0f});
    scroll->content = content;
    for (int i = 0; i < 20; ++i) {
        auto* item = ImageElement(*s, "Row", content->gameObject(), "panel_outline", {0.5f, 1}, {760, 110}, {0, -i * 120.0f});
        ImageElement(*s, "RowIcon", item->gameObject(), "star", {0, 0.5f}, {80, 80}, {60, 0});
        TextElement(*s, "RowText", item->gameObject(), "Skin " + std::to_string(i), {0.5f, 0.5f}, {400, 70});
    }

    // A faded-out page (drawn as nothing, still walked).
    auto* page = ImageElement(*s, "Page", canvas->gameObject(), "white", {0.5f, 0.5f}, {1080, 1920});
    auto* pageGroup = page->gameObject()->AddComponent<CanvasGroup>();
    pageGroup->alpha = 0.0f;
    pageGroup->blocksRaycasts = false;
    TextElement(*s, "PageTitle", page->gameObject(), "You win!", {0.5f, 0.5f}, {600, 120});
    ImageElement(*s, "PagePanel", page->gameObject(), "panel", {0.5f, 0.5f}, {800, 900})->type = Image::Type::Sliced;

    s->engine->RunFrames(3);
    return s;
}

void Report(benchmark::State& state, const UiScene& s, std::uint64_t allocationsBefore) {
    state.counters["elements"] = s.elements;
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}

void BM_UiFrame_Idle(benchmark::State& state) {
    auto s = BuildScene();
    const auto before = bench::AllocationCount();
    for (auto _ : state) s->engine->Frame();
    Report(state, *s, before);
}
BENCHMARK(BM_UiFrame_Idle);

// A press on one frame, the release on the next, on the middle purchase button.
void BM_UiFrame_Tapping(benchmark::State& state) {
    auto s = BuildScene();
    Input& input = s->engine->GetInput();
    const glm::vec2 button(540, 150);
    bool down = false;
    for (int i = 0; i < 8; ++i) {  // let the input queue grow to its working size first
        input.QueuePointerButton(down = !down, button);
        s->engine->Frame();
    }
    const auto before = bench::AllocationCount();
    for (auto _ : state) {
        input.QueuePointerButton(down = !down, button);
        s->engine->Frame();
    }
    Report(state, *s, before);
    state.counters["clicks"] = s->clicks;
}
BENCHMARK(BM_UiFrame_Tapping);

// The event system's hit test alone, over the same screen (the automation's `tap` by point).
void BM_UiHitTest(benchmark::State& state) {
    auto s = BuildScene();
    for (auto _ : state) benchmark::DoNotOptimize(HitTest(glm::vec2(540, 900)).object);
}
BENCHMARK(BM_UiHitTest);

}  // namespace
