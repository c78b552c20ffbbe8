/*
 * Drives the row of miner slots down the stack of blocks and, on a bonus level, a lone tool that
 * strikes once per call. Both subscribe to the current block group in Start and look the group up
 * again on each event, so neither stores a block. For the row, a block change stops mining, tweens
 * the height and resumes mining on arrival; the end of the blocks runs the same tween but hands
 * out swords. Awake fills the slot list that buying, hit testing, mining and the upgrade routine
 * all read.
 */
#include "game/mining/ToolsController.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "framework/helpers/TweenExtensions.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/Block.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Money.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/Tool.h"

namespace game {

namespace {

BlocksGroup* CurrentGroup() {
    LevelManager* level = LevelManager::Instance();
    return level ? level->CurrentBlocksGroup() : nullptr;
}

// With no LevelManager this is false, so the row stays active and BonusTool switches itself off.
bool IsBonusLevel() {
    const LevelManager* level = LevelManager::Instance();
    return level && level->CurrentLevelType == LevelType::Bonus;
}

// Tweens the vertical world position of `t` with the stack's bounce.
engine::Tween MoveHeight(engine::Transform* t, float height, float duration) {
    // Both lambdas hold the raw transform pointer, so the tween must not outlive its object. The
    // callers link it to themselves and also kill it in OnDestroy.
    return engine::tween::ToAxis([t] { return t->Position(); }, [t](glm::vec3 p) { t->SetPosition(p); },
                                 engine::TweenAxis::Y, height, duration)
        .SetEase(engine::Ease::OutBounce);
}

}  // namespace

// ==== ToolsController ==========================================================================

void ToolsController::Awake() {
    std::vector<Tool*> found;
    gameObject()->GetComponentsInChildren(found, false);
    tools_.assign(found.begin(), found.end());

    // A player with progress never sees the tutorial.
    if (framework::DataContainer* data = Data(); data && !data->TutorialComplete()) {
        // Counts stored levels rather than IsEmpty, which looks at the spawned model. Levels 1, 0,
        // 0 leave the tutorial pending; 2, 0, 0 or 1, 1, 0 complete it.
        int filled = 0;
        bool advanced = false;
        for (const auto& ref : tools_) {
            const int level = ref->Level();
            if (level > 0) ++filled;
            if (level > 1) advanced = true;
        }
        if (advanced || filled > 1) data->SetTutorialComplete(true);
    }
}

void ToolsController::Start() {
    // Returning before the subscriptions keeps a switched-off row from reacting to block events.
    // BonusTool::Start makes the opposite test, so only one of the two stays active on a level.
    if (IsBonusLevel()) {
        gameObject()->SetActive(false);
        return;
    }
    if (BlocksGroup* group = CurrentGroup()) {
        group->OnBlockChanged.Add(this, &ToolsController::MoveToNewBlock);
        group->OnBlocksEnded.Add(this, &ToolsController::MoveToFinishBlock);
        // The first placement is a jump to the block's full position; later moves tween the height
        // alone.
        if (const Block* block = group->CurrentBlock()) transform().SetPosition(block->transform().Position());
    }
    // Each merge is a chance for an interstitial; the ads manager decides by its own timers.
    OnToolsMerged.Add([] {
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
    });
    StartRoutine(OfferUpgrades());
}

void ToolsController::OnDestroy() { framework::KillIfActiveOrPlaying(moveTween_, false); }

bool ToolsController::HasEmptyTool() const {
    return std::any_of(tools_.begin(), tools_.end(), [](const engine::Ref<Tool>& t) { return t && t->IsEmpty(); });
}

// Returns nullptr only when the list holds no live slot at a finite distance; there is no range
// limit, unlike ToolUnderScreenPoint.
Tool* ToolsController::NearestTool(glm::vec3 position) const {
    Tool* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& ref : tools_) {
        Tool* slot = ref.Get();
        if (!slot) continue;
        const float d = glm::distance(slot->transform().Position(), position);
        if (d < best) {  // strictly nearer: the earlier slot keeps a tie
            best = d;
            nearest = slot;
        }
    }
    return nearest;
}

