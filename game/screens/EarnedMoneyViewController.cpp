/*
 * Plays the two money effects from fixed pools of child views. The controller gathers the views in
 * Awake, hands each income to the next label in turn, and sends all coins off at once from
 * SpawnStackOfMoneys. Each view owns one sequence, stops it before starting another, and
 * deactivates its own object when the sequence completes. A view can therefore be reused in the
 * middle of its animation, and nothing has to be returned to a pool.
 */
#include "game/screens/EarnedMoneyViewController.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/helpers/CanvasExtensions.h"
#include "game/mining/LevelManager.h"
#include "game/screens/UIManger.h"

namespace game {

// ---- EarnedMoneyView ---------------------------------------------------------------------------

void EarnedMoneyView::Awake() { rectTransform = gameObject()->GetComponent<engine::RectTransform>(); }

void EarnedMoneyView::OnDestroy() { animSequence.Stop(); }

void EarnedMoneyView::Show(float count, engine::Transform& target) {
    engine::Text* text = textDisplay.Get();
    if (!text) return;
    std::string label;
    AppendLabel(label, count);
    text->SetText(std::move(label));
    gameObject()->SetActive(true);
    // The place is worked out once per income, so the label does not follow a target that moves
    // on.
    UpdatePosition(target);

    // The old sequence must end before the reset below, or it would go on writing its own alpha
    // and height over the new values.
    animSequence.Stop();
    engine::RectTransform* textRect = text->GetRectTransform();
    if (textRect) textRect->SetAnchoredPosition({0.0f, 0.0f});
    glm::vec4 colour = text->color;
    colour.a = 1.0f;
    // Only the alpha is restored, since the last fade left it at or near 0; the text keeps its own
    // colour.
    text->color = colour;
    engine::Ref<engine::GameObject> object(gameObject());
    engine::Sequence sequence = engine::tween::NewSequence();
    // InCubic loses the cube of the elapsed share: halfway through, 0.125 is gone and the alpha is
    // still 0.875.
    sequence.Append(engine::tween::ColorAlpha([text] { return text->color; }, [text](glm::vec4 c) { text->color = c; },
                                              0.0f, animDuration)
                        .SetEase(engine::Ease::InCubic)  // readable at full strength most of the way
                        .SetLink(text));
    if (textRect) {
        engine::Transform* t = &textRect->transform();
        // Inserted at time 0, the rise runs alongside the fade; appended, it would start only when
        // the text is already invisible.
        sequence.Insert(0.0f, engine::tween::ToAxis([t] { return t->LocalPosition(); },
                                                    [t](glm::vec3 p) { t->SetLocalPosition(p); }, engine::TweenAxis::Y,
                                                    yOffset, animDuration)
                                  .SetLink(textRect));
    }
    sequence.SetLink(gameObject()).SetOnComplete([object] {
        if (engine::GameObject* o = object.Get()) o->SetActive(false);
    });
    animSequence = sequence;
}

void EarnedMoneyView::AppendLabel(std::string& out, float count) {
    out += '$';
    // A whole number below 10^7 reads as its digits in the general format (7 significant digits,
    // scientific only above that); a strike's income always is one, so it skips the formatter.
    // -0 keeps its sign there, so it goes the long way with everything else.
    if (!std::signbit(count) && count < 1e7f && std::trunc(count) == count) {
        // At most seven digits come here (9999999), so the buffer is ample and the cast to int is
        // exact. to_chars writes no terminator, so its returned ptr marks the end of the range.
        char digits[12];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<int>(count)).ptr);
        return;
    }
    // Fractions such as 12.5, negative numbers, NaN and values from 10^7 up end here.
    out += engine::FormatValue(count);
}

void EarnedMoneyView::UpdatePosition(engine::Transform& target) {
    engine::RectTransform* rect = rectTransform.Get();
    if (!rect) return;
    // Both anchors go to the same point, which makes the anchored position an offset from it. If
    // no point can be computed, the former anchors stay.
    if (const std::optional<glm::vec3> p = framework::GetAnchorFromWorldPosition(target.Position(), *rect))
        rect->SetAnchors({p->x, p->y}, {p->x, p->y});
}

// ---- MoneySpriteView ---------------------------------------------------------------------------

void MoneySpriteView::Awake() { rectTransform = gameObject()->GetComponent<engine::RectTransform>(); }

