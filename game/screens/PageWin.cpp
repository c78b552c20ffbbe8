/*
 * Runs the win screen: a swinging pointer picks a bonus multiplier, one of two claims settles the
 * reward, and the level's results then unfold one after another. AdWheel derives the multiplier
 * from the pointer's angle and raises an event when it changes, which PageWin turns into text.
 * Open resets the page and lists the objects to animate; both claims lead to ShowNextLevelPanel,
 * which fades the wheel panel and then starts PlayWinAnimations. The rewarded claim pays the
 * wallet before that, because the closing figure can be the wallet's balance. rewardMultiplier and
 * rewardedClaim_ carry the chosen claim to that last step.
 */
#include "game/screens/PageWin.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/Money.h"
#include "game/mining/PrefsValueManager.h"
#include "platform/rating/RatingPrompt.h"
#include "uikit/EarnedCoinsPanel.h"
#include "uikit/Theme.h"

namespace game {

namespace {

// Degrees to either side of zero at which the pointer turns back.
constexpr float kSweepEdge = 87.0f;

std::string MultiplierText(float m) { return engine::FormatComposite("{0}x", {m}); }

int Truncate(float value) { return money::TruncateToInt(value); }

// Gives 0 without a level manager or settings. Callers multiply by this value plus one, so the
// fallback leaves gem amounts unscaled.
int EarnedLevelNow() {
    const LevelManager* level = LevelManager::Instance();
    const LevelSettings* s = level ? level->Settings() : nullptr;
    return s ? s->EarnedLevel() : 0;
}

}  // namespace

// ---- AdWheel -----------------------------------------------------------------------------------

void AdWheel::Awake() {
    // Reuses a CanvasGroup already on the object and adds one otherwise, so StartRotate and Hide
    // have an alpha to work on.
    canvasGroup = gameObject()->GetComponent<engine::CanvasGroup>();
    if (!canvasGroup.Get()) canvasGroup = gameObject()->AddComponent<engine::CanvasGroup>();
}

void AdWheel::OnDisable() {
    pointerRotateTweener.Stop();
    flashingTweener.Stop();
}

void AdWheel::SetPointerAngle(float signedDegrees) {
    // The signed angle is kept so that the multiplier and sector lookups need not read it back
    // from the transform.
    angle_ = signedDegrees;
    if (engine::RectTransform* p = pointer.Get()) p->transform().SetLocalEulerAngles({0.0f, 0.0f, signedDegrees});
}

float AdWheel::MultiplierForAngle(float engineDegrees) const {
    // Folds the angle into its distance from zero, so both sides of the wheel pay alike: -60
    // becomes 60, and 300 becomes 360 - 300 = 60.
    float a = std::fabs(engineDegrees);
    if (a >= 180.0f) a = 360.0f - a;
    // Tested from the outside in, so thirdMultiplierAngle has to be larger than
    // secondMultiplierAngle or the second multiplier is never reached.
    if (a >= thirdMultiplierAngle) return thirdMultiplier;
    if (a >= secondMultiplierAngle) return secondMultiplier;
    return firstMultiplier;
}

int AdWheel::SectorForAngle(float engineDegrees) {
    // Maps 0..360 onto a signed angle, so 350 becomes -10 and lands in the middle sector, 2. The
    // borders mirror each other: 52 belongs to sector 0 and -52 to sector 4, 17.3 to sector 1 and
    // -17.3 to sector 3. They are constants, so changing the angle fields used by
    // MultiplierForAngle does not move them.
    const float theta = engineDegrees >= 180.0f ? engineDegrees - 360.0f : engineDegrees;
    if (theta >= 52.0f) return 0;
    if (theta >= 17.3f) return 1;
    if (theta > -17.3f) return 2;
    if (theta > -52.0f) return 3;
    return 4;
}

void AdWheel::OnSweepUpdate() {
    const float next = MultiplierForAngle(angle_);
    const float previous = currentMultiplier_;
    // Stored before the event is raised, because the listener in PageWin reads the new value
    // through CurrentMultiplier.
    currentMultiplier_ = next;
    // Runs on every tween update but raises only when the pointer enters a zone with another
    // multiplier. Multipliers that differ by 0.05 or less do not count as a change.
    if (std::fabs(previous - next) > 0.05f) OnMultiplierChanged.Raise();
}

void AdWheel::StartRotate() {
    pointerRotateTweener.Stop();
    if (engine::CanvasGroup* g = canvasGroup.Get()) g->alpha = 1.0f;
    // A fade left over from Hide would otherwise pull the alpha back to 0 after the wheel is shown
    // again.
    hideTweener.Stop();
    engine::Ref<AdWheel> self(this);
    // One pass from edge to edge takes rotateDuration, and the endless yoyo sends the pointer back
    // the same way. Linear easing keeps its speed constant, so no zone is favoured by slowing down
    // near the edges.
    pointerRotateTweener = engine::tween::FromTo(
                               [self](float a) {
                                   if (AdWheel* wheel = self.Get()) wheel->SetPointerAngle(a);
                               },
                               -kSweepEdge, kSweepEdge, rotateDuration)
                               .SetEase(engine::Ease::Linear)
                               .SetLoops(-1, engine::LoopType::Yoyo)
                               .SetLink(this)
                               .SetOnUpdate([self] {
                                   if (AdWheel* wheel = self.Get()) wheel->OnSweepUpdate();
                               });
}

void AdWheel::StopRotate() {
    pointerRotateTweener.Stop();
    // The sector is taken from the last angle set, after the pointer has stopped, so the highlight
    // matches where it rests. A second call, as when the plain claim follows a rewarded attempt,
    // finds the same sector and restarts the flash.
    flashingSector_ = SectorForAngle(angle_);
    flashingTweener.Stop();
    if (engine::Text* label = labels[static_cast<std::size_t>(flashingSector_)].Get()) {
        label->color = uikit::theme::kInk;
        label->outlineColor = uikit::theme::kText;
    }
    engine::Image* segment = segments[static_cast<std::size_t>(flashingSector_)].Get();
    if (!segment) return;
    // The lambdas hold the raw segment pointer, so the link ties the tween to the segment's
    // lifetime.
    flashingTweener = engine::tween::To([segment] { return segment->color; }, [segment](glm::vec4 c) { segment->color = c; },
                                        glm::vec4(1.0f, 1.0f, 1.0f, 0.8f), 0.5f)
                          .SetEase(engine::Ease::Linear)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetLink(segment);
}

void AdWheel::Hide() {
    engine::CanvasGroup* g = canvasGroup.Get();
    if (!g) return;
    hideTweener.Stop();
    // Fades from the current alpha, so a partly faded wheel does not jump. The object stays active
    // and keeps its highlight.
    hideTweener = engine::tween::Fade([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, 0.25f).SetLink(g);
}

void AdWheel::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["multiplier"] = currentMultiplier_;
    out["angle"] = angle_;
    out["rotating"] = pointerRotateTweener.IsPlaying();
    out["flashingSector"] = flashingSector_;
}

// ---- PageWin -----------------------------------------------------------------------------------

int PageWin::RewardBonus(float multiplier, int earnedMoney, int collectedGems, int earnedLevel, bool gemsEnabled) {
    // With gems only the part above the base amount is paid, scaled by the level: multiplier 3, 10
    // gems and earned level 2 give (30 - 10) * 3 = 60. Without gems the whole product is paid, so
    // multiplier 3 and 200 money give 600.
    if (gemsEnabled) {
        const float g = static_cast<float>(collectedGems);
        return Truncate((multiplier * g - g) * static_cast<float>(std::int64_t{earnedLevel} + 1));
    }
    return Truncate(multiplier * static_cast<float>(earnedMoney));
}

int PageWin::FinalGemsFigure(float bossMultiplier, float multiplier, int collectedGems, int earnedLevel) {
    const float g = static_cast<float>(collectedGems);
    // Each product is truncated on its own before the sum. Boss multiplier 1.5, multiplier 3, 5
    // gems and earned level 1 give 7 + 15 = 22, then 22 * 2 = 44. The 64-bit sum keeps two large
    // int terms from overflowing.
    const std::int64_t sum = std::int64_t{Truncate(bossMultiplier * g)} + Truncate(multiplier * g);
    return money::TruncateToInt(static_cast<float>(sum) * static_cast<float>(std::int64_t{earnedLevel} + 1));
}

std::string PageWin::SumText(int earnedMoney, float bossMultiplier, bool rewarded, float multiplier) {
    const std::string coins = LevelManager::GetNumberAbbreviations(earnedMoney);
    std::string text = coins + " \u00d7 " + MultiplierText(bossMultiplier);
    // The second term appears only for a rewarded claim; a plain one shows the boss multiplier
    // alone.
    if (rewarded) text += " + " + coins + " \u00d7 " + MultiplierText(multiplier);
    return text;
}

void PageWin::Start() {
    if (AdWheel* wheel = adWheel.Get()) {
        engine::Ref<PageWin> self(this);
        // Subscribed in Start and not in Open, so reopening the page does not add a second
        // listener. The handle lets the callback do nothing once the page is gone.
        wheel->OnMultiplierChanged.Add([self] {
            PageWin* page = self.Get();
            if (!page) return;
            if (engine::Text* t = page->wheelMultiplierDisplay.Get(); t && page->adWheel.Get())
                t->SetText(MultiplierText(page->adWheel->CurrentMultiplier()));
        });
    }
}

void PageWin::OnDestroy() {
    winAnimSequence.Stop();
    claimSequence.Stop();
}

void PageWin::Open() {
    Page::Open();
    // Both values describe the previous claim until they are reset here; the closing animation
    // reads them to build its figure and sum text.
    rewardMultiplier = 1.0f;
    rewardedClaim_ = false;
    if (engine::Text* t = sumDisplay.Get()) t->SetText("");
    if (engine::CanvasGroup* panel = wheelPanel.Get()) {
        panel->gameObject()->SetActive(true);
        panel->alpha = 1.0f;
        panel->interactable = true;
    }
    if (engine::CanvasGroup* g = claimWithRewardButton.Get()) g->interactable = true;
    if (engine::CanvasGroup* g = claimButton.Get()) g->interactable = true;
    if (engine::CanvasGroup* g = nextButton.Get()) g->gameObject()->SetActive(false);
    if (AdWheel* wheel = adWheel.Get()) wheel->StartRotate();
    // The list is rebuilt on each opening, and its order is the order of the animation: boss
    // multiplier on default levels, then reward multiplier, then the coins panel.
    winAnimatedObjects.clear();

    const LevelManager* level = LevelManager::Instance();
    if (level && level->CurrentLevelType == LevelType::Default) {
        if (const MultiplierPlate* plate = level->BossMultiplier())
            if (engine::Text* t = bossMultiplierDisplay.Get()) t->SetText(MultiplierText(plate->multiplier));
        winAnimatedObjects.push_back(bossMultiplierView);
    }
    if (engine::Text* t = earnedText.Get(); t && level) {
        // Gems are scaled by the earned level plus one, so 12 gems at earned level 2 show as 36;
        // without gems the level's money is shown as it is.
        const int earned = ABTestVariables::GemsEnabled
                               ? money::TruncateToInt(static_cast<float>(level->CollectedGems) *
                                                 static_cast<float>(std::int64_t{EarnedLevelNow()} + 1))
                               : level->EarnedMoney;
        t->SetText(LevelManager::GetNumberAbbreviations(earned));
    }
    winAnimatedObjects.push_back(rewardMultiplierView);
    if (uikit::EarnedCoinsPanel* panel = earnedCoinsPanel.Get()) {
        winAnimatedObjects.emplace_back(panel->gameObject());
        // Zeroed before hiding, so the panel does not unfold with an earlier figure.
        panel->SetValue(0);
        panel->gameObject()->SetActive(false);
    }
    if (engine::GameObject* o = rewardMultiplierView.Get()) o->SetActive(false);
    // Hidden on every level type, but only default levels put it in the list, so elsewhere it
    // stays hidden.
    if (engine::GameObject* o = bossMultiplierView.Get()) o->SetActive(false);

    claimSequence.Stop();
    // A fade still running from an earlier claim would deactivate the button when it completes.
    claimFade.Stop();
    if (engine::CanvasGroup* claim = claimButton.Get()) {
        claim->gameObject()->SetActive(false);
        engine::Ref<engine::CanvasGroup> ref(claim);
        engine::Sequence sequence = engine::tween::NewSequence();
        // The plain claim appears 1.5 seconds after opening and is fully visible at 1.7, while the
        // rewarded claim is usable at once.
        sequence.AppendInterval(1.5f);
        sequence.Append(engine::tween::FromTo([claim](float a) { claim->alpha = a; }, 0.0f, 1.0f, 0.2f)
                            .SetLink(claim)
                            .SetOnStart([ref] {
                                if (engine::CanvasGroup* g = ref.Get()) g->gameObject()->SetActive(true);
                            }));
        sequence.SetLink(gameObject());
        claimSequence = sequence;
    }
}

void PageWin::ClaimRewardWithMultiplier() {
    engine::CanvasGroup* rewarded = claimWithRewardButton.Get();
    // The button's interactable flag doubles as the guard against a second tap during the wait for
    // the ad.
    if (rewarded && !rewarded->interactable) return;
    AdsManager* ads = AdsManager::Instance();
    // Checked before anything is disabled or stopped, so without a ready ad the wheel keeps
    // turning and both claims stay usable.
    if (!ads || !ads->IsRewardAdReady()) return;
    if (rewarded) rewarded->interactable = false;
    if (engine::CanvasGroup* plain = claimButton.Get()) plain->interactable = false;
    if (AdWheel* wheel = adWheel.Get()) {
        // Captured at the tap, since the ad answers later; StopRotate then freezes the pointer on
        // the same value.
        rewardMultiplier = wheel->CurrentMultiplier();
        wheel->StopRotate();
    }
    engine::Ref<PageWin> self(this);
    // The one-second pause lets the winning sector flash before the ad covers it. It runs on the
    // real clock, so it does not depend on game time.
    adDelay = engine::tween::DelayedCall(
                  1.0f,
                  [self] {
                      PageWin* waiting = self.Get();
                      if (!waiting) return;
                      AdsManager* manager = AdsManager::Instance();
                      // Gone during the wait: the plain claim, so the page never hangs.
                      if (!manager) {
                          engine::Log::Warning("PageWin: no ads manager for the rewarded claim; paying the plain one");
                          waiting->ClaimReward();
                          return;
                      }
                      manager->ShowRewardAd(
                          [self] {
                              if (PageWin* page = self.Get()) page->CompleteRewardedClaim();
                          },
                          AdPlacement::FinishRewardMultiplier,
                          [self] {
                              // Without the reward the player still gets the plain claim, which
                              // also discards the multiplier captured above.
                              if (PageWin* page = self.Get()) page->ClaimReward();
                          });
                  },
                  engine::TweenClock::Real)
                  .SetLink(this);
}

void PageWin::CompleteRewardedClaim() {
    rewardedClaim_ = true;
    const LevelManager* level = LevelManager::Instance();
    // Paid before ShowNextLevelPanel, because without gems the final figure is the wallet's
    // balance and has to include this bonus. Without a wallet or level nothing is added, but the
    // page still moves on.
    if (PrefsValueManager* wallet = PrefsValueManager::Instance(); wallet && level)
        wallet->AddMoney(RewardBonus(rewardMultiplier, level->EarnedMoney, level->CollectedGems, EarnedLevelNow(),
                                     ABTestVariables::GemsEnabled));
    if (engine::Text* t = rewardMultiplierDisplay.Get())
        t->SetText(MultiplierText(adWheel.Get() ? adWheel->CurrentMultiplier() : rewardMultiplier));
    ShowNextLevelPanel();
}

void PageWin::ClaimReward() {
    if (AdWheel* wheel = adWheel.Get()) {
        wheel->StopRotate();
        wheel->Hide();
    }
    // Needed when a rewarded attempt falls back to this claim: a captured 3 would otherwise still
    // count in the final gems figure. No money is added to the wallet here.
    rewardMultiplier = 1.0f;
    if (engine::Text* t = rewardMultiplierDisplay.Get()) t->SetText("1x");
    ShowNextLevelPanel();
}

void PageWin::ShowNextLevelPanel() {
    engine::Ref<PageWin> self(this);
    // Either claim is the answer: the plain claim leaves (or, still waiting for its delay, never
    // comes), so nothing dead stays beside the next button.
    claimSequence.Stop();
    if (engine::CanvasGroup* plain = claimButton.Get()) {
        plain->interactable = false;
        claimFade.Stop();
        // An inactive button is still waiting for its delay and has nothing to fade, so only its
        // alpha is cleared.
        if (!plain->gameObject()->ActiveSelf()) {
            plain->alpha = 0.0f;
        } else {
            engine::Ref<engine::CanvasGroup> ref(plain);
            claimFade = engine::tween::Fade([plain] { return plain->alpha; }, [plain](float a) { plain->alpha = a; }, 0.0f, 0.2f)
                            .SetLink(plain)
                            .SetOnComplete([ref] {
                                if (engine::CanvasGroup* g = ref.Get()) g->gameObject()->SetActive(false);
                            });
        }
    }
    if (engine::CanvasGroup* panel = wheelPanel.Get()) {
        panel->interactable = false;
        wheelPanelFade.Stop();
        engine::Ref<engine::CanvasGroup> ref(panel);
        wheelPanelFade = engine::tween::Fade([panel] { return panel->alpha; }, [panel](float a) { panel->alpha = a; }, 0.0f,
                                             0.2f)
                             .SetLink(panel)
                             .SetOnComplete([self, ref] {
                                 if (engine::CanvasGroup* g = ref.Get()) g->gameObject()->SetActive(false);
                                 // The results start once the wheel panel has faded out, after 0.2
                                 // seconds; without a panel they start immediately below.
                                 if (PageWin* page = self.Get()) page->PlayWinAnimations();
                             });
    } else {
        PlayWinAnimations();
    }
    // The store's rating prompt: the platform decides whether it shows (its quota).
    platform::RatingPrompt::Current().RequestReview();
    if (engine::CanvasGroup* next = nextButton.Get()) {
        next->gameObject()->SetActive(true);
        nextButtonFade.Stop();
        // The next button fades in alongside the wheel panel's fade and does not wait for the
        // result animations.
        nextButtonFade = engine::tween::FromTo([next](float a) { next->alpha = a; }, 0.0f, 1.0f, 0.25f).SetLink(next);
    }
}

void PageWin::PlayWinAnimations() {
    winAnimSequence.Stop();
    engine::Sequence sequence = engine::tween::NewSequence();
    // Each object found adds a 0.2 second step, so three unfold in 0.6 seconds; unassigned or
    // destroyed ones are skipped and leave no gap.
    for (const auto& ref : winAnimatedObjects) {
        engine::GameObject* object = ref.Get();
        if (!object) continue;
        engine::Transform* t = &object->transform();
        engine::Ref<engine::GameObject> weak(object);
        sequence.Append(engine::tween::FromTo(
                            [t](float y) {
                                // Only the y scale is replaced, so the object keeps its own width
                                // and depth while it unfolds.
                                glm::vec3 s = t->LocalScale();
                                s.y = y;
                                t->SetLocalScale(s);
                            },
                            0.0f, 1.0f, 0.2f)
                            .SetLink(object)
                            .SetOnStart([weak] {
                                // Open left the objects inactive; each one is activated when its
                                // own step begins, not when the sequence does.
                                if (engine::GameObject* o = weak.Get()) o->SetActive(true);
                            }));
    }
    engine::Ref<PageWin> self(this);
    // The figure is computed after the last object has unfolded, so it uses the state at that
    // moment and counts up in a panel that is already visible.
    sequence.SetLink(gameObject()).SetOnComplete([self] {
        PageWin* page = self.Get();
        uikit::EarnedCoinsPanel* panel = page ? page->earnedCoinsPanel.Get() : nullptr;
        if (!panel) return;
        const LevelManager* level = LevelManager::Instance();
        int figure = 0;
        if (ABTestVariables::GemsEnabled) {
            const MultiplierPlate* plate = level ? level->BossMultiplier() : nullptr;
            // Without a boss plate the multiplier 0 drops the boss term: 10 gems, multiplier 1 and
            // earned level 0 give 0 + 10 = 10.
            figure = FinalGemsFigure(plate ? plate->multiplier : 0.0f, page->rewardMultiplier,
                                     level ? level->CollectedGems : 0, EarnedLevelNow());
        } else if (const PrefsValueManager* wallet = PrefsValueManager::Instance()) {
            // This is the whole balance, not the level's earnings; the sum text beside it shows
            // the level's share, with 1 standing in for an absent boss plate.
            figure = wallet->Money();
            const MultiplierPlate* plate = level ? level->BossMultiplier() : nullptr;
            if (engine::Text* t = page->sumDisplay.Get(); t && level)
                t->SetText(SumText(level->EarnedMoney, plate ? plate->multiplier : 1.0f, page->rewardedClaim_,
                                   page->rewardMultiplier));
        }
        panel->SetValue(0)->AnimateTo(figure);
    });
    winAnimSequence = sequence;
}

void PageWin::Inspect(nlohmann::json& out) const {
    Page::Inspect(out);
    out["rewardMultiplier"] = rewardMultiplier;
}

}  // namespace game
