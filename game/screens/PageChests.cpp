/*
 * Runs the chest page from dealing the prizes to paying them out. PageChests::Open gives every
 * chest a prize through Setup, and each Chest::Open spends a key and adds its money to the page's
 * total. The resulting key change reaches KeysCountChanged, which offers more keys or, once all
 * chests are open, the claim buttons. Both claims end in PayAndOpenWin, where claimed_ limits an
 * opening of the page to one payment. Skins take another path: they are unlocked as their chest
 * opens and are no part of the claim. ChestController is a separate open and close switch that
 * raises events.
 */
#include "game/screens/PageChests.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Money.h"
#include "game/mining/Pickups.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/SkinInfo.h"
#include "game/screens/EarnedMoneyViewController.h"
#include "game/screens/PageWin.h"
#include "game/screens/SkinsPage.h"

namespace game {

namespace {

int KeysHeld() {
    const framework::DataContainer* data = Data();
    return data ? data->Keys() : 0;
}

// Fades from the group's current alpha, so a fade that replaces a stopped one continues without a
// jump.
engine::Tween FadeGroup(engine::CanvasGroup* group, float alpha) {
    return engine::tween::Fade([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, alpha,
                               PageChests::kFade)
        .SetLink(group);
}

// A fade-in of a button group: activated when it starts, interactable when it ends.
engine::Tween FadeInButton(engine::CanvasGroup* group) {
    // The callbacks look the group up again through a Ref, so they do nothing if it is gone by the
    // time they run.
    engine::Ref<engine::CanvasGroup> ref(group);
    return engine::tween::FromTo([group](float a) { group->alpha = a; }, 0.0f, 1.0f, PageChests::kFade)
        .SetLink(group)
        .SetOnStart([ref] {
            if (engine::CanvasGroup* g = ref.Get()) g->gameObject()->SetActive(true);
        })
        .SetOnComplete([ref] {
            if (engine::CanvasGroup* g = ref.Get()) g->interactable = true;
        });
}

}  // namespace

// ==== Chest ======================================================================================

void Chest::Awake() { rectTransform = gameObject()->GetComponent<engine::RectTransform>(); }

void Chest::Start() {
    // A chest opened before its Start ran must not begin to wobble, since Open has already stopped
    // the idle tween.
    if (opened_) return;
    engine::GameObject* model = chestModel.Get();
    if (!model) return;
    engine::Transform* t = &model->transform();
    // The upper bound is excluded, so the tilt is 1 to 4 degrees. Together with the random
    // duration it keeps neighbouring chests from moving in step.
    const float degrees = static_cast<float>(engine::Random::Range(1, 5));
    idleChestAnimTweener = engine::tween::Punch([t] { return t->LocalEulerAngles(); },
                                                [t](glm::vec3 e) { t->SetLocalEulerAngles(e); },
                                                glm::vec3(0.0f, 0.0f, degrees), engine::Random::Range(0.4f, 0.8f), 3, 2.0f)
                               .SetLoops(-1, engine::LoopType::Yoyo)
                               .SetLink(model);
}

// Must run before Open, which reads the prize and the page from here. A null skin makes this a
// money chest; with a skin the money is stored but Open does not add it.
void Chest::Setup(std::shared_ptr<SkinInfo> skin, int money, PageChests* page) {
    pageChests = page;
    skinPrize = std::move(skin);
    moneyPrize = money;
    if (engine::Text* text = moneyCount.Get()) text->SetText(std::to_string(moneyPrize));
    if (engine::Image* icon = skinIcon.Get(); icon && skinPrize && skinPrize->SkinUIView())
        icon->SetSprite(skinPrize->SkinUIView());
    // Both pictures are hidden until Open shows the one that matches the prize.
    for (engine::Image* icon : {moneyIcon.Get(), skinIcon.Get()})
        if (icon) icon->gameObject()->SetActive(false);
    // Fetched here as well as in Awake, so Setup does not depend on Awake having run.
    rectTransform = gameObject()->GetComponent<engine::RectTransform>();
    std::vector<MoneySpriteView*> coins;
    gameObject()->GetComponentsInChildren(coins, true);
    moneysSpriteViews.assign(coins.begin(), coins.end());
    // The coins become children of the page, because FlyCoins gives their path in the page's
    // space.
    if (page)
        for (MoneySpriteView* coin : coins) coin->gameObject()->SetParent(page->gameObject(), true);
}

void Chest::Open() {
    // A tap without a key, or on an open chest, changes nothing.
    if (KeysHeld() <= 0 || opened_) return;
    // The opened flag and the money total are set before the key is spent. The key change leads to
    // KeysCountChanged, which asks whether all chests are open and may show the total at once;
    // spending first would leave this chest out of both.
    opened_ = true;
    if (!skinPrize)
        if (PageChests* page = pageChests.Get()) page->AddMoneyPrize(moneyPrize);
    AddKeys(-1);

    idleChestAnimTweener.Stop();
    openSequence.Stop();
    if (engine::Animator* animator = chestAnimator.Get()) animator->SetTrigger("Open");

    engine::Ref<Chest> self(this);
    // The timeline is 1.5 s for the lid animation, 0.25 s for the model's shrink, then ShowPrize
    // at 1.75 s. Without a model the shrink is left out and the prize comes at 1.5 s.
    engine::Sequence sequence = engine::tween::NewSequence().AppendInterval(1.5f);
    if (engine::GameObject* model = chestModel.Get()) {
        engine::Transform* t = &model->transform();
        sequence.Append(engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                          glm::vec3(0.0f), 0.25f)
                            .SetEase(engine::Ease::InBack)
                            .SetLink(model)
                            .SetOnStart([self] {
                                // Coins set off as the shrink starts, and from money chests alone.
                                if (Chest* chest = self.Get(); chest && !chest->skinPrize) chest->FlyCoins();
                            }));
    }
    sequence.AppendCallback([self] {
        if (Chest* chest = self.Get()) chest->ShowPrize();
    });
    openSequence = sequence.SetLink(gameObject());

