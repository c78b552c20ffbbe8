/*
 * Sets a CanvasGroup's alpha each frame from whether AdsManager has a rewarded ad ready.
 */
#include "game/liveops/ButtonTransparencyBasedOnAdAvailability.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/liveops/AdsManager.h"

namespace game {

void ButtonTransparencyBasedOnAdAvailability::Awake() { canvasGroup = gameObject()->GetComponent<engine::CanvasGroup>(); }

void ButtonTransparencyBasedOnAdAvailability::Update() {
    engine::CanvasGroup* group = canvasGroup.Get();
    AdsManager* ads = AdsManager::Find();
    // Without a group or an ads manager nothing is written, so the alpha stays as it was.
    if (!group || !ads) return;
    group->alpha = ads->IsRewardAdReady() ? 1.0f : kUnavailableAlpha;
}

}  // namespace game
