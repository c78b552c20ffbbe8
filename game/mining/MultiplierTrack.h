// game/mining/MultiplierTrack.h — the plates of the boss finish's track.
//
// Contents: FinishMultiplier (a plate: rises into place when the track appears, records itself as
// the level's multiplier when the flying boss passes through it, once, and celebrates when it is
// the chosen one), SeparateTrigger (relays trigger contacts of its object to callbacks).
#pragma once

#include <functional>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Handle.h"
#include "game/mining/Effects.h"
#include "game/mining/LevelHooks.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Collider;
class GameObject;
class MeshRenderer;
class WorldText;
}  // namespace engine

namespace game {

class FinishMultiplier final : public MultiplierPlate {
public:
    glm::vec4 color{1.0f};
    engine::Ref<engine::WorldText> multiplierDisplay;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Ref<engine::Collider> collider;  // the plate's trigger
    std::vector<engine::Ref<ParticleEffect>> particles;
    float animScale = 2.0f;
    float animDuration = 0.25f;

    void OnMultiplierSelected() override;
    // Writes "x{0:0.00}" with the multiplier into the plate's text.
    void UpdateMultiplierView();
    bool IsArmed() const;

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetPlateColour(glm::vec4 c);
    uikit::OwnedTween<> riseTween;
    uikit::OwnedTween<> displayTween;
    uikit::OwnedTween<> colorTweener;
    glm::vec4 plateColour_{1.0f};
    bool armed_ = false;
};

class SeparateTrigger final : public engine::Component {
public:
    std::function<void(engine::Collider&)> TriggerEnter;
    std::function<void(engine::Collider&)> TriggerExit;
    void OnTriggerEnter(engine::Collider& other) override {
        if (TriggerEnter) TriggerEnter(other);
    }
    void OnTriggerExit(engine::Collider& other) override {
        if (TriggerExit) TriggerExit(other);
    }
};

}  // namespace game
