// uikit/FloatingText.h — a pooled label that drifts and fades out ("+25" over a counter), and the
// spawner that takes one from its pool for each amount shown.
//
// FloatingTextSpawner::Spawn(text, colour): a random offset within ±randomMaxOffset, a text from
// the pool, a fade from opaque to clear over `fadeDuration` and, side by side, a move from
// spawnAnchorPos to floatEndAnchorPos (both plus the offset) over `moveDuration`. When the move
// ends the text goes back to the pool; so it does when it is hidden mid-move (its page closed),
// instead of waiting half-way on screen for the next time the page shows. The pool's template carries a FloatingText; its copies are
// children of the pool's object, so anchored positions are in that object's rectangle.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace framework {
class Pool;
}

namespace uikit {

class FloatingText : public engine::Component {
public:
    engine::Ref<engine::Text> text;  // the label (the one on this object when not set)

    // Sets the words and the colour (alpha included) and takes the label's rectangle.
    void Initialize(const std::string& words, glm::vec4 color);
    engine::Tween MoveTo(glm::vec2 startPos, glm::vec2 endPos, float duration, engine::Ease ease);
    void FadeTo(float startFade, float endFade, float duration, engine::Ease ease);

    // The pool this text goes back to when its move ends or it is hidden mid-move (the spawner
    // sets it).
    void ReturnTo(framework::Pool* pool);
    // Back to that pool now (nothing without one).
    void GoBackToPool();

    engine::RectTransform* RectTransform() const;
    engine::Text* TextElement() const;
    const engine::Tween& MoveTween() const { return moveTween.Get(); }
    const engine::Tween& FadeTween() const { return fadeTween.Get(); }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Ref<framework::Pool> owner;
    OwnedTween<> moveTween, fadeTween;
};

class FloatingTextSpawner : public engine::Component {
public:
    engine::Ref<framework::Pool> pool;
    glm::vec2 spawnAnchorPos{0.0f};
    glm::vec2 floatEndAnchorPos{0.0f};
    glm::vec2 randomMaxOffset{0.0f};
    float moveDuration = 0.0f;
    engine::Ease movingEase = engine::Ease::OutQuad;
    float fadeDuration = 0.0f;
    engine::Ease fadeEase = engine::Ease::OutQuad;

    // The text spawned, or nullptr (logged) when there is no pool or its template has no
    // FloatingText.
    FloatingText* Spawn(const std::string& words, glm::vec4 color);
};

}  // namespace uikit
