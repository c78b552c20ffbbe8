/*
 * Adjusts scene objects as they come up, from the remote switch and the level's settings. The
 * components are independent and share only RwDestroyFlyingEnabled. Those that show or hide
 * objects decide once in Start, so a later change passes them by, while the hop asks the switch at
 * each OnEnable.
 */
#include "game/screens/Decorators.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/LevelManager.h"
#include "game/mining/LevelSettings.h"

namespace game {

void TextAdapter::Awake() {
    if (!text.Get()) text = gameObject()->GetComponent<engine::Text>();
    // The text's own content is the format and the result overwrites it, so the placeholder is
    // gone after one run.
    if (engine::Text* t = text.Get())
        t->SetText(engine::FormatComposite(t->GetText(), {VisualVariationsController::GetAppName()}));
}

void RectJumpAnimation::Awake() {
    rectTransform = gameObject()->GetComponent<engine::RectTransform>();
    startPosition = transform().LocalPosition();
    awoken_ = true;
}

void RectJumpAnimation::OnEnable() {
    // Without awoken_ an OnEnable ahead of Awake would hop from the zero startPosition.
    if (awoken_ && ABTestVariables::RwDestroyFlyingEnabled) PlayAnimation();
}

void RectJumpAnimation::OnDisable() { jumpAnimTween.Stop(); }

void RectJumpAnimation::PlayAnimation() {
    jumpAnimTween.Stop();
    engine::Transform* t = &transform();
    // A stopped hop leaves the object in mid-air, so each run begins from the recorded rest. With
    // a rest y of 20 and an offset of 50 it swings between 20 and 70, 0.4 s each way.
    t->SetLocalPosition(startPosition);
    const glm::vec3 start = startPosition;
    jumpAnimTween = engine::tween::FromTo(
                        [t, start](float y) {
                            t->SetLocalPosition({start.x, y, start.z});
                        },
                        start.y, start.y + jumpOffset, 0.4f)
                        .SetEase(ease)
                        .SetLoops(-1, engine::LoopType::Yoyo)
                        .SetLink(gameObject());
}

void ModelVisualVariationController::Start() {
    const LevelManager* level = LevelManager::Instance();
    const LevelSettings* settings = level ? level->Settings() : nullptr;
    // No level or settings counts as variation 0; a value other than 0 or 1 hides both models.
    const int variation = settings ? settings->CurrentVisualVariation : 0;
    if (engine::GameObject* a = androidModel.Get()) a->SetActive(variation == 0);
    if (engine::GameObject* i = iosModel.Get()) i->SetActive(variation == 1);
}

void ButtonsGroup_ABTest::Start() {
    const bool on = ABTestVariables::RwDestroyFlyingEnabled;
    if (engine::GameObject* group = abTestButtonsGroup.Get()) group->SetActive(on);
    // This object goes inactive with the switch on, so abTestButtonsGroup must not be one of its
    // children.
    gameObject()->SetActive(!on);
}

void ProgressBar_ABTest::Start() {
    const bool on = ABTestVariables::RwDestroyFlyingEnabled;
    for (const auto& ref : otherProgressBar)
        if (engine::GameObject* o = ref.Get()) o->SetActive(!on);
    if (engine::GameObject* label = levelTextDisplay.Get()) label->SetActive(on);
}

}  // namespace game
