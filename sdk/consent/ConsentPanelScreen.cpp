#include "sdk/consent/ConsentPanelScreen.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace sdk {

namespace {

// The card's palette: warm paper, ink, and the game's green for the call to action.
constexpr glm::vec4 kDim{0.02f, 0.03f, 0.06f, 0.72f};
constexpr glm::vec4 kCard{0.98f, 0.96f, 0.92f, 1.0f};
constexpr glm::vec4 kInk{0.13f, 0.12f, 0.16f, 1.0f};
constexpr glm::vec4 kMutedInk{0.30f, 0.29f, 0.33f, 1.0f};
constexpr glm::vec4 kBoxEdge{0.36f, 0.34f, 0.40f, 1.0f};
constexpr glm::vec4 kBoxFill{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kTick{0.16f, 0.58f, 0.30f, 1.0f};
constexpr glm::vec4 kAccept{0.18f, 0.62f, 0.33f, 1.0f};
constexpr glm::vec4 kDivider{0.85f, 0.82f, 0.76f, 1.0f};

engine::Text* AddText(engine::GameObject* parent, const char* name, const std::string& text, engine::FontFace face,
                      float size, glm::vec4 colour, engine::TextAlign align) {
    engine::RectTransform* rect = engine::CreateUiObject(name, parent);
    auto* t = rect->gameObject()->AddComponent<engine::Text>(text);
    t->font = face;
    t->fontSize = size;
    t->color = colour;
    t->alignment = align;
    t->wrap = true;
    t->bestFit = true;
    t->minFontSize = size * 0.6f;
    return t;
}

engine::Image* AddImage(engine::GameObject* parent, const char* name, glm::vec4 colour, float cornerRadius) {
    engine::RectTransform* rect = engine::CreateUiObject(name, parent);
    auto* image = rect->gameObject()->AddComponent<engine::Image>();
    image->color = colour;
    image->cornerRadius = cornerRadius;
    return image;
}

}  // namespace

void ConsentPanelScreen::Awake() {
    // Widget events start empty in every copy; the view subscribes when the panel first shows.
    engine::Ref<ConsentPanelScreen> self(this);
    for (int i = 0; i < ConsentPanel::BoxCount; ++i) {
        if (engine::Toggle* box = boxes[static_cast<std::size_t>(i)].Get()) {
            box->onValueChanged.Add([self, i](bool on) {
                ConsentPanelScreen* screen = self.Get();
                ConsentPanel* panel = screen ? screen->gameObject()->GetComponent<ConsentPanel>() : nullptr;
                if (panel) panel->SetBoxTicked(i, on);
            });
        }
    }
    if (engine::Button* button = accept.Get()) {
        button->onClick.Add([self] {
            ConsentPanelScreen* screen = self.Get();
            ConsentPanel* panel = screen ? screen->gameObject()->GetComponent<ConsentPanel>() : nullptr;
            if (panel) panel->PressAccept();
        });
    }
    if (ConsentPanel* panel = gameObject()->GetComponent<ConsentPanel>()) Refresh(*panel);
}

void ConsentPanelScreen::Refresh(const ConsentPanel& panel) {
    if (engine::Text* t = title.Get()) t->SetText(panel.title);
    if (engine::Text* t = body.Get()) t->SetText(panel.text);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (engine::Toggle* box = boxes[i].Get()) box->SetIsOnWithoutNotify(panel.IsBoxTicked(static_cast<int>(i)));
        if (engine::Text* label = labels[i].Get()) label->SetText(panel.boxLabels[i]);
    }
    if (engine::Button* button = accept.Get()) button->interactable = panel.IsAcceptInteractable();
    if (engine::Text* t = acceptText.Get()) t->SetText(panel.acceptLabel);
}

