/*
 * Builds the console's on-screen view and feeds it text. BuildDebugConsoleScreen makes the strip,
 * viewport, text and Clear button, then links the view to the console on the same object. From
 * then on the console calls SetText and ScrollToBottom at each change, whether the strip is shown
 * or not, and Update only toggles the strip.
 */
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
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace sdk {

// Only complete colour tags are removed; any other '<' is ordinary text. "<color=red>a<b</color>"
// skips to index 11, copies "a", keeps the lone '<', copies "b" and skips the closing tag, giving
// "a<b".
std::string StripColorMarkup(std::string_view text) {
    // The whole console goes through here at every new line: copy the runs between tags whole.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        i = open;
        if (text.compare(i, 7, "<color=") == 0) {
            const std::size_t close = text.find('>', i);
            // An opening tag without its '>' falls through to the last line of the loop and stays
            // visible.
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            i += 8;
            continue;
        }
        // Taking one character here moves i past this '<'; otherwise the next search would find it
        // again and the loop would not end.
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
    // This component sits on the console's object and not on the strip, so hiding the strip leaves
    // the object that reads the key active.
    if (engine::GameObject* shown = strip.Get()) shown->SetActive(!shown->ActiveSelf());
}

void BuildDebugConsoleScreen(engine::GameObject& consoleObject) {
    if (!consoleObject.GetComponent<engine::RectTransform>()) consoleObject.AddComponent<engine::RectTransform>();
    auto* canvas = consoleObject.AddComponent<engine::Canvas>();
    canvas->sortOrder = LMDebugConsoleScreen::CanvasSortOrder;

    namespace theme = uikit::theme;
    // A dark strip over the bottom of the screen; it takes the drags that scroll it.
    engine::Image* background = uikit::AddShape(&consoleObject, "Strip", theme::kBackdrop);
    background->raycastTarget = true;
    engine::RectTransform* strip = uikit::RectOf(background);
    // The strip covers the full width and the lowest 38 percent of its parent; the zero offsets
    // keep its edges exactly on the anchors.
    strip->SetAnchors({0.0f, 0.0f}, {1.0f, 0.38f});
    strip->SetOffsetMin({0.0f, 0.0f});
    strip->SetOffsetMax({0.0f, 0.0f});

    engine::RectTransform* viewport = engine::CreateUiObject("Viewport", strip->gameObject());
    // The margin of 96 leaves room for the Clear button: its height of 64 at an offset of 16 takes
    // 80, so 16 remain.
    viewport->SetStretch(glm::vec4(24.0f, 16.0f, 24.0f, 96.0f));
    viewport->gameObject()->AddComponent<engine::RectMask>();

    // The log grows downwards from the top of the viewport at its own height (no shrinking).
    engine::Text* text = uikit::AddLabel(viewport->gameObject(), "Content", "", theme::kTypeSmall * 0.87f,
                                         theme::kText, engine::FontFace::Regular);
    text->bestFit = false;
    text->outlineWidth = 0.0f;
    text->wrap = true;
    text->alignment = engine::TextAlign::Left;
    text->verticalAlignment = engine::TextVerticalAlign::Top;
    engine::RectTransform* content = uikit::RectOf(text);
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    // The anchors span the viewport's width, so a zero delta means exactly that width. The height
    // is left to the fitter below.
    content->SetSizeDelta({0.0f, 0.0f});
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

    auto* scroll = strip->gameObject()->AddComponent<engine::ScrollRect>();
    scroll->viewport = viewport;
    scroll->content = content;

    engine::Button* clear = uikit::AddButton(strip->gameObject(), "Clear", uikit::ButtonKind::Danger, "Clear", theme::kTypeSmall);
    uikit::RectOf(clear)->Place({1.0f, 1.0f}, {180.0f, 64.0f}, {-16.0f, -16.0f});
    // Its Awake looks for a Button on its own object, so the button has to be there first.
    clear->gameObject()->AddComponent<LMDebugConsoleClear>();  // listens to the button

    auto* view = consoleObject.AddComponent<LMDebugConsoleScreen>();
    view->text = text;
    view->scrollRect = scroll;
    view->strip = strip->gameObject();
    strip->gameObject()->SetActive(false);
    // Nothing is pushed at this point: lines logged earlier appear with the next message, because
    // the console sends its whole visible text each time.
    if (auto* console = consoleObject.GetComponent<LMDebugConsole>()) console->view = view;
}

}  // namespace sdk
