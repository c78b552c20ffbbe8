/*
 * Runs a timed boost that is bought with a rewarded ad, keeping the seconds left in the key-value
 * store so that a level reload can resume it. A granted ad leads through AddSeconds to
 * StartEffect, whose Countdown writes the store once per step and calls StopEffect at zero. The
 * subclasses override StartEffect and StopEffect to set a factor on the level around the shared
 * behaviour. Awake must come before any use of the stored seconds, because it builds their key.
 */
#include "game/screens/EffectPanel.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/LevelManager.h"

namespace game {

namespace {
// The panels that already cleared a boost left by an earlier process (by key).
std::vector<std::string>& ClearedThisLaunch() {
    // Static, so it outlives the panels: a level reload finds the key here and keeps the seconds,
    // while a new process starts with an empty list.
    static std::vector<std::string> keys;
    return keys;
}
}  // namespace

void EffectPanel::ResetProcessState() { ClearedThisLaunch().clear(); }

int EffectPanel::RemainingSeconds() const { return engine::KeyValueStore::Current().GetInt(secondsKey_, 0); }

void EffectPanel::SetRemainingSeconds(int seconds) const { engine::KeyValueStore::Current().SetInt(secondsKey_, seconds); }

void EffectPanel::Awake() {
    rectTransform_ = gameObject()->GetComponent<engine::RectTransform>();
    // The object's name is part of the key, so two panels of one name would share a countdown, and
    // a renamed one loses its stored time.
    secondsKey_ = gameObject()->Name() + kSecondsKeySuffix;
    // A new launch starts idle, also after a process that was killed before it could quit.
    std::vector<std::string>& cleared = ClearedThisLaunch();
    if (std::find(cleared.begin(), cleared.end(), secondsKey_) == cleared.end()) {
        cleared.push_back(secondsKey_);
        if (RemainingSeconds() != 0) {
            engine::Log::Infof("Boost '{}': the {} s left by the last launch are dropped.", gameObject()->Name(),
                               RemainingSeconds());
            SetRemainingSeconds(0);
        }
    }
}

void EffectPanel::Start() {
    if (engine::GameObject* badge = activePanel.Get()) {
        badge->transform().SetLocalScale(glm::vec3(0.0f));
        badge->SetActive(false);
    }
    // The rest position is noted before the attention loop can move the object away from it.
    if (engine::RectTransform* target = animation.Get()) attentionRestX_ = target->transform().LocalPosition().x;
    if (RemainingSeconds() <= 0) Show();
    else StartEffect();  // the boost goes on from the stored time (a level reload)
    // StartEffect sets isActive_, so a resumed boost gets no attention loop.
    if (!isActive_) StartRoutine(AttentionLoop());
}

// A panel hidden and shown again (the developer panel) picks its running countdown up again.
void EffectPanel::OnEnable() {
    if (isActive_) StartRoutine(Countdown());
}

void EffectPanel::OnDestroy() {
    // The stored seconds are left alone here, unlike on quitting; that is what lets the next
    // level's panel resume.
    moveTweener_.Stop();
    activePanelScaleTweener_.Stop();
    attentionTweener_.Stop();
}

void EffectPanel::OnApplicationQuit() { SetRemainingSeconds(0); }

void EffectPanel::TryAddSeconds() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Error("Boost: no ads manager; the boost is not offered.");
        return;
    }
    engine::Ref<EffectPanel> self(this);
    ads->ShowRewardAd(
        [self] {
            if (EffectPanel* panel = self.Get()) panel->AddSeconds();
        },
        AdPlacement::Boost);
}

void EffectPanel::AddSeconds() {
    // Replaces the remaining time and does not add to it. It has to be written before StartEffect,
    // because Countdown takes its length from the store and ends at once on zero.
    SetRemainingSeconds(defaultTotalSeconds);
    StartEffect();
    // Raised after StartEffect, so listeners already see the subclass's factor in place.
    OnActivate.Raise();
    Hide();
}

void EffectPanel::StartEffect() {
    if (engine::Button* button = addSecondsButton.Get()) button->interactable = false;
    if (engine::GameObject* badge = activePanel.Get()) {
        badge->SetActive(true);
        activePanelScaleTweener_.Stop();
        badge->transform().SetLocalScale(glm::vec3(0.0f));
        activePanelScaleTweener_ = uikit::ScaleTo(*badge, glm::vec3(1.0f), 0.25f).SetEase(engine::Ease::OutBack);
    }
    StopAllRoutines();  // the attention loop and a countdown already running
    attentionTweener_.Stop();
    // Started after StopAllRoutines, which would otherwise end it too. While the panel is inactive
    // the start is left to OnEnable, which goes by the isActive_ set below.
    if (gameObject()->ActiveInHierarchy()) StartRoutine(Countdown());
    isActive_ = true;
}

void EffectPanel::StopEffect() {
    if (engine::Button* button = addSecondsButton.Get()) button->interactable = true;
    if (engine::GameObject* badge = activePanel.Get()) {
        activePanelScaleTweener_.Stop();
        engine::Ref<engine::GameObject> ref(badge);
        // The badge is switched off only when the shrink is complete, or it would vanish at once.
        activePanelScaleTweener_ = uikit::ScaleTo(*badge, glm::vec3(0.0f), 0.25f).SetOnComplete([ref] {
            if (engine::GameObject* b = ref.Get()) b->SetActive(false);
        });
    }
    isActive_ = false;
    Show();
}

