#include "sdk/modules/LMDebugConsoleScreen.h"

#include "engine/core/Engine.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace sdk {

std::string StripColorMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 7, "<color=") == 0) {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            i += 8;
            continue;
        }
        out += text[i++];
    }
    return out;
}

void LMDebugConsoleScreen::SetText(std::string_view value) {
    if (engine::Text* t = text.Get()) t->SetText(StripColorMarkup(value));
}

void LMDebugConsoleScreen::ScrollToBottom() {
    if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->SetVerticalNormalizedPosition(0.0f);
}

void LMDebugConsoleScreen::Update() {
    if (!engine::Engine::Current().GetInput().KeyDown(engine::Key::Backquote)) return;
    if (engine::GameObject* shown = strip.Get()) shown->SetActive(!shown->ActiveSelf());
}

void BuildDebugConsoleScreen(engine::GameObject& consoleObject) {
    if (!consoleObject.GetComponent<engine::RectTransform>()) consoleObject.AddComponent<engine::RectTransform>();
    auto* canvas = consoleObject.AddComponent<engine::Canvas>();
    canvas->sortOrder = LMDebugConsoleScreen::CanvasSortOrder;

    engine::RectTransform* strip = engine::CreateUiObject("Strip", &consoleObject);
    strip->SetAnchors({0.0f, 0.0f}, {1.0f, 0.38f});
    strip->SetOffsetMin({0.0f, 0.0f});
    strip->SetOffsetMax({0.0f, 0.0f});
    auto* background = strip->gameObject()->AddComponent<engine::Image>();
    background->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.72f);

    engine::RectTransform* viewport = engine::CreateUiObject("Viewport", strip->gameObject());
    viewport->SetStretch(glm::vec4(24.0f, 16.0f, 24.0f, 96.0f));
    viewport->gameObject()->AddComponent<engine::RectMask>();

    engine::RectTransform* content = engine::CreateUiObject("Content", viewport->gameObject());
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0.0f, 0.0f});
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* text = content->gameObject()->AddComponent<engine::Text>();
    text->font = engine::FontFace::Regular;
    text->fontSize = 26.0f;
    text->wrap = true;
    text->alignment = engine::TextAlign::Left;
    text->verticalAlignment = engine::TextVerticalAlign::Top;
    text->color = glm::vec4(0.92f, 0.95f, 0.92f, 1.0f);

    auto* scroll = strip->gameObject()->AddComponent<engine::ScrollRect>();
    scroll->viewport = viewport;
    scroll->content = content;

    engine::RectTransform* clearRect = engine::CreateUiObject("Clear", strip->gameObject());
    clearRect->Place({1.0f, 1.0f}, {180.0f, 64.0f}, {-16.0f, -16.0f});
    auto* clearImage = clearRect->gameObject()->AddComponent<engine::Image>();
    clearImage->color = glm::vec4(0.85f, 0.30f, 0.25f, 1.0f);
    clearImage->cornerRadius = 16.0f;
    clearRect->gameObject()->AddComponent<engine::Button>();
    clearRect->gameObject()->AddComponent<LMDebugConsoleClear>();  // listens to the button
    engine::RectTransform* clearLabel = engine::CreateUiObject("Label", clearRect->gameObject());
    clearLabel->SetStretch();
    auto* label = clearLabel->gameObject()->AddComponent<engine::Text>("Clear");
    label->fontSize = 32.0f;

    auto* view = consoleObject.AddComponent<LMDebugConsoleScreen>();
    view->text = text;
    view->scrollRect = scroll;
    view->strip = strip->gameObject();
    strip->gameObject()->SetActive(false);
    if (auto* console = consoleObject.GetComponent<LMDebugConsole>()) console->view = view;
}

}  // namespace sdk
