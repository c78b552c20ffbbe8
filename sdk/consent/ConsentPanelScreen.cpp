/*
 * Builds the consent panel's widgets and ties them to the ConsentPanel model on the same object.
 * BuildConsentPanelScreen creates the tree and stores references in the view; Awake subscribes to
 * the toggles and the button through them, so they have to be filled when it runs. From then on a
 * tap goes from the widget event to the model, and Refresh copies the model's state back into the
 * widgets.
 */
#include "sdk/consent/ConsentPanelScreen.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace sdk {

namespace {

namespace theme = uikit::theme;
using uikit::RectOf;

}  // namespace

// A reference that is still empty here is skipped and gets no handler later. The handlers hold a
// Ref instead of `this` and look up the view and the model at each tap, so a tap after either is
// gone does nothing.
void ConsentPanelScreen::Awake() {
    // Widget events start empty in every copy; the view subscribes when the panel first shows.
    engine::Ref<ConsentPanelScreen> self(this);
    for (int i = 0; i < ConsentPanel::BoxCount; ++i) {
        if (engine::Toggle* box = boxes[static_cast<std::size_t>(i)].Get()) {
            // `i` is captured by value, so each toggle keeps its own index 0, 1 or 2 after the
            // loop has ended.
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
    // The model may have changed before the handlers existed, so the widgets are brought level
    // with it once here.
    if (ConsentPanel* panel = gameObject()->GetComponent<ConsentPanel>()) Refresh(*panel);
}

void ConsentPanelScreen::Refresh(const ConsentPanel& panel) {
    if (engine::Text* t = title.Get()) t->SetText(panel.title);
    if (engine::Text* t = body.Get()) t->SetText(panel.text);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Set without notifying: onValueChanged would call SetBoxTicked on the model again from
        // inside a refresh.
        if (engine::Toggle* box = boxes[i].Get()) box->SetIsOnWithoutNotify(panel.IsBoxTicked(static_cast<int>(i)));
        if (engine::Text* label = labels[i].Get()) label->SetText(panel.boxLabels[i]);
    }
    if (engine::Button* button = accept.Get()) button->interactable = panel.IsAcceptInteractable();
    if (engine::Text* t = acceptText.Get()) t->SetText(panel.acceptLabel);
}

// Meant for one call per panel object: only the RectTransform is checked for first, while canvas,
// card and view are added on each call.
void BuildConsentPanelScreen(engine::GameObject& panelObject) {
    using engine::TextAlign;
    // With no model on the object, the texts come from a default-constructed ConsentPanel, so the
    // labels still get their wording.
    const ConsentPanel* model = panelObject.GetComponent<ConsentPanel>();
    const ConsentPanel defaults;
    const ConsentPanel& texts = model ? *model : defaults;

    if (!panelObject.GetComponent<engine::RectTransform>()) panelObject.AddComponent<engine::RectTransform>();
    auto* canvas = panelObject.AddComponent<engine::Canvas>();
    canvas->sortOrder = ConsentPanelScreen::CanvasSortOrder;

    // The dim covers the whole screen and takes every tap, so nothing behind the panel reacts.
    uikit::AddBackdrop(&panelObject);
    engine::Image* card = uikit::AddCard(&panelObject, "Card");
    RectOf(card)->Place({0.5f, 0.5f}, {940.0f, 1400.0f});
    engine::GameObject* cardObject = card->gameObject();

    auto* screen = panelObject.AddComponent<ConsentPanelScreen>();

    // The title sits in the card's lighter header band.
    engine::Text* title = uikit::AddCardHeader(card, texts.title, 170.0f);
    title->fontSize = 72.0f;
    title->minFontSize = 36.0f;
    title->outlineWidth = theme::TextOutlineFor(72.0f);
    title->wrap = true;
    screen->title = title;

    // Elements below are placed by their top edge, measured down from the card's top.
    engine::Text* body = uikit::AddLabel(cardObject, "Body", texts.text, 38.0f, theme::kTextMuted, engine::FontFace::Regular);
    body->alignment = TextAlign::Left;
    body->wrap = true;
    body->minFontSize = 38.0f * 0.6f;
    body->outlineWidth = 0.0f;  // on the card's plain colour
    body->lineSpacing = 1.15f;
    body->verticalAlignment = engine::TextVerticalAlign::Top;
    // The body spans 216 to 636 below the card's top (216 + 420), which leaves 20 before the
    // divider at 656.
    RectOf(body)->Place({0.5f, 1.0f}, {820.0f, 420.0f}, {0.0f, -216.0f});
    screen->body = body;

    engine::Image* divider = uikit::AddShape(cardObject, "Divider", theme::kCardInset, 2.0f);
    RectOf(divider)->Place({0.5f, 1.0f}, {820.0f, 6.0f}, {0.0f, -656.0f});

    for (int i = 0; i < ConsentPanel::BoxCount; ++i) {
        const std::string rowName = "Row" + std::to_string(i + 1);
        // The whole row is the tap target; the box shows the state.
        engine::Image* row = uikit::AddShape(cardObject, rowName, theme::kCardInset, theme::kRadiusBadge);
        row->raycastTarget = true;
        // Row tops lie 680, 840 and 1000 below the card's top; a height of 140 in steps of 160
        // leaves gaps of 20, and the last row ends at 1140.
        RectOf(row)->Place({0.5f, 1.0f}, {840.0f, 140.0f}, {0.0f, -680.0f - 160.0f * static_cast<float>(i)});
        engine::GameObject* rowObject = row->gameObject();

        engine::Image* edge = uikit::AddShape(rowObject, "Box", theme::kCardRim, 16.0f);
        RectOf(edge)->Place({0.0f, 0.5f}, {88.0f, 88.0f}, {24.0f, 0.0f});
        engine::Image* fill = uikit::AddShape(edge->gameObject(), "Fill", theme::kText, 12.0f);
        RectOf(fill)->SetStretch(glm::vec4(6.0f));
        engine::Text* tick = uikit::AddLabel(edge->gameObject(), "Tick", "\u2713", 76.0f, theme::kPrimaryLip);
        tick->bestFit = false;
        tick->outlineWidth = 0.0f;

        engine::Text* label = uikit::AddLabel(rowObject, "Label", texts.boxLabels[static_cast<std::size_t>(i)], 36.0f,
                                              theme::kText, engine::FontFace::Regular);
        label->alignment = TextAlign::Left;
        label->wrap = true;
        label->minFontSize = 36.0f * 0.6f;
        // The box ends at 24 + 88 = 112 from the row's left edge; starting the label at 140 keeps
        // 28 free between them.
        RectOf(label)->SetStretch(glm::vec4(140.0f, 0.0f, 20.0f, 0.0f));

        auto* toggle = rowObject->AddComponent<engine::Toggle>();
        toggle->targetGraphic = edge;
        toggle->graphic = tick;
        screen->boxes[static_cast<std::size_t>(i)] = toggle;
        screen->labels[static_cast<std::size_t>(i)] = label;
    }

    engine::Button* button = uikit::AddButton(cardObject, "Accept", uikit::ButtonKind::Primary);
    // Placed from the card's bottom edge: on the 1400 high card it spans 1190 to 1340 from the
    // top, 50 below the last row.
    RectOf(button)->Place({0.5f, 0.0f}, {720.0f, 150.0f}, {0.0f, 60.0f});
    button->interactable = false;
    engine::Text* acceptText = uikit::AddLabel(button->gameObject(), "Label", texts.acceptLabel, 52.0f);
    RectOf(acceptText)->SetStretch(glm::vec4(24.0f, theme::kButtonLipDepth, 24.0f, 0.0f));
    screen->accept = button;
    screen->acceptText = acceptText;
}

}  // namespace sdk