// Treats each miner as a screen segment from foot to head and measures the pointer's distance to
// it. With foot (100, 100), head (100, 300) and side point (160, 100), a touch at (130, 250) gives
// t = 0.75, closest point (100, 250) and distance 30, inside the allowed 60.
Tool* ToolsController::ToolUnderScreenPoint(glm::vec2 screen) const {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return nullptr;
    // A miner stands about two units tall over its slot and is about one unit wide.
    constexpr float kMinerHeight = 2.0f, kMinerHalfWidth = 0.6f;
    Tool* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& ref : tools_) {
        Tool* slot = ref.Get();
        if (!slot) continue;
        const glm::vec3 foot = slot->transform().Position();
        const glm::vec3 a3 = camera->WorldToScreenPoint(foot);
        const glm::vec3 b3 = camera->WorldToScreenPoint(foot + glm::vec3(0.0f, kMinerHeight, 0.0f));
        // Projecting the half width gives the tolerance in pixels, so it shrinks with distance
        // from the camera just as the miner does.
        const glm::vec3 side = camera->WorldToScreenPoint(foot + glm::vec3(kMinerHalfWidth, 0.0f, 0.0f));
        if (a3.z <= 0.0f || b3.z <= 0.0f) continue;  // behind the camera
        const glm::vec2 a(a3), b(b3);
        const glm::vec2 ab = b - a;
        // The clamp keeps the closest point between foot and head. If both project to the same
        // pixel the division would be by zero, so t falls back to 0 and the foot is used.
        const float t = glm::dot(ab, ab) > 0.0f ? std::clamp(glm::dot(screen - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
        const float d = glm::distance(screen, a + ab * t);
        if (d > glm::distance(glm::vec2(side), a)) continue;  // beside the miner, not on it
        if (d < best) {
            best = d;
            nearest = slot;
        }
    }
    return nearest;
}

// Levels 3, 2 and one empty slot give 2, which makes a pair; 2, 2 and one empty give 1, as a pair
// already exists. Two or more empty slots also give 1.
int ToolsController::NextToolLevel() const {
    int empty = 0;
    bool pair = false;
    // Stays at the maximum while no filled slot has been seen, which is how a row of one empty
    // slot ends up with level 1.
    int lowest = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        const Tool* slot = tools_[i].Get();
        if (!slot) continue;
        if (slot->IsEmpty()) {
            ++empty;
            continue;
        }
        const int level = slot->Level();
        lowest = std::min(lowest, level);
        // Compares with the slots on both sides but skips the slot itself, which would otherwise
        // count as its own pair.
        for (std::size_t j = 0; j < tools_.size() && !pair; ++j) {
            const Tool* other = tools_[j].Get();
            if (j != i && other && !other->IsEmpty() && other->Level() == level) pair = true;
        }
    }
    if (empty == 0) return 0;
    // Filling the row without a pair would leave nothing to merge: give a copy of the lowest.
    if (empty == 1 && !pair && lowest != std::numeric_limits<int>::max()) return lowest;
    return 1;
}

void ToolsController::TryBuyTool() {
    Tool* slot = nullptr;
    for (const auto& ref : tools_) {
        if (ref && ref->IsEmpty()) {
            slot = ref.Get();
            break;
        }
    }
    // Past this check at least one slot is empty, so NextToolLevel cannot return its "row full"
    // value of 0 below.
    if (!slot) return;
    slot->TrySpawnTool(NextToolLevel());
}

void ToolsController::SpeedUpTools() {
    for (const auto& ref : tools_)
        if (Tool* slot = ref.Get()) slot->SpeedUpMine();
}

void ToolsController::StartMining() {
    for (const auto& ref : tools_)
        if (Tool* slot = ref.Get()) slot->StartMining();
}

