// game/village/WorldFillBar.h — a bar in the 3D world that fills from its left end: the progress
// of a purchase point or a building, drawn by a sprite on the same object whose width follows
// the amount.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class WorldFillBar : public engine::Component {
public:
    float width = 1.0f;  // world units of the full bar

    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float amount);  // clamped to 0..1 (NaN gives 0)
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    void Apply();
    engine::Ref<engine::SpriteRenderer> sprite;
    float fillAmount = 1.0f;
    float restX = 0.0f;  // the bar's centre when full
};

}  // namespace game
