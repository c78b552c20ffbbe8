/*
 * Combines colour, tint and group alpha for drawing, and makes sure each graphic's object has a
 * RectTransform.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWalk.h"

namespace engine {

glm::vec4 Graphic::DrawColor(float groupAlpha) const {
    glm::vec4 c = color * tint_;
    // Alphas multiply: colour 0.8, tint 0.5 and groups 0.5 give 0.2.
    c.a *= groupAlpha;
    return c;
}

float Graphic::EffectiveAlpha() const {
    // Without an object there are no groups to ask, so their factor is 1.
    const float groups = gameObject() ? ComputeGroupState(*gameObject()).alpha : 1.0f;
    return DrawColor(groups).a;
}

RectTransform* Graphic::GetRectTransform() const { return gameObject() ? ui_detail::FindRect(*gameObject()) : nullptr; }

void Graphic::Awake() {
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Graphic::Inspect(nlohmann::json& out) const {
    UiComponent::Inspect(out);
    out["color"] = nlohmann::json::array({color.r, color.g, color.b, color.a});
    out["alpha"] = EffectiveAlpha();
    out["raycastTarget"] = raycastTarget;
}

}  // namespace engine