void MoneySpriteView::OnDestroy() { animSequence.Stop(); }

void MoneySpriteView::StartAnim(glm::vec2 startPos, glm::vec2 endPos) {
    animSequence.Stop();
    gameObject()->SetActive(true);
    engine::RectTransform* rect = rectTransform.Get();
    if (!rect) return;
    rect->SetAnchoredPosition(startPos);
    engine::GameObject* object = gameObject();
    engine::Ref<engine::GameObject> ref(object);
    engine::Transform* t = &object->transform();
    auto scale = [t](glm::vec3 s) { t->SetLocalScale(s); };
    engine::Sequence sequence = engine::tween::NewSequence();
    // The random length of the pop-in spreads out coins that start together, so they leave for the
    // counter one after another. With 0.5 s of flight and 0.2 s of shrinking a coin lasts between
    // 1.0 and 1.5 s.
    sequence.Append(engine::tween::FromTo(scale, glm::vec3(0.0f), glm::vec3(1.0f), engine::Random::Range(0.3f, 0.8f))
                        .SetLink(object));
    sequence.Append(engine::tween::To([rect] { return rect->AnchoredPosition(); },
                                      [rect](glm::vec2 p) { rect->SetAnchoredPosition(p); }, endPos, 0.5f)
                        .SetLink(rect));
    sequence.Append(engine::tween::To([t] { return t->LocalScale(); }, scale, glm::vec3(0.0f), 0.2f).SetLink(object));
    sequence.SetLink(object).SetOnComplete([ref] {
        if (engine::GameObject* o = ref.Get()) o->SetActive(false);
    });
    animSequence = sequence;
}

// ---- EarnedMoneyViewController -----------------------------------------------------------------

void EarnedMoneyViewController::Awake() {
    std::vector<EarnedMoneyView*> views;
    gameObject()->GetComponentsInChildren(views, true);
    // The lists are rebuilt from the children, so entries set beforehand are dropped.
    eatenCountViews.clear();
    for (EarnedMoneyView* v : views) eatenCountViews.emplace_back(v);
    std::vector<MoneySpriteView*> sprites;
    gameObject()->GetComponentsInChildren(sprites, true);
    moneySprites.clear();
    for (MoneySpriteView* s : sprites) moneySprites.emplace_back(s);
}

void EarnedMoneyViewController::Show(float count, engine::Transform& target) {
    if (eatenCountViews.empty()) return;
    // viewIndex is a public field, so it is brought back into range before use: 5 with three views
    // becomes 0.
    if (viewIndex >= static_cast<int>(eatenCountViews.size()) || viewIndex < 0) viewIndex = 0;
    if (EarnedMoneyView* view = eatenCountViews[static_cast<std::size_t>(viewIndex)].Get()) view->Show(count, target);
    // Moves on even if the handle was empty, so one lost view costs one label and does not block
    // the turn. Three views are used as 0, 1, 2, 0.
    viewIndex = (viewIndex + 1) % static_cast<int>(eatenCountViews.size());
}

void EarnedMoneyViewController::SpawnStackOfMoneys() {
    const LevelManager* level = LevelManager::Instance();
    // The cast gives null for a different UI class as well as for none; the size is then zero and
    // every coin starts at (0, 0).
    const auto* ui = level ? dynamic_cast<const UIManger*>(level->UI()) : nullptr;
    const engine::RectTransform* canvas = ui ? ui->CanvasRectTransform() : nullptr;
    const glm::vec2 size = canvas ? canvas->Size() : glm::vec2(0.0f);
    // This anchored position is passed to the coins unchanged, so they must be anchored like
    // moneyMovePoint to land on it.
    const glm::vec2 end = moneyMovePoint.Get() ? moneyMovePoint->AnchoredPosition() : glm::vec2(0.0f);
    for (const auto& ref : moneySprites) {
        MoneySpriteView* sprite = ref.Get();
        if (!sprite) continue;
        // Starts are scattered up to a quarter of the canvas either way: on a canvas 1000 wide, x
        // lies between -250 and 250.
        const glm::vec2 start(engine::Random::Range(-0.25f * size.x, 0.25f * size.x),
                              engine::Random::Range(-0.25f * size.y, 0.25f * size.y));
        sprite->StartAnim(start, end);
    }
}

}  // namespace game
