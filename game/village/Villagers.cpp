/*
 * Villagers, the pointer and the first-visit walkthrough are driven by routines and tweens that
 * run across frames. A villager walks to a random point in its area, rests and repeats, while
 * Update turns its agent's wanted velocity into an animation speed. The walkthrough puts a pointer
 * over the first purchase point, waits until the stored cost is paid, then moves it to the
 * building and waits for the blocks to run out or the building to finish. It holds back
 * interstitials meanwhile, and its step number tells OnDestroy whether they must be resumed.
 */
#include "game/village/Villagers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldText.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/PrefsValueManager.h"
#include "game/village/Building.h"
#include "game/village/MoneyPile.h"
#include "game/village/VillageMovement.h"

namespace game {

namespace {

// Height is left out, so a difference in ground level between agent and destination cannot prevent
// an arrival.
float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

// ---- VillagerAI --------------------------------------------------------------------------------

void VillagerAI::Awake() {
    agent = gameObject()->GetComponent<engine::NavMeshAgent>();
    characterAnimatorController = gameObject()->GetComponent<CharacterAnimatorController>();
}

void VillagerAI::OnEnable() {
    // Started on enabling rather than in Start, so that a villager switched off and on again
    // begins a new walk.
    StartRoutine(Wander());
    scaleTweener.Stop();
    engine::Ref<engine::GameObject> self(gameObject());
    // The villager grows up out of the ground.
    scaleTweener = engine::tween::FromTo(
                       [self](glm::vec3 s) {
                           if (engine::GameObject* o = self.Get()) o->transform().SetLocalScale(s);
                       },
                       glm::vec3(1.0f, 0.0f, 1.0f), glm::vec3(1.0f), 0.3f)
                       .SetLink(gameObject());
}

void VillagerAI::Update() {
    const engine::NavMeshAgent* a = agent.Get();
    CharacterAnimatorController* animation = characterAnimatorController.Get();
    if (!a || !animation) return;
    const float speed = a->speed;
    // The share of full speed, from 0 to 1: a wanted velocity of 1.75 at a speed of 3.5 gives 0.5.
    // An agent with speed 0 reads as standing still instead of dividing by zero.
    animation->UpdateMoveState(speed > 0.0f ? std::clamp(glm::length(a->desiredVelocity()) / speed, 0.0f, 1.0f) : 0.0f);
}

engine::Routine VillagerAI::Wander() {
    while (true) {
        // Agent and area are looked up again on each round; if either is gone the routine ends,
        // and wandering resumes only with the next OnEnable.
        engine::NavMeshAgent* a = agent.Get();
        engine::GameObject* area = walkableArea.Get();
        if (!a || !area) co_return;
        const glm::vec3 centre = area->transform().Position();
        const glm::vec3 scale = area->transform().LocalScale();
        const float x = engine::Random::Range(-0.5f * scale.x, 0.5f * scale.x);
        const float z = engine::Random::Range(-scale.z, scale.z);
        a->SetDestination(centre + glm::vec3(x, 0.0f, z));
        resting = false;
        // The agent may have moved the point out of a building onto free ground: that is where it
        // walks, so that is where it arrives. An agent that gave up its path has arrived as far as
        // it can.
        co_await engine::WaitUntil{[a] {
            // Checks for a missing path first, so an agent that cannot reach its goal goes on to
            // rest instead of waiting forever.
            return !a->hasPath() || FlatDistance(a->transform().Position(), a->destination()) <= kArrivalDistance;
        }};
        resting = true;
        co_await engine::WaitSeconds{static_cast<double>(engine::Random::Range(3, 8))};
    }
}

void VillagerAI::OnDestroy() { scaleTweener.Stop(); }

void VillagerAI::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["resting"] = resting;
}

// ---- WorldPointer ------------------------------------------------------------------------------

void WorldPointer::UpdateText(const std::string& text) {
    if (engine::WorldText* t = textDisplay.Get()) t->text = text;
}

std::string WorldPointer::Text() const {
    const engine::WorldText* t = textDisplay.Get();
    return t ? t->text : std::string();
}

void WorldPointer::ChangePosition(glm::vec3 position) {
    scaleTweener.Stop();
    // Collapsed to nothing before the move, so the pointer pops up at the new place instead of
    // being seen jumping there at full size.
    transform().SetLocalScale(glm::vec3(0.0f));
    scaleTweener = uikit::ScaleTo(*gameObject(), glm::vec3(1.0f), 0.5f).SetEase(engine::Ease::OutBack);
    transform().SetPosition(position);
}

void WorldPointer::OnEnable() {
    engine::GameObject* a = arrow.Get();
    if (!a) return;
    arrowTweener.Stop();
    engine::Ref<engine::GameObject> ref(a);
    // It moves the arrow's local position, so the bounce goes along wherever ChangePosition puts
    // the pointer.
    arrowTweener = engine::tween::ToAxis([ref] { return ref ? ref->transform().LocalPosition() : glm::vec3(0.0f); },
                                         [ref](glm::vec3 p) {
                                             if (engine::GameObject* o = ref.Get()) o->transform().SetLocalPosition(p);
                                         },
                                         engine::TweenAxis::Y, bounceHeight, 1.0f)
                       .SetLoops(-1, engine::LoopType::Yoyo)
                       .SetLink(a);
}

void WorldPointer::OnDisable() {
    arrowTweener.Stop();
    scaleTweener.Stop();
}

void WorldPointer::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["text"] = Text();
}