engine::Routine EffectPanel::Countdown() {
    // Steps keep to whole seconds of real time from the start, so 300 steps take 300 s and not a
    // frame more each.
    double next = engine::Time::RealTime();
    for (;;) {
        const int remaining = RemainingSeconds();
        if (remaining <= 0) {
            StopEffect();
            OnEffectEnded.Raise();  // after the subclass put its factor back
            co_return;
        }
        // Each second is taken off before it is waited for: 300 is stored and shown as 299, and
        // the final 0 stays up for a second before the next pass ends the boost.
        const int left = remaining - 1;
        SetRemainingSeconds(left);
        // 299 seconds give 4 and 59, shown as "04:59".
        if (engine::Text* text = timerDisplay.Get())
            text->SetText(engine::FormatComposite("{0:00}:{1:00}", {left / 60, left % 60}));
        // Added to the planned time, not to the current one, so a frame that comes 0.02 s late
        // does not delay later steps. The lambda may hold next by reference because it lives in
        // the coroutine's frame across the wait.
        next += 1.0;
        co_await engine::WaitUntil{[&next] { return engine::Time::RealTime() >= next - 1e-6; }};
        // Time under another activity (a full-screen ad) counts as this one step at most.
        if (engine::Engine::Current().IsCovered()) {
            co_await engine::WaitWhile{[] { return engine::Engine::Current().IsCovered(); }};
            // Without this, the steps missed during a 30 s ad would run off in quick succession.
            next = engine::Time::RealTime();
        }
    }
}

engine::Routine EffectPanel::AttentionLoop() {
    // Has no exit of its own; StopAllRoutines in StartEffect ends it when a boost begins. The wait
    // comes first, so the panel is still for animDelay before the first jump.
    for (;;) {
        co_await engine::WaitSeconds{animDelay};
        PlayAttention();
    }
}

// The attention animation: the object jumps in from 150 units left of its rest with a bounce.
void EffectPanel::PlayAttention() {
    engine::RectTransform* target = animation.Get();
    if (!target) return;
    attentionTweener_.Stop();
    glm::vec3 local = target->transform().LocalPosition();
    // Counted from the noted rest and not from the current x, so cutting a jump short cannot shift
    // the object a little further each time.
    local.x = attentionRestX_ + kAttentionStartX;
    target->transform().SetLocalPosition(local);
    engine::Ref<engine::RectTransform> ref(target);
    attentionTweener_ = engine::tween::ToAxis(
                            [ref] { return ref ? ref->transform().LocalPosition() : glm::vec3(0.0f); },
                            [ref](glm::vec3 p) {
                                if (ref) ref->transform().SetLocalPosition(p);
                            },
                            engine::TweenAxis::X, attentionRestX_, 0.6f)
                            .SetEase(engine::Ease::OutBack)
                            .SetLink(target->gameObject());
}

void EffectPanel::Show() {
    isShowed_ = true;
    // Show and Hide share this tweener, so the latest call wins and two slides never pull the
    // panel both ways.
    moveTweener_.Stop();
    if (engine::RectTransform* rect = rectTransform_.Get())
        moveTweener_ = uikit::MoveAnchoredAxis(*rect, 0, kShownX, 0.5f).SetEase(engine::Ease::OutBack);
}

void EffectPanel::Hide() {
    isShowed_ = false;
    moveTweener_.Stop();
    if (engine::RectTransform* rect = rectTransform_.Get()) moveTweener_ = uikit::MoveAnchoredAxis(*rect, 0, kHiddenX, 0.5f);
}

void EffectPanel::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["isShowed"] = isShowed_;
    out["isActive"] = isActive_;
    out["remainingSeconds"] = RemainingSeconds();
}

// ---- The two boosts ----------------------------------------------------------------------------

void SpeedEffectPanel::StartEffect() {
    EffectPanel::StartEffect();
    if (LevelManager* level = LevelManager::Instance()) {
        // Assigned and not multiplied, so starting again on a running boost stays at 2 and does
        // not grow to 4.
        level->SpeedEffect = 2.0f;
        // Raised after the factor is written, so a listener that reads it gets the new value.
        level->OnToolSpeedChanged.Raise();
    }
}

void SpeedEffectPanel::StopEffect() {
    EffectPanel::StopEffect();
    if (LevelManager* level = LevelManager::Instance()) {
        level->SpeedEffect = 1.0f;
        level->OnToolSpeedChanged.Raise();
    }
}

void IncomeEffectPanel::StartEffect() {
    EffectPanel::StartEffect();
    if (LevelManager* level = LevelManager::Instance()) level->IncomeEffect = 2.0f;
}

void IncomeEffectPanel::StopEffect() {
    EffectPanel::StopEffect();
    // The base call before it does not raise OnEffectEnded; Countdown does so once this override
    // has returned, when the factor is back at 1.
    if (LevelManager* level = LevelManager::Instance()) level->IncomeEffect = 1.0f;
}

}  // namespace game