void ToolsController::StopMining() {
    for (const auto& ref : tools_)
        if (Tool* slot = ref.Get()) slot->StopMining();
}

void ToolsController::UpdateSkins() {
    for (const auto& ref : tools_)
        if (Tool* slot = ref.Get()) slot->TryUpdateSkin();
}

void ToolsController::MoveTo(float height, bool toFinish) {
    // Only one tween may drive the height. When blocks change faster than the row can travel, the
    // replacement starts from wherever the row is now, and its own completion decides what
    // follows.
    framework::KillIfActiveOrPlaying(moveTween_, false);
    moveTween_ = MoveHeight(&transform(), height, moveToBlockAnimDuration).SetLink(this).SetOnComplete([this, toFinish] {
        if (toFinish) {
            ChangeToolToSword();
        } else {
            StartMining();
        }
    });
}

void ToolsController::MoveToNewBlock() {
    // Mining stops before the block is looked up, so without a current block the row stays idle.
    // Otherwise the completion in MoveTo starts it again.
    StopMining();
    BlocksGroup* group = CurrentGroup();
    const Block* block = group ? group->CurrentBlock() : nullptr;
    if (!block) return;
    MoveTo(block->transform().Position().y, false);
}

void ToolsController::MoveToFinishBlock() {
    BlocksGroup* group = CurrentGroup();
    const engine::GameObject* last = group ? group->LastBlock() : nullptr;
    if (!last) return;
    StopMining();
    MoveTo(last->transform().Position().y, true);
    // No dragging or merging during the finish.
    for (const auto& ref : tools_)
        if (Tool* slot = ref.Get()) slot->DisableInteract();
}

void ToolsController::ChangeToolToSword() {
    if (IsBonusLevel()) return;
    std::vector<SkinController*> skins;
    // Passing true also collects skins on inactive objects, whereas Awake gathers active slots
    // only.
    gameObject()->GetComponentsInChildren(skins, true);
    for (SkinController* skin : skins) skin->TakeSword();
    // The swords swing at the finish (paying nothing) until the boss finish stops them.
    StartMining();
}

engine::Routine ToolsController::OfferUpgrades() {
    // Room for every slot up front: the first offer, half a minute into play, allocates nothing.
    std::vector<Tool*> candidates;
    candidates.reserve(tools_.size());
    for (;;) {
        co_await engine::WaitSeconds{static_cast<double>(upgradeButtonShowDelay)};
        // The highest level is taken afresh each round because purchases and merges change it
        // between waits.
        int maxLvl = 0;
        for (const auto& ref : tools_)
            if (const Tool* slot = ref.Get()) maxLvl = std::max(maxLvl, slot->Level());
        // Clearing keeps the reserved capacity. The raw pointers are filled and used with no wait
        // in between, so none is carried across a suspension.
        candidates.clear();
        for (const auto& ref : tools_) {
            Tool* slot = ref.Get();
            if (!slot) continue;
            const int level = slot->Level();
            // With the default minimum of 3, levels 5, 4, 3, 1 leave 4 and 3 as candidates,
            // provided the templates go above 4. The top level is excluded, so a row of equal
            // miners gets no offer.
            if (level < slot->MaxLvl() && level >= minLvlForShowUpgradeButton && level != maxLvl)
                candidates.push_back(slot);
        }
        if (!candidates.empty())
            candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))]
                ->ShowUpgradeButton();
    }
}

void ToolsController::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["slots"] = tools_.size();
    out["hasEmptyTool"] = HasEmptyTool();
    out["nextToolLevel"] = NextToolLevel();
}

// ==== BonusTool ==============================================================================

void BonusTool::Awake() { animator_ = gameObject()->GetComponentInChildren<engine::Animator>(true); }