// ---- VillageLevelTutorial ----------------------------------------------------------------------

void VillageLevelTutorial::Start() {
    UnlockObjects* point = firstUnlockObject.Get();
    PrefsValueManager* wallet = PrefsValueManager::Instance();
    // The first purchase is always affordable, on every visit until it is paid.
    if (point && wallet) {
        const int price = point->CurrentCost();
        // Tops the wallet up to what is still owed and never lowers it: with 120 left to pay, 30
        // becomes 120 while 500 stays 500.
        if (price > 0 && wallet->Money() < price) wallet->SetMoney(price);
    }
    framework::DataContainer* data = Data();
    if (data && !data->VillageTutorialComplete()) {
        // Paused before the routine starts, so no interstitial delay runs during the first step.
        if (AdsManager* ads = AdsManager::Instance()) ads->PauseInterstitialDelay();
        StartRoutine(Tutorial());
    }
}

engine::Routine VillageLevelTutorial::Tutorial() {
    WorldPointer* pointer = worldPointer.Get();
    UnlockObjects* point = firstUnlockObject.Get();
    Building* building = firstBuilding.Get();
    if (!pointer || !point || !building) co_return;
    // A value other than 0 marks the walkthrough as running, which is what OnDestroy checks.
    step = 1;
    pointer->gameObject()->SetActive(true);
    pointer->ChangePosition(point->transform().Position());
    pointer->UpdateText(buyBuildingText);
    // Waits on the stored cost and not on an event, so a point paid for on an earlier visit passes
    // at once.
    co_await engine::WaitUntil{[point] { return point->CurrentCost() <= 0; }};

    step = 2;
    pointer->ChangePosition(building->transform().Position());
    pointer->UpdateText(throwBlocksText);
    co_await engine::WaitSeconds{0.5};

    step = 3;
    // Any of the three ends the wait. Having no blocks left counts as done, because the player
    // then has nothing more to throw even if the building is unfinished.
    co_await engine::WaitUntil{[building] {
        const PrefsValueManager* wallet = PrefsValueManager::Instance();
        return !wallet || wallet->BlocksCount() <= 0 || building->BuildingCompleted();
    }};

    pointer->gameObject()->SetActive(false);
    // Saved only here, at the very end, so an interrupted walkthrough does not count as seen.
    if (framework::DataContainer* data = Data()) data->SetVillageTutorialComplete(true);
    if (AdsManager* ads = AdsManager::Instance()) ads->ResumeInterstitialDelay();
    // Cleared after the resume above, so that OnDestroy does not resume a second time.
    step = 0;
}

void VillageLevelTutorial::OnDestroy() {
    // Leaving mid-way must not keep interstitials paused; the next visit starts over. Only a
    // running walkthrough paused them (asking for the manager would make one during teardown).
    if (step == 0) return;
    if (AdsManager* ads = AdsManager::Instance()) ads->ResumeInterstitialDelay();
}

void VillageLevelTutorial::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["step"] = step;
}

}  // namespace game
