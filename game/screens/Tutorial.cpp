/*
 * Runs the first-time walkthrough as one coroutine: each step sets the text and the hand, then
 * waits on a condition read from the live game. The buying steps count occupied slots, while the
 * merge step waits for a flag set through the OnToolsMerged subscription, which is held just for
 * that step. The hand's pulse and its swipe share pointerTweener, so starting one must end the
 * other. Start also handles the village button, which has a tweener of its own and does not depend
 * on the routine.
 */
#include "game/screens/Tutorial.h"

#include <nlohmann/json.hpp>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/helpers/CanvasExtensions.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "game/screens/UpgradeButton.h"

namespace game {

namespace {

// Looked up again on each call, so no pointer to the controller is kept across a wait. Null when
// there is no level, and callers check for it.
ToolsController* Tools() {
    LevelManager* level = LevelManager::Instance();
    return level ? level->GetToolsController() : nullptr;
}

int MinersInSlots() {
    int count = 0;
    // Without a controller the count stays 0. Slots that are gone or empty are skipped: of three
    // slots, one empty and one destroyed, the result is 1.
    if (ToolsController* tools = Tools())
        for (const engine::Ref<Tool>& slot : tools->Tools()) count += slot && !slot->IsEmpty() ? 1 : 0;
    return count;
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Where a miner's slot is on the screen, for the pointer to swing between.
glm::vec2 ScreenPointOf(const ToolsController& tools, std::size_t slot, const engine::RectTransform& hand) {
    // A slot past the end of the list, or one already destroyed, yields (0, 0) instead of a
    // position.
    const Tool* tool = slot < tools.Tools().size() ? tools.Tools()[slot].Get() : nullptr;
    if (!tool) return glm::vec2(0.0f);
    const std::optional<glm::vec3> screen = framework::GetRectPositionFromWorldPosition(tool->transform().Position(), hand);
    return screen ? glm::vec2(screen->x, screen->y) : glm::vec2(0.0f);
}

}  // namespace

void Tutorial::Start() {
    framework::DataContainer* data = Data();
    // Without a data container the tutorial runs as if it had never been completed.
    if (data && data->TutorialComplete()) {
        SetActive(pointer ? pointer->gameObject() : nullptr, false);
        SetActive(tutorialText ? tutorialText->gameObject() : nullptr, false);
    } else {
        StartRoutine(TutorialRoutine());
        if (AdsManager* ads = AdsManager::Instance()) ads->PauseInterstitialDelay();
    }

    // Independent of the branch above: level 0, or no data, hides the village button even when the
    // tutorial is complete.
    if (!data || data->Level() == 0) {
        SetActive(openVillageButton.Get(), false);
        return;
    }
    if (!data->VillageTutorialComplete()) {
        SetActive(villageButtonBg.Get(), true);
        SetActive(villageButtonPointer.Get(), true);
        if (engine::GameObject* village = villageButtonPointer.Get()) Pulse(village->transform(), villageButtonPointerTweener);
    }
}

void Tutorial::OnDestroy() {
    pointerTweener.Stop();
    villageButtonPointerTweener.Stop();
    // Needed when the scene is left during the merge step, as the event would otherwise keep a
    // handler to a destroyed component.
    if (ToolsController* tools = Tools()) tools->OnToolsMerged.Remove(this, &Tutorial::OnMerged);
}

engine::Routine Tutorial::TutorialRoutine() {
    // Puts the first step after this frame's updates, before the buy button's screen position is
    // read.
    co_await engine::EndOfFrame{};

    step_ = "buy";
    ShowStep(buyToolT);
    PointAtBuyButton();
    if (engine::RectTransform* hand = pointer.Get()) Pulse(hand->transform(), pointerTweener);
    co_await engine::WaitUntil{[] { return MinersInSlots() > 0; }};

    step_ = "speed";
    // The pulse from the buy step goes on here, since it changes only the scale and not the
    // position.
    if (engine::RectTransform* hand = pointer.Get()) hand->SetAnchoredPosition(glm::vec2(0.0f));
    ShowStep(speedUpT);
    // The routine stops with this component, so the waits may use it.
    co_await engine::WaitUntil{[this] {
        const BuyToolButton* buy = buyToolButton.Get();
        const PrefsValueManager* wallet = PrefsValueManager::Instance();
        // Reaching the price exactly is enough: with a cost of 50, 49 waits and 50 passes. The
        // cost is read on each check, so a price change counts at once.
        return buy && wallet && wallet->Money() >= buy->CurrentCost();
    }};

    step_ = "second buy";
    ShowStep(buyAnotherToolT);
    PointAtBuyButton();
    co_await engine::WaitUntil{[] { return MinersInSlots() > 1; }};

    step_ = "merge";
    // Stays off for the whole merge wait; the "done" step is the one place here that turns it back
    // on.
    if (engine::CanvasGroup* page = pageGameplay.Get()) page->interactable = false;
    ShowStep(mergeT);
    pointerTweener.Stop();
    // Cleared before subscribing, so a merge reported right after the subscription is not wiped
    // out.
    merged = false;
    if (ToolsController* tools = Tools()) {
        tools->OnToolsMerged.Add(this, &Tutorial::OnMerged);
        if (engine::RectTransform* hand = pointer.Get()) {
            // The pulse may have stopped anywhere between 1 and 1.2, so the scale is put back
            // before the swipe.
            hand->transform().SetLocalScale(glm::vec3(1.0f));
            // Both ends are computed once, when the step begins. The hand then takes 1 s across
            // and 1 s back, until the merge.
            const glm::vec2 from = ScreenPointOf(*tools, 0, *hand), to = ScreenPointOf(*tools, 1, *hand);
            pointerTweener = engine::tween::FromTo([hand](glm::vec2 at) { hand->SetPivotScreenPosition(at); }, from, to,
                                                   kMergeSwipeSeconds)
                                 .SetLoops(-1, engine::LoopType::Yoyo)
                                 .SetLink(hand);
        }
    }
    co_await engine::WaitUntil{[this] { return merged; }};
    if (ToolsController* tools = Tools()) tools->OnToolsMerged.Remove(this, &Tutorial::OnMerged);

    step_ = "done";
    if (engine::CanvasGroup* page = pageGameplay.Get()) page->interactable = true;
    pointerTweener.Stop();
    SetActive(tutorialText ? tutorialText->gameObject() : nullptr, false);
    SetActive(pointer ? pointer->gameObject() : nullptr, false);
    // Recorded before the 30 s wait, so leaving the scene during that wait does not bring the
    // tutorial back.
    if (framework::DataContainer* data = Data()) data->SetTutorialComplete(true);

    co_await engine::WaitRealSeconds{kInterstitialResumeSeconds};
    if (AdsManager* ads = AdsManager::Instance()) ads->ResumeInterstitialDelay();
}

void Tutorial::ShowStep(const std::string& text) {
    if (engine::Text* label = tutorialText.Get()) {
        label->gameObject()->SetActive(true);
        label->SetText(text);
    }
    SetActive(pointer ? pointer->gameObject() : nullptr, true);
}

void Tutorial::PointAtBuyButton() {
    engine::RectTransform* hand = pointer.Get();
    // The second button is used only when the test flag is on and the scene has set that button;
    // otherwise the hand goes to the first.
    const BuyToolButton* button = ABTestVariables::RwDestroyFlyingEnabled && secondBuyToolButton ? secondBuyToolButton.Get()
                                                                                                 : buyToolButton.Get();
    const auto* target = button ? button->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (hand && target) hand->SetPivotScreenPosition(target->ScreenCenter());
}

// One beat lasts 1 s: 0.5 s growing from 1 to 1.2 and 0.5 s shrinking back. The caller passes the
// tweener, so the hand and the village pointer can pulse at the same time.
void Tutorial::Pulse(engine::Transform& target, uikit::OwnedTween<>& tweener) {
    tweener.Stop();
    engine::Transform* t = &target;
    tweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(1.0f), glm::vec3(kPulseScale),
                                    kPulseSeconds)
                  .SetLoops(-1, engine::LoopType::Yoyo)
                  .SetLink(target.Owner());
}

void Tutorial::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    // Reads "none" until the first step begins, and keeps that value when the tutorial was already
    // complete.
    out["step"] = step_;
}

}  // namespace game
