/*
 * Draws a fill amount as a sprite's width and offset. An amount set before Awake is only stored,
 * and Awake then applies it.
 */
#include "game/village/WorldFillBar.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/WorldText.h"

namespace game {

void WorldFillBar::Awake() {
    sprite = gameObject()->GetComponent<engine::SpriteRenderer>();
    restX = transform().LocalPosition().x;
    Apply();
}

void WorldFillBar::SetFillAmount(float amount) {
    // NaN is tested first because std::clamp would let it through.
    fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    Apply();
}

void WorldFillBar::Apply() {
    engine::SpriteRenderer* s = sprite.Get();
    if (!s) return;
    s->size.x = width * fillAmount;
    // Shrinks towards the left end, which stays put.
    glm::vec3 p = transform().LocalPosition();
    // With width 2 and amount 0.25 the centre moves 0.75 left, so the left edge stays at restX -
    // 1.
    p.x = restX - width * (1.0f - fillAmount) * 0.5f;
    transform().SetLocalPosition(p);
    s->SetEnabled(fillAmount > 0.0f);
}

void WorldFillBar::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["fill"] = fillAmount;
}

}  // namespace game