    // The prize's picture is there at once, grown in after the shrink.
    engine::Image* icon = skinPrize ? skinIcon.Get() : moneyIcon.Get();
    if (icon) {
        // Active but at zero scale, the picture stays unseen until ShowPrize grows it.
        icon->transform().SetLocalScale(glm::vec3(0.0f));
        icon->gameObject()->SetActive(true);
    }
    // Filling the skin's ad count grants it here, so leaving the page without a claim does not
    // take it back.
    if (skinPrize) skinPrize->SetAdsViewed(skinPrize->AdsForAvailable());  // won the moment it opens
    PlaySfx(&framework::SFXManager::ChestOpenClip);
}

void Chest::FlyCoins() {
    const engine::RectTransform* own = rectTransform.Get();
    const engine::RectTransform* target = moneySpriteViewMovePoint.Get();
    const PageChests* page = pageChests.Get();
    if (!own || !target || !page) return;
    // Both ends in the page's space, where the coins live.
    const engine::Transform& space = page->transform();
    // The chest and the target may have different parents, so both positions go through world
    // space into the page's space.
    const glm::vec3 from = space.InverseTransformPoint(own->transform().Position());
    const glm::vec3 to = space.InverseTransformPoint(target->transform().Position());
    for (const auto& ref : moneysSpriteViews) {
        MoneySpriteView* coin = ref.Get();
        if (!coin) continue;
        // Each coin starts up to 300 units from the chest on either axis, which spreads them into
        // a cloud before they meet at the target.
        const glm::vec2 offset(static_cast<float>(engine::Random::Range(-300, 300)),
                               static_cast<float>(engine::Random::Range(-300, 300)));
        coin->StartAnim(glm::vec2(from) + offset, glm::vec2(to));
    }
}

void Chest::ShowPrize() {
    engine::Image* icon = skinPrize ? skinIcon.Get() : moneyIcon.Get();
    if (!icon) return;
    engine::Transform* t = &icon->transform();
    engine::Ref<Chest> self(this);
    // Copied now so that the completion callback knows which kind of prize was shown.
    const bool skin = skinPrize != nullptr;
    prizeTweener.Stop();
    prizeTweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f), glm::vec3(1.0f), 0.25f)
                       .SetEase(engine::Ease::OutBack)
                       .SetLink(icon)
                       .SetOnComplete([self, skin] {
                           Chest* chest = self.Get();
                           // A money prize ends with its picture; a skin goes on to the new skin
                           // panel once the growth is complete.
                           if (!chest || !skin) return;
                           if (PageChests* page = chest->pageChests.Get()) page->OpenNewSkinPanel(chest->skinPrize);
                       });
}

