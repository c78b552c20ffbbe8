/*
 * Carries a finish plate from its hidden start to its celebration. Start lowers the plate and
 * raises it again, and only a finished rise arms it. The first contact with the boss's body
 * disarms it, plays the feedback and hands the plate to the LevelManager, where each new plate
 * replaces the one before, so the last plate touched stands. Selection then flashes the plate
 * through the same colour setter that Awake uses.
 */
#include "game/mining/MultiplierTrack.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/WorldText.h"
#include "game/mining/BossFinish.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"

namespace game {

namespace {
constexpr float kRiseDepth = 30.0f;
}

void FinishMultiplier::Awake() {
    if (engine::MeshRenderer* renderer = meshRenderer.Get(); renderer && renderer->SharedMaterial()) {
        // SetPlateColour writes to the shared material, so each plate takes its own copy;
        // otherwise one plate's colour would tint every renderer using that material.
        renderer->SetSharedMaterial(std::make_shared<engine::Material>(*renderer->SharedMaterial()));
    }
    SetPlateColour(color);
}

void FinishMultiplier::SetPlateColour(glm::vec4 c) {
    // Kept even without a renderer, because the selection flash reads its current colour from
    // here.
    plateColour_ = c;
    if (engine::MeshRenderer* renderer = meshRenderer.Get(); renderer && renderer->SharedMaterial())
        renderer->SharedMaterial()->SetColor(c);
}

bool FinishMultiplier::IsArmed() const {
    const engine::Collider* c = collider.Get();
    return armed_ && c && c->Enabled();
}

void FinishMultiplier::Start() {
    // Unarmed while rising: the trigger stays registered, contacts are ignored until the plate is in place.
    armed_ = false;
    engine::Transform* t = &transform();
    // Read before the drop, because it is the height the tween returns to: a plate placed at y = 5
    // starts at y = -25.
    const glm::vec3 place = t->LocalPosition();
    t->SetLocalPosition(place - glm::vec3(0.0f, kRiseDepth, 0.0f));
    engine::Ref<FinishMultiplier> self(this);
    riseTween = engine::tween::To([t] { return t->LocalPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); }, place, 1.0f)
                    .SetEase(engine::Ease::Linear)
                    .SetLink(gameObject())
                    .SetOnComplete([self] {
                        if (FinishMultiplier* plate = self.Get()) plate->armed_ = true;
                    });
}

// The rise tween holds a raw pointer to this plate's transform, so it must not run on after the
// plate is gone.
void FinishMultiplier::OnDestroy() {
    riseTween.Stop();
    displayTween.Stop();
    colorTweener.Stop();
}

void FinishMultiplier::OnTriggerEnter(engine::Collider& other) {
    // The boss's own body counts, not a limb of its ragdoll swinging past the next plate.
    if (!IsArmed() || !other.gameObject()->GetComponent<BossEntity>()) return;
    armed_ = false;  // each plate counts once
    if (engine::Collider* trigger = collider.Get()) trigger->SetEnabled(false);
    if (engine::WorldText* display = multiplierDisplay.Get()) {
        displayTween.Stop();
        engine::Transform* t = &display->transform();
        // Starting from 1, the two yoyo loops grow the text to animScale and bring it back; with
        // the defaults that is 1 to 2 to 1 in half a second.
        t->SetLocalScale(glm::vec3(1.0f));
        displayTween = engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                         glm::vec3(animScale), animDuration)
                           .SetLoops(2, engine::LoopType::Yoyo)
                           .SetLink(display);
    }
    // The multiplier doubles as the pitch, so higher plates sound higher.
    PlaySfx(&framework::SFXManager::MultiplierClip, 1.0f, multiplier);
    if (LevelManager* level = LevelManager::Instance()) level->SetBossMultiplier(this);
}

void FinishMultiplier::OnMultiplierSelected() {
    PlaySfx(&framework::SFXManager::MultiplierSelectedClip, 1.0f, 1.0f);
    colorTweener.Stop();
    engine::Ref<FinishMultiplier> self(this);
    const glm::vec4 from = plateColour_;
    // Eight yoyo loops is an even number, so the plate ends on the colour it started with, after 8
    // × 0.5 = 4 seconds.
    colorTweener = engine::tween::To([self, from] { return self.Get() ? self->plateColour_ : from; },
                                     [self](glm::vec4 c) {
                                         if (FinishMultiplier* plate = self.Get()) plate->SetPlateColour(c);
                                     },
                                     glm::vec4(1.0f), 0.5f)
                       .SetLoops(8, engine::LoopType::Yoyo)
                       .SetLink(this);
    for (const auto& p : particles) PlayEffect(p);
}

void FinishMultiplier::UpdateMultiplierView() {
    if (engine::WorldText* display = multiplierDisplay.Get())
        display->text = engine::FormatComposite("x{0:0.00}", {multiplier});
}

}  // namespace game
