/*
 * Builds UI elements from a few layered primitives. NewImage creates the images, and AddIcon and
 * AddShape wrap it for parts that ignore taps; cards, bars, badges and buttons are then composed
 * from these, with children created in the order they should draw. Both button builders go through
 * MakeRaised, which attaches a ButtonLook. From then on that component owns the face and lip
 * colours, deriving them again from the button's state whenever Apply runs.
 */
#include "uikit/Widgets.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/pools/Pool.h"
#include "uikit/FloatingText.h"

namespace uikit {

namespace {

struct KindColours {
    glm::vec4 face, lip;
};

// Primary leaves the switch and shares the final return, which also gives a value outside the enum
// a valid pair of colours.
KindColours ColoursOf(ButtonKind kind) {
    switch (kind) {
        case ButtonKind::Secondary: return {theme::kSecondary, theme::kSecondaryLip};
        case ButtonKind::Offer: return {theme::kOffer, theme::kOfferLip};
        case ButtonKind::Danger: return {theme::kDanger, theme::kDangerLip};
        case ButtonKind::Primary: break;
    }
    return {theme::kPrimary, theme::kPrimaryLip};
}

engine::Image* NewImage(engine::GameObject* parent, std::string name, std::string_view sprite, glm::vec4 colour,
                        bool tapTarget) {
    engine::RectTransform* rect = engine::CreateUiObject(std::move(name), parent);
    // An empty sprite name selects the constructor without a sprite, which is how the plain
    // coloured shapes are made.
    auto* image = sprite.empty() ? rect->gameObject()->AddComponent<engine::Image>()
                                 : rect->gameObject()->AddComponent<engine::Image>(sprite);
    image->color = colour;
    image->raycastTarget = tapTarget;
    return image;
}

// The lip, the face, the Button and its look on `object`.
engine::Button* MakeRaised(engine::GameObject* object, ButtonKind kind, float radius) {
    const KindColours colours = ColoursOf(kind);
    engine::Image* lip = NewImage(object, "Lip", {}, colours.lip, true);
    lip->cornerRadius = radius;
    // Insets run left, bottom, right, top. The lip stops 10 units short of the top and the face
    // starts 10 above the bottom: on a button 120 tall they span 0 to 110 and 10 to 120, leaving
    // 10 units of lip visible.
    RectOf(lip)->SetStretch({0.0f, 0.0f, 0.0f, theme::kButtonLipDepth});
    engine::Image* face = NewImage(object, "Face", {}, colours.face, true);
    face->cornerRadius = radius;
    RectOf(face)->SetStretch({0.0f, theme::kButtonLipDepth, 0.0f, 0.0f});

    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = face;
    // The look colours the disabled state itself, opaque; the tint only darkens a press.
    button->disabledColor = glm::vec4(1.0f);
    button->pressedColor = {0.80f, 0.80f, 0.80f, 1.0f};
    auto* look = object->AddComponent<ButtonLook>();
    look->button = button;
    look->face = face;
    look->lip = lip;
    look->kind = kind;
    // Needs the references and kind set above. Applying here gives the button its colours at once
    // instead of at the look's Start.
    look->Apply();
    return button;
}

}  // namespace

// Null in gives null out. The builders dereference the result directly, which holds because their
// objects come from CreateUiObject with a RectTransform.
engine::RectTransform* RectOf(const engine::Component* component) {
    return component ? component->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

engine::Image* AddIcon(engine::GameObject* parent, std::string name, std::string_view sprite, glm::vec4 colour) {
    return NewImage(parent, std::move(name), sprite, colour, false);
}

engine::Image* AddShape(engine::GameObject* parent, std::string name, glm::vec4 colour, float radius) {
    engine::Image* image = NewImage(parent, std::move(name), {}, colour, false);
    image->cornerRadius = radius;
    return image;
}

engine::Image* AddPill(engine::GameObject* parent, std::string name) {
    return AddShape(parent, std::move(name), theme::kPill, theme::kRadiusPill);
}

engine::Text* AddLabel(engine::GameObject* parent, std::string name, std::string text, float size, glm::vec4 colour,
                       engine::FontFace face) {
    engine::RectTransform* rect = engine::CreateUiObject(std::move(name), parent);
    auto* label = rect->gameObject()->AddComponent<engine::Text>(std::move(text));
    label->font = face;
    label->fontSize = size;
    label->color = colour;
    // Chosen from the requested size, not from what best fit later settles on: a size of 46 gets
    // an outline of 3 and may shrink to 23.
    label->outlineWidth = theme::TextOutlineFor(size);
    label->outlineColor = theme::kInk;
    label->bestFit = true;
    label->minFontSize = size * 0.5f;
    label->raycastTarget = false;
    rect->SetStretch();
    return label;
}

// Returns the fill, not the track, so a caller reaches the track it has to place through the
// fill's parent.
engine::Image* AddBar(engine::GameObject* parent, std::string name, glm::vec4 fillColour) {
    engine::Image* track = AddShape(parent, std::move(name), theme::kTrack, theme::kRadiusTrack);
    // The radius drops by the inset, 18 - 5 = 13, so the fill's corners run parallel to the
    // track's.
    engine::Image* fill = AddShape(track->gameObject(), "Fill", fillColour, theme::kRadiusTrack - theme::kTrackInset);
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    RectOf(fill)->SetStretch(glm::vec4(theme::kTrackInset));
    return fill;
}

engine::Image* AddBackdrop(engine::GameObject* parent, std::string name) {
    engine::Image* dim = NewImage(parent, std::move(name), {}, theme::kBackdrop, true);
    RectOf(dim)->SetStretch();
    return dim;
}

engine::Image* AddCard(engine::GameObject* parent, std::string name) {
    engine::Image* rim = NewImage(parent, std::move(name), {}, theme::kCardRim, true);
    rim->cornerRadius = theme::kRadiusCard;
    engine::Image* face = NewImage(rim->gameObject(), "Face", {}, theme::kCard, true);
    // Again reduced by the border, 48 - 6 = 42, which keeps the rim equally wide round the
    // corners.
    face->cornerRadius = theme::kRadiusCard - theme::kCardRimWidth;
    RectOf(face)->SetStretch(glm::vec4(theme::kCardRimWidth));
    return rim;
}

// The card passed in is the rim image that AddCard returns, so the band has to be inset by the rim
// width itself to line up with the face.
engine::Text* AddCardHeader(engine::Image* card, std::string title, float height) {
    const float rim = theme::kCardRimWidth;
    const float radius = theme::kRadiusCard - rim;
    engine::Image* band = AddShape(card->gameObject(), "Header", theme::kCardHeader, radius);
    engine::RectTransform* rect = RectOf(band);
    rect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect->SetPivot({0.5f, 1.0f});
    // With anchors at both sides, the width here is relative to the card: a card 900 wide gets a
    // band of 900 - 12 = 888.
    rect->SetSizeDelta({-2.0f * rim, height});
    rect->SetAnchoredPosition({0.0f, -rim});
    // Squares off the band's lower corners so it meets the face in a straight line.
    engine::Image* base = AddShape(band->gameObject(), "Base", theme::kCardHeader);
    engine::RectTransform* baseRect = RectOf(base);
    baseRect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    baseRect->SetPivot({0.5f, 0.0f});
    // As tall as the corner radius, 42, so it covers just the part of the band where the lower
    // corners curve.
    baseRect->SetSizeDelta({0.0f, radius});
    baseRect->SetAnchoredPosition({0.0f, 0.0f});
    engine::Text* label = AddLabel(band->gameObject(), "Title", std::move(title), theme::kTypeTitle, theme::kGold);
    RectOf(label)->SetStretch({40.0f, 10.0f, 40.0f, 10.0f});
    return label;
}

engine::Button* AddButton(engine::GameObject* parent, std::string name, ButtonKind kind, std::string caption,
                          float captionSize) {
    engine::RectTransform* rect = engine::CreateUiObject(std::move(name), parent);
    engine::Button* button = MakeRaised(rect->gameObject(), kind, theme::kRadiusButton);
    // An empty caption creates no "Label" child at all, so code looking for one must allow for its
    // absence.
    if (!caption.empty()) {
        engine::Text* label = AddLabel(rect->gameObject(), "Label", std::move(caption), captionSize);
        // The bottom inset equals the lip depth, so the caption is laid out over the raised face
        // and not over the whole button.
        RectOf(label)->SetStretch({24.0f, theme::kButtonLipDepth, 24.0f, 0.0f});
    }
    return button;
}

engine::Button* AddIconButton(engine::GameObject* parent, std::string name, std::string_view icon, ButtonKind kind) {
    engine::RectTransform* rect = engine::CreateUiObject(std::move(name), parent);
    // Rounder than any button is tall: the corners meet in a circle.
    engine::Button* button = MakeRaised(rect->gameObject(), kind, 1000.0f);
    engine::Image* picture = AddIcon(rect->gameObject(), "Icon", icon);
    picture->preserveAspect = true;
    // The bottom inset is 18 + 10 = 28, leaving an even 18 units round the icon within the face.
    RectOf(picture)->SetStretch({18.0f, 18.0f + theme::kButtonLipDepth, 18.0f, 18.0f});
    return button;
}

engine::Image* AddBadge(engine::GameObject* parent, std::string name, std::string word, glm::vec4 colour) {
    engine::Image* badge = AddShape(parent, std::move(name), colour, theme::kRadiusBadge);
    engine::Text* label = AddLabel(badge->gameObject(), "Label", std::move(word), theme::kTypeSmall);
    RectOf(label)->SetStretch({8.0f, 2.0f, 8.0f, 2.0f});
    return badge;
}

engine::Image* AddTimerRing(engine::GameObject* parent, float margin) {
    engine::Image* ring = AddIcon(parent, "Timer", "ring", theme::kGold);
    ring->type = engine::Image::Type::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillOrigin = 2;  // the top
    // A negative inset grows the ring past its parent: a margin of 8 makes it 16 units wider and
    // taller.
    RectOf(ring)->SetStretch(glm::vec4(-margin));
    return ring;
}

// The order matters: the label is fully set up and switched off before it becomes the pool's
// template, and the spawner is added last because it needs the pool.
FloatingTextSpawner* AddFloatingTexts(engine::GameObject* parent, std::string name, glm::vec2 from, glm::vec2 to,
                                      float size, float width) {
    engine::RectTransform* layer = engine::CreateUiObject(std::move(name), parent);
    layer->SetStretch();
    engine::Text* label = AddLabel(layer->gameObject(), "Template", "+1", size);
    label->bestFit = false;
    // Replaces the stretch set by AddLabel with a fixed box at the centre; a size of 50 gives a
    // height of 80.
    RectOf(label)->Place({0.5f, 0.5f}, {width, size * 1.6f});
    label->gameObject()->AddComponent<FloatingText>()->text = label;
    label->gameObject()->SetActive(false);
    framework::Pool* pool = framework::Pool::Create(label->gameObject(), 4, "Pool", layer->gameObject());
    // Stretching the pool's object over the layer gives both the same rectangle and centre.
    pool->gameObject()->AddComponent<engine::RectTransform>()->SetStretch();
    auto* spawner = layer->gameObject()->AddComponent<FloatingTextSpawner>();
    spawner->pool = pool;
    spawner->spawnAnchorPos = from;
    spawner->floatEndAnchorPos = to;
    spawner->randomMaxOffset = {20.0f, 0.0f};
    spawner->moveDuration = 0.9f;
    spawner->fadeDuration = 0.9f;
    return spawner;
}

// ---- ButtonLook --------------------------------------------------------------------------------

ButtonLook::State ButtonLook::CurrentState() const {
    // Disabled is tested first, so a button that cannot be pressed looks grey even while its offer
    // badge is showing. An unset button reference skips this test and counts as enabled.
    const engine::Selectable* source = button.Get();
    if (source && !source->IsInteractable()) return State::Disabled;
    const engine::GameObject* offer = offerShown.Get();
    // Checks the whole hierarchy, so hiding a parent of the badge also ends the offer colours.
    if (offer && offer->ActiveInHierarchy()) return State::Offer;
    return State::Normal;
}

// Starts from the kind's colours each time and lets the state override them, so nothing has to be
// restored when a state ends. A colour set directly on the face or lip lasts only until the next
// call; change `kind` instead.
void ButtonLook::Apply() {
    KindColours colours = ColoursOf(kind);
    switch (CurrentState()) {
        case State::Offer: colours = ColoursOf(ButtonKind::Offer); break;
        case State::Disabled: colours = {theme::kDisabled, theme::kDisabledLip}; break;
        case State::Normal: break;
    }
    if (engine::Image* f = face.Get()) f->color = colours.face;
    if (engine::Image* l = lip.Get()) l->color = colours.lip;
}

void ButtonLook::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    // Worked out at the time of the call, so the report can be ahead of the colours last applied.
    const State state = CurrentState();
    out["look"] = state == State::Disabled ? "disabled" : state == State::Offer ? "offer" : "normal";
}

}  // namespace uikit