void Chest::OnDestroy() {
    idleChestAnimTweener.Stop();
    openSequence.Stop();
    prizeTweener.Stop();
}

void Chest::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["opened"] = opened_;
    out["moneyPrize"] = moneyPrize;
    out["skinPrize"] = skinPrize ? nlohmann::json(skinPrize->Name()) : nlohmann::json(nullptr);
}

// ==== PageChests =================================================================================

void PageChests::Start() {
    // This one subscription moves the page on after each key spent; chests do not call the page's
    // button methods themselves.
    if (LevelManager* level = LevelManager::Instance()) level->OnKeysCountChanged.Add(this, &PageChests::KeysCountChanged);
}

void PageChests::Open() {
    Page::Open();
    // A reopened page starts a new round: the claim is allowed again and the total returns to 0.
    claimed_ = false;
    moneyPrizeCount = 0;
    // The four groups begin transparent, not interactable and inactive. The Show methods bring
    // them back as the round proceeds.
    for (engine::CanvasGroup* group : {moreKeysView.Get(), noThanksButton.Get(), claimX2PrizeButton.Get(), claimPrizeButton.Get()}) {
        if (!group) continue;
        group->alpha = 0.0f;
        group->interactable = false;
        group->gameObject()->SetActive(false);
    }
    if (engine::CanvasGroup* keys = collectedKeys.Get()) keys->alpha = 1.0f;

    std::vector<Chest*> found;
    gameObject()->GetComponentsInChildren(found, false);
    chests.assign(found.begin(), found.end());
    const int n = static_cast<int>(found.size());
    // Leaves before the draw below, which needs at least one chest to choose an index from.
    if (n == 0) {
        engine::Log::Warning("PageChests: the page holds no chest.");
        return;
    }
    bestIndex_ = engine::Random::Range(0, n);

    const LevelManager* level = LevelManager::Instance();
    const LevelSettings* settings = level ? level->Settings() : nullptr;
    // Stands in when there is no level or it has no settings, so prizes can still be dealt.
    const LevelSettings defaults;
    const LevelSettings& s = settings ? *settings : defaults;
    std::vector<std::shared_ptr<SkinInfo>> locked;
    // Skins the player already has are left out, so the best prize is something new or, with none
    // left, money.
    for (const auto& skin : s.DefaultSkins())
        if (skin && !skin->IsAvailable()) locked.push_back(skin);
    std::shared_ptr<SkinInfo> candidate;
    if (!locked.empty()) candidate = locked[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(locked.size())))];

    for (int i = 0; i < n; ++i) {
        // Rolled for every chest, including the one that may end up holding a skin.
        int money = engine::Random::Range(s.MinMoneyChestPrize(), s.MaxMoneyChestPrize());
        std::shared_ptr<SkinInfo> prize;
        if (i == bestIndex_) {
            if (candidate) {
                if (engine::Image* icon = bestPrizeMoneyIcon.Get()) icon->gameObject()->SetActive(false);
                if (engine::Text* count = bestPrizeMoneyCount.Get()) count->gameObject()->SetActive(false);
                if (engine::Image* icon = bestPrizeSkinIcon.Get()) {
                    icon->gameObject()->SetActive(true);
                    if (candidate->SkinUIView()) icon->SetSprite(candidate->SkinUIView());
                }
                prize = candidate;
            } else {
                if (engine::Image* icon = bestPrizeMoneyIcon.Get()) icon->gameObject()->SetActive(true);
                if (engine::Image* icon = bestPrizeSkinIcon.Get()) icon->gameObject()->SetActive(false);
                // A roll of 100 with a multiplier of 5 makes 500, and the same value goes to the
                // preview and the chest. The local variable does not hide the namespace of that
                // name, as a name before the double colon is looked up among namespaces and types
                // alone.
                money = money::Multiply(money, s.ChestBestPrizeMoneyMultiplier());
                if (engine::Text* count = bestPrizeMoneyCount.Get()) {
                    count->gameObject()->SetActive(true);
                    count->SetText(std::to_string(money));
                }
            }
        }
        found[static_cast<std::size_t>(i)]->Setup(prize, money, this);
    }
}