void BonusTool::Start() {
    if (!IsBonusLevel()) {
        gameObject()->SetActive(false);
        return;
    }
    if (BlocksGroup* group = CurrentGroup()) {
        group->OnBlockChanged.Add(this, &BonusTool::MoveToNewBlock);
        group->OnBlocksEnded.Add(this, &BonusTool::MoveToFinishBlock);
    }
    TryUpdateSkin();
}

void BonusTool::OnDestroy() { framework::KillIfActiveOrPlaying(moveTween_, false); }

void BonusTool::SpeedUpMine() {
    BlocksGroup* group = CurrentGroup();
    Block* block = group ? group->CurrentBlock() : nullptr;
    // Without a block the tap does nothing at all: no animation, pay or effects.
    if (!block) return;
    if (engine::Animator* animator = animator_.Get()) animator->SetTrigger("Hit");
    LevelManager* level = LevelManager::Instance();
    // A non-null block came through LevelManager::Instance, which is why the manager is used here
    // without its own check. With gems enabled the strike pays no money but still does damage.
    if (!ABTestVariables::GemsEnabled) {
        const LevelSettings* settings = level->Settings();
        const int earnedLevel = settings ? settings->EarnedLevel() : 0;
        // Earned level 5, multiplier 1.25 and moneyEarn 10 give 5 + trunc(12.5) = 17. The
        // multiplier is read before TakeDamage, so the strike is priced by the block it hits.
        const int income =
            money::Add(earnedLevel, money::Truncate(block->MoneyMultiplier() * static_cast<float>(moneyEarn)));
        if (PrefsValueManager* wallet = PrefsValueManager::Instance()) wallet->AddMoney(income);
        if (LevelUi* ui = level->UI()) {
            ParticleEffect* anchor = hitParticle.Get();
            ui->ShowEarnedMoney(static_cast<float>(income), anchor ? anchor->transform() : transform());
        }
    }
    block->TakeDamage(1);
    PlayEffect(hitParticle);
    Haptic(framework::TapticType::Selection);
    PlaySfx(&framework::SFXManager::HitClip, 0.7f, engine::Random::Range(0.9f, 1.4f));
}

void BonusTool::TryUpdateSkin() {
    const LevelManager* level = LevelManager::Instance();
    const LevelSettings* settings = level ? level->Settings() : nullptr;
    // Without settings or a chosen skin the current materials are left as they are.
    if (!settings || !settings->CurrentSkin) return;
    std::vector<SkinController*> skins;
    gameObject()->GetComponentsInChildren(skins, true);
    for (SkinController* skin : skins) skin->UpdateSkin(settings->CurrentSkin->skinM);
}

void BonusTool::MoveTo(float height) {
    framework::KillIfActiveOrPlaying(moveTween_, false);
    // Needs no completion callback: strikes come from taps, which are accepted during the move
    // too.
    moveTween_ = MoveHeight(&transform(), height, moveToBlockAnimDuration).SetLink(this);
}

void BonusTool::MoveToNewBlock() {
    BlocksGroup* group = CurrentGroup();
    if (const Block* block = group ? group->CurrentBlock() : nullptr) MoveTo(block->transform().Position().y);
}

void BonusTool::MoveToFinishBlock() {
    BlocksGroup* group = CurrentGroup();
    if (const engine::GameObject* last = group ? group->LastBlock() : nullptr) MoveTo(last->transform().Position().y);
}

// ==== RandomAnimatorSpeed and Rotate ===========================================================

void RandomAnimatorSpeed::Start() {
    if (engine::Animator* animator = gameObject()->GetComponent<engine::Animator>())
        animator->speed = engine::Random::Range(minSpeed, maxSpeed);
}

// The quaternion takes w first, so this is the identity: each enable restarts the turn from zero
// and discards any rotation set before.
void Rotate::OnEnable() { transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }

void Rotate::Update() { transform().Rotate(glm::vec3(0.0f, rotateSpeed * engine::Time::UnscaledDeltaTime(), 0.0f)); }

}  // namespace game
