/*
 * Takes labels from a pool, lets them drift and fade, and gives them back. Spawn fills in the
 * label, starts the fade, records the pool and starts the move, whose completion returns the
 * label. The end of the fade triggers nothing, so the length of the move decides how long a label
 * stays out. A label disabled during its move is returned from OnDisable instead.
 */
#include "uikit/FloatingText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/pools/Pool.h"

namespace uikit {

// ---- FloatingText -------------------------------------------------------------------------------

engine::RectTransform* FloatingText::RectTransform() const { return rectTransform.Get(); }
engine::Text* FloatingText::TextElement() const { return text.Get(); }

void FloatingText::Awake() {
    // A label assigned beforehand is kept, and it may sit on another object.
    if (!text) text = gameObject()->GetComponent<engine::Text>();
}

void FloatingText::Initialize(const std::string& words, glm::vec4 color) {
    engine::Text* label = text.Get();
    if (!label) {
        engine::Log::Errorf("Floating text '{}' has no label.", gameObject()->Name());
        return;
    }
    label->SetText(words);
    // This overwrites the alpha too, so Initialize has to come before FadeTo sets the starting
    // alpha.
    label->color = color;
    // MoveTo then moves the label's own rectangle, even if the label is on another object.
    rectTransform = label->GetRectTransform();
}

engine::Tween FloatingText::MoveTo(glm::vec2 startPos, glm::vec2 endPos, float duration, engine::Ease ease) {
    moveTween.Stop();
    engine::RectTransform* rect = rectTransform.Get();
    // Without a prior Initialize, the rectangle on this object is moved instead.
    if (!rect) rect = gameObject()->GetComponent<engine::RectTransform>();
    if (!rect) {
        engine::Log::Errorf("Floating text '{}' has no rectangle to move.", gameObject()->Name());
        return {};
    }
    rect->SetAnchoredPosition(startPos);
    moveTween = MoveAnchored(*rect, endPos, duration).SetEase(ease);
    // Handed back so the caller can attach a completion, as Spawn does.
    return moveTween.Get();
}

void FloatingText::FadeTo(float startFade, float endFade, float duration, engine::Ease ease) {
    fadeTween.Stop();
    engine::Text* label = text.Get();
    if (!label) return;
    label->SetAlpha(startFade);
    engine::Ref<engine::Text> ref(label);
    fadeTween = engine::tween::Fade([ref] { return ref ? ref->Alpha() : 0.0f; },
                                    [ref](float a) {
                                        if (ref) ref->SetAlpha(a);
                                    },
                                    endFade, duration)
                    .SetEase(ease)
                    .SetLink(label->gameObject());
}

void FloatingText::OnDisable() {
    // Read before the stop, after which it would be false. Stopping before the return also means
    // that a further OnDisable finds no move playing and does not return the label twice.
    const bool moving = moveTween.IsPlaying();
    moveTween.Stop();
    fadeTween.Stop();
    if (moving) GoBackToPool();
}

void FloatingText::ReturnTo(framework::Pool* pool) { owner = pool; }

void FloatingText::GoBackToPool() {
    if (framework::Pool* pool = owner.Get()) pool->Return(gameObject());
}

// ---- FloatingTextSpawner ------------------------------------------------------------------------

FloatingText* FloatingTextSpawner::Spawn(const std::string& words, glm::vec4 color) {
    // x first, then y: the order the generator is drawn in is part of a replay.
    const float x = engine::Random::Range(-randomMaxOffset.x, randomMaxOffset.x);
    const float y = engine::Random::Range(-randomMaxOffset.y, randomMaxOffset.y);
    // One offset serves both ends, so the path is shifted but keeps its shape: (0, 0) to (0, 80)
    // with offset (10, -5) runs from (10, -5) to (10, 75).
    const glm::vec2 offset(x, y);
    // Checked after the draws, so a spawn that fails here still uses up two random numbers.
    framework::Pool* from = pool.Get();
    if (!from) {
        engine::Log::Errorf("Floating text spawner '{}' has no pool.", gameObject()->Name());
        return nullptr;
    }
    engine::GameObject* taken = from->Get();
    FloatingText* floating = taken ? taken->GetComponent<FloatingText>() : nullptr;
    if (!floating) {
        // Handed back at once, since no move will run to return it later.
        if (taken) from->Return(taken);
        engine::Log::Errorf("Floating text spawner '{}': the pool's template has no FloatingText.", gameObject()->Name());
        return nullptr;
    }
    floating->Initialize(words, color);
    floating->FadeTo(1.0f, 0.0f, fadeDuration, fadeEase);
    // Set before the move starts, so the label knows its pool however the move ends.
    floating->ReturnTo(from);
    engine::Ref<FloatingText> copy(floating);
    floating->MoveTo(spawnAnchorPos + offset, floatEndAnchorPos + offset, moveDuration, movingEase).SetOnComplete([copy] {
        if (FloatingText* done = copy.Get()) done->GoBackToPool();
    });
    return floating;
}

}  // namespace uikit