void PageChests::AddMoneyPrize(int money) { moneyPrizeCount = money::Add(moneyPrizeCount, money); }

// Chests that no longer exist are skipped, so an empty list counts as all opened.
bool PageChests::AllOpened() const {
    for (const auto& ref : chests)
        if (const Chest* chest = ref.Get(); chest && !chest->Opened()) return false;
    return true;
}

void PageChests::KeysCountChanged() {
    // Key changes also arrive while the page is closed or already paid out, and must not bring
    // buttons up then.
    if (!IsOpen() || claimed_) return;
    // Tested before the key count, because the last chest may also take the last key; the other
    // order would offer keys with nothing left to open. With keys and chests both left, neither
    // branch runs.
    if (AllOpened()) {
        ShowClaimPrizeButtons(true);
    } else if (KeysHeld() <= 0) {
        ShowMoreKeysButtons(true);
    }
}

void PageChests::ShowMoreKeysButtons(bool fadeKeysFirst) {
    moreKeysFadeSequence.Stop();
    engine::CanvasGroup* view = moreKeysView.Get();
    engine::CanvasGroup* decline = noThanksButton.Get();
    if (decline) {
        // Reset first because FadeInButton activates the decline only when its turn comes, after
        // the offer and the delay.
        decline->alpha = 0.0f;
        decline->interactable = false;
        decline->gameObject()->SetActive(false);
    }
    if (!view) return;
    view->gameObject()->SetActive(true);
    // The offer takes no taps until its fade-in has finished.
    view->interactable = false;
    engine::Sequence sequence = engine::tween::NewSequence();
    if (engine::CanvasGroup* keys = collectedKeys.Get(); keys && fadeKeysFirst) sequence.Append(FadeGroup(keys, 0.0f));
    engine::Ref<engine::CanvasGroup> viewRef(view);
    sequence.Append(engine::tween::FromTo([view](float a) { view->alpha = a; }, 0.0f, 1.0f, kFade)
                        .SetLink(view)
                        .SetOnComplete([viewRef] {
                            if (engine::CanvasGroup* g = viewRef.Get()) g->interactable = true;
                        }));
    sequence.AppendInterval(kSecondButtonDelay);
    if (decline) sequence.Append(FadeInButton(decline));
    moreKeysFadeSequence = sequence.SetLink(gameObject());
}

void PageChests::HideMoreKeysButtons(bool keysBack) {
    // Stopped before anything is hidden, otherwise a decline still waiting in the old sequence
    // could fade in again.
    moreKeysFadeSequence.Stop();
    // The decline belongs to the offer: it leaves with it, so nothing dead stays beside the claims.
    if (engine::CanvasGroup* decline = noThanksButton.Get()) {
        decline->alpha = 0.0f;
        decline->interactable = false;
        decline->gameObject()->SetActive(false);
    }
    engine::CanvasGroup* view = moreKeysView.Get();
    if (!view) return;
    view->interactable = false;
    engine::Ref<engine::CanvasGroup> viewRef(view);
    engine::Sequence sequence = engine::tween::NewSequence().Append(FadeGroup(view, 0.0f).SetOnComplete([viewRef] {
        if (engine::CanvasGroup* g = viewRef.Get()) g->gameObject()->SetActive(false);
    }));
    // The keys come back after an ad has granted more, and stay faded when the claim buttons
    // follow.
    if (engine::CanvasGroup* keys = collectedKeys.Get(); keys && keysBack) sequence.Append(FadeGroup(keys, 1.0f));
    moreKeysFadeSequence = sequence.SetLink(gameObject());
}