void BuildConsentPanelScreen(engine::GameObject& panelObject) {
    using engine::TextAlign;
    const ConsentPanel* model = panelObject.GetComponent<ConsentPanel>();
    const ConsentPanel defaults;
    const ConsentPanel& texts = model ? *model : defaults;

    if (!panelObject.GetComponent<engine::RectTransform>()) panelObject.AddComponent<engine::RectTransform>();
    auto* canvas = panelObject.AddComponent<engine::Canvas>();
    canvas->sortOrder = ConsentPanelScreen::CanvasSortOrder;

    // The dim covers the whole screen and takes every tap, so nothing behind the panel reacts.
    engine::Image* dim = AddImage(&panelObject, "Dim", kDim, 0.0f);
    dim->GetRectTransform()->SetStretch();

    engine::Image* card = AddImage(&panelObject, "Card", kCard, 44.0f);
    card->GetRectTransform()->Place({0.5f, 0.5f}, {940.0f, 1400.0f});
    engine::GameObject* cardObject = card->gameObject();


    auto* screen = panelObject.AddComponent<ConsentPanelScreen>();

    engine::Text* title = AddText(cardObject, "Title", texts.title, engine::FontFace::Bold, 72.0f, kInk, TextAlign::Center);
    // Elements below are placed by their top edge, measured down from the card's top.
    title->GetRectTransform()->Place({0.5f, 1.0f}, {820.0f, 110.0f}, {0.0f, -80.0f});
    screen->title = title;

    engine::Image* accent = AddImage(cardObject, "Accent", kAccept, 4.0f);
    accent->GetRectTransform()->Place({0.5f, 1.0f}, {120.0f, 8.0f}, {0.0f, -204.0f});
    accent->raycastTarget = false;

    engine::Text* body = AddText(cardObject, "Body", texts.text, engine::FontFace::Regular, 38.0f, kMutedInk, TextAlign::Left);
    body->lineSpacing = 1.15f;
    body->verticalAlignment = engine::TextVerticalAlign::Top;
    body->GetRectTransform()->Place({0.5f, 1.0f}, {820.0f, 400.0f}, {0.0f, -240.0f});
    screen->body = body;

    engine::Image* divider = AddImage(cardObject, "Divider", kDivider, 0.0f);
    divider->GetRectTransform()->Place({0.5f, 1.0f}, {820.0f, 4.0f}, {0.0f, -656.0f});
    divider->raycastTarget = false;

    for (int i = 0; i < ConsentPanel::BoxCount; ++i) {
        const std::string rowName = "Row" + std::to_string(i + 1);
        // The whole row is the tap target; the box shows the state.
        engine::Image* row = AddImage(cardObject, rowName.c_str(), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), 0.0f);
        row->GetRectTransform()->Place({0.5f, 1.0f}, {840.0f, 150.0f}, {0.0f, -680.0f - 160.0f * static_cast<float>(i)});
        engine::GameObject* rowObject = row->gameObject();

        engine::Image* edge = AddImage(rowObject, "Box", kBoxEdge, 14.0f);
        edge->GetRectTransform()->Place({0.0f, 0.5f}, {88.0f, 88.0f}, {10.0f, 0.0f});
        engine::Image* fill = AddImage(edge->gameObject(), "Fill", kBoxFill, 10.0f);
        fill->GetRectTransform()->SetStretch(glm::vec4(6.0f));
        fill->raycastTarget = false;
        edge->raycastTarget = false;
        engine::Text* tick = AddText(edge->gameObject(), "Tick", "\u2713", engine::FontFace::Bold, 76.0f, kTick, TextAlign::Center);
        tick->bestFit = false;
        tick->GetRectTransform()->SetStretch();

        engine::Text* label = AddText(rowObject, "Label", texts.boxLabels[static_cast<std::size_t>(i)],
                                      engine::FontFace::Regular, 36.0f, kInk, TextAlign::Left);
        label->GetRectTransform()->SetStretch(glm::vec4(130.0f, 0.0f, 0.0f, 0.0f));

        auto* toggle = rowObject->AddComponent<engine::Toggle>();
        toggle->targetGraphic = edge;
        toggle->graphic = tick;
        screen->boxes[static_cast<std::size_t>(i)] = toggle;
        screen->labels[static_cast<std::size_t>(i)] = label;
    }

    engine::Image* acceptImage = AddImage(cardObject, "Accept", kAccept, 48.0f);
    acceptImage->GetRectTransform()->Place({0.5f, 0.0f}, {720.0f, 150.0f}, {0.0f, 60.0f});
    auto* button = acceptImage->gameObject()->AddComponent<engine::Button>();
    button->disabledColor = glm::vec4(0.62f, 0.62f, 0.62f, 0.55f);
    button->interactable = false;
    engine::Text* acceptText = AddText(acceptImage->gameObject(), "Label", texts.acceptLabel, engine::FontFace::Bold, 52.0f,
                                       glm::vec4(1.0f), TextAlign::Center);
    acceptText->GetRectTransform()->SetStretch(glm::vec4(24.0f, 0.0f, 24.0f, 0.0f));
    screen->accept = button;
    screen->acceptText = acceptText;
}

}  // namespace sdk