void PageChests::ShowClaimPrizeButtons(bool fadeKeysFirst) {
    if (engine::Text* text = moneyPrizeCountDisplay.Get()) text->SetText(std::to_string(moneyPrizeCount));
    // Doubled with the same call that Claim2xRewards uses, so the figure on the button matches the
    // payment: 150 shows and pays 300.
    if (engine::Text* text = x2moneyPrizeCountDisplay.Get())
        text->SetText(std::to_string(money::Multiply(moneyPrizeCount, 2)));
    claimPrizeFadeSequence.Stop();
    engine::CanvasGroup* doubled = claimX2PrizeButton.Get();
    engine::CanvasGroup* plain = claimPrizeButton.Get();
    // Neither claim accepts taps until its own fade has ended.
    for (engine::CanvasGroup* g : {doubled, plain})
        if (g) g->interactable = false;
    engine::Sequence sequence = engine::tween::NewSequence();
    if (engine::CanvasGroup* keys = collectedKeys.Get(); keys && fadeKeysFirst) sequence.Append(FadeGroup(keys, 0.0f));
    if (doubled) sequence.Append(FadeInButton(doubled));
    sequence.AppendInterval(kSecondButtonDelay);
    if (plain) sequence.Append(FadeInButton(plain));
    claimPrizeFadeSequence = sequence.SetLink(gameObject());
}

void PageChests::GetMoreKeys() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Error("PageChests: no ads manager; no extra keys.");
        return;
    }
    engine::Ref<PageChests> self(this);
    ads->ShowRewardAd(
        [self] {
            // The page may be gone by the time the ad pays its reward; no keys are added in that
            // case.
            PageChests* page = self.Get();
            if (!page) return;
            AddKeys(kMoreKeys);
            page->HideMoreKeysButtons(true);
        },
        AdPlacement::MoreKeys);
}

// Ends the round with chests still closed. Both arguments are false because the offer's own
// sequence faded the keys out, and no further chest will need them.
void PageChests::FinishOpening() {
    HideMoreKeysButtons(false);
    ShowClaimPrizeButtons(false);
}

void PageChests::PayAndOpenWin(int money) {
    if (claimed_) return;
    // Set before the payment, so a repeated tap or a late ad reward finds the claim closed.
    claimed_ = true;
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) {
        wallet->AddMoney(money);
    } else {
        // Without a wallet the prize is lost, but the flow still goes on to the win page so the
        // player is not held here.
        engine::Log::Error("PageChests: the wallet does not exist; the chests pay nothing.");
    }
    UIManger* manager = Manager();
    if (PageWin* win = manager ? manager->GetPageWin() : nullptr) win->Open();
}

void PageChests::ClaimRewards() { PayAndOpenWin(moneyPrizeCount); }

void PageChests::Claim2xRewards() {
    // Spares the player an ad once the prize is claimed. PayAndOpenWin checks again, since the
    // plain claim can be made before the reward arrives.
    if (claimed_) return;
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Error("PageChests: no ads manager; the doubled claim is not available.");
        return;
    }
    engine::Ref<PageChests> self(this);
    ads->ShowRewardAd(
        [self] {
            // The total is read when the reward arrives, not when the ad was requested.
            if (PageChests* page = self.Get()) page->PayAndOpenWin(money::Multiply(page->moneyPrizeCount, 2));
        },
        AdPlacement::ChestsDoubleReward);
}

void PageChests::OpenNewSkinPanel(const std::shared_ptr<SkinInfo>& skinInfo) {
    if (NewSkinPanel* panel = newSkinPanel.Get()) panel->Open(skinInfo);
}

void PageChests::Inspect(nlohmann::json& out) const {
    Page::Inspect(out);
    out["moneyPrizeCount"] = moneyPrizeCount;
    out["bestIndex"] = bestIndex_;
    out["chests"] = chests.size();
    out["claimed"] = claimed_;
}

// ==== ChestController ============================================================================

void ChestController::Toggle() {
    const std::string name = gameObject()->Name();
    // The old state is kept because isOpen flips before the events are raised; a handler that
    // reads isOpen therefore sees the new state.
    const bool wasOpen = isOpen;
    auto state = [](bool open) { return open ? "opened" : "closed"; };
    // The flag governs this message alone; the two below are logged on every toggle.
    if (printDebugInformation)
        engine::Log::Info("Chest " + name + ": Toggling chest state from " + state(wasOpen) + " to " + state(!wasOpen) +
                          " and executing actions");
    isOpen = !isOpen;
    if (wasOpen) {
        engine::Log::Info("Chest " + name + ": Executing close actions");
        onClose.Raise();
    } else {
        engine::Log::Info("Chest " + name + ": Executing open actions");
        onOpen.Raise();
    }
}

}  // namespace game
