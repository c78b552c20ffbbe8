/*
 * Lets the player trade money, or a rewarded ad once the tutorial is over, for a new miner, more
 * speed or more earnings. A click reaches the subclass's TryUpgrade, which hands its effect to
 * Purchase; after the payment or the ad, the effect runs and then the base TryUpgrade refreshes
 * the display and plays the feedback. Prices and levels are read from the level's settings on each
 * use, so the buttons hold no copy that could go stale. Money changes and tool merges refresh only
 * the price-or-ad state and whether the button takes clicks.
 */
#include "game/screens/UpgradeButton.h"

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/MiningServices.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/ToolsController.h"
#include "uikit/FloatingText.h"
#include "uikit/Theme.h"

namespace game {

namespace {
// Null when there is no level manager; the callers below test the result before using it.
ToolsController* Tools() {
    LevelManager* level = LevelManager::Instance();
    return level ? level->GetToolsController() : nullptr;
}
}  // namespace

LevelSettings* UpgradeButton::Settings() {
    LevelManager* level = LevelManager::Instance();
    return level ? level->Settings() : nullptr;
}

void UpgradeButton::Awake() {
    button = gameObject()->GetComponent<engine::Button>();
    // TryUpgrade is virtual, so this one binding runs the subclass's purchase; on a plain
    // UpgradeButton a click gives the feedback alone.
    if (engine::Button* b = button.Get()) b->onClick.Add(this, &UpgradeButton::TryUpgrade);
}

void UpgradeButton::Start() {
    UpdateInteractableState();
    UpdateTexts();
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) {
        wallet->OnMoneyCountChanged.Add(this, &UpgradeButton::UpdateInteractableState);
        // Records that the handler was added, so OnDestroy removes nothing when Start never ran or
        // found no wallet.
        subscribed_ = true;
    }
}

void UpgradeButton::OnDestroy() {
    punchTweener.Stop();
    if (PrefsValueManager* wallet = PrefsValueManager::Instance(); wallet && subscribed_)
        wallet->OnMoneyCountChanged.Remove(this, &UpgradeButton::UpdateInteractableState);
}

bool UpgradeButton::CanUpgrade() const {
    const PrefsValueManager* wallet = PrefsValueManager::Instance();
    // Money equal to the price is enough: 80 pays for 80. Without a wallet nothing can be
    // afforded.
    return wallet && wallet->Money() >= GetCost();
}

void UpgradeButton::UpdateInteractableState() {
    // With 50 money and a price of 80 this is true after the tutorial, so the ad icon replaces the
    // price and the money icon. During the tutorial it is false: the price stays visible and
    // Purchase ignores the click.
    offeringAd_ = !CanUpgrade() && TutorialComplete();
    if (engine::GameObject* ad = adIcon.Get()) ad->SetActive(offeringAd_);
    if (engine::Text* cost = costDisplay.Get()) cost->gameObject()->SetActive(!offeringAd_);
    if (engine::Image* icon = moneyIcon.Get()) icon->gameObject()->SetActive(!offeringAd_);
    // Lack of money does not disable the button, because the click is what asks for the ad.
    if (engine::Button* b = button.Get()) b->interactable = CanInteract();
}

static void UpdateTextsOf(engine::Text* cost, engine::Text* lvl, int price, int level) {
    if (cost) cost->SetText(LevelManager::GetNumberAbbreviations(price));
    if (lvl) lvl->SetText(engine::FormatComposite("lvl. {0}", {level}));
}

void UpgradeButton::UpdateTexts() { UpdateTextsOf(costDisplay.Get(), lvlDisplay.Get(), GetCost(), GetLvl()); }

void UpgradeButton::TryUpgrade() {
    UpdateInteractableState();
    UpdateTexts();
    if (uikit::FloatingTextSpawner* spawner = floatingTextSpawner.Get()) spawner->Spawn("+1", uikit::theme::kGain);
    // A click during an earlier punch finds the scale away from 1, and the new punch would start
    // from there; hence the stop and the reset.
    punchTweener.Stop();
    engine::Transform* t = &transform();
    t->SetLocalScale(glm::vec3(1.0f));
    punchTweener = engine::tween::Punch([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                        glm::vec3(0.15f), 0.25f, 10, 1.0f)
                       .SetLink(gameObject());
    PlaySfx(&framework::SFXManager::BuyToolClip, 0.6f, 1.0f);
    OnUpgrade.Raise();
}

template <class Effect>
void UpgradeButton::Purchase(const char* placement, Effect effect) {
    PrefsValueManager* wallet = PrefsValueManager::Instance();
    // The price is read and taken before the effect, since the effect raises the level that the
    // price may depend on.
    if (wallet && wallet->TryTakeMoney(GetCost())) {
        effect();
        // The qualified name skips virtual dispatch; a plain call would enter the subclass's
        // TryUpgrade again and start another purchase.
        UpgradeButton::TryUpgrade();
        return;
    }
    if (!TutorialComplete()) return;
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Warning(gameObject()->Name() + ": no ads manager, so the upgrade cannot be paid for with an ad");
        return;
    }
    // The button may be gone when the ad ends, so the callback holds a Ref and its own copy of the
    // effect. If the button was destroyed, neither the effect nor the feedback runs.
    engine::Ref<UpgradeButton> self(this);
    ads->ShowRewardAd(
        [self, effect] {
            if (!self.Get()) return;
            effect();
            self->UpgradeButton::TryUpgrade();
        },
        placement);
}

void UpgradeButton::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["cost"] = GetCost();
    out["lvl"] = GetLvl();
    out["offeringAd"] = offeringAd_;
    out["canInteract"] = CanInteract();
}

// ---- BuyToolButton -----------------------------------------------------------------------------

void BuyToolButton::Start() {
    UpgradeButton::Start();
    engine::Ref<BuyToolButton> self(this);
    if (ToolsController* tools = Tools())
        tools->OnToolsMerged.Add([self] {
            // CanInteract depends on HasEmptyTool, which a merge can change without any money
            // change. OnDestroy does not remove this handler, so it goes through the Ref.
            if (BuyToolButton* b = self.Get()) b->UpdateInteractableState();
        });
}

bool BuyToolButton::CanInteract() const {
    const ToolsController* tools = Tools();
    return UpgradeButton::CanInteract() && tools && tools->HasEmptyTool();
}

int BuyToolButton::GetCost() const {
    const LevelSettings* s = Settings();
    return s ? s->GetCostByBoughtToolCount() : 0;
}

int BuyToolButton::GetLvl() const {
    const LevelSettings* s = Settings();
    // The settings count levels from 0 and the display from 1: ToolLevel 0 reads "lvl. 1", as does
    // a button without settings.
    return (s ? s->ToolLevel() : 0) + 1;
}

void BuyToolButton::TryUpgrade() {
    // The effect captures nothing and looks its services up when it runs, which after an ad is
    // later than the click.
    Purchase(AdPlacement::UpgradeMiner, [] {
        if (ToolsController* tools = Tools()) tools->TryBuyTool();
        if (LevelSettings* s = Settings()) s->SetToolLevel(s->ToolLevel() + 1);
    });
}

// ---- SpeedUpgradeButton ------------------------------------------------------------------------

bool SpeedUpgradeButton::CanInteract() const { return UpgradeButton::CanInteract() && TutorialComplete(); }

int SpeedUpgradeButton::GetCost() const {
    const LevelSettings* s = Settings();
    return s ? s->GetSpeedUpgradeCost() : 0;
}

int SpeedUpgradeButton::GetLvl() const {
    const LevelSettings* s = Settings();
    return (s ? s->SpeedLevel() : 0) + 1;
}

void SpeedUpgradeButton::TryUpgrade() {
    Purchase(AdPlacement::UpgradeSpeed, [] {
        if (LevelSettings* s = Settings()) s->SetSpeedLevel(s->SpeedLevel() + 1);
        // Raised after the new level is set, so a listener that reads SpeedLevel gets the new
        // value.
        if (LevelManager* level = LevelManager::Instance()) level->OnToolSpeedChanged.Raise();
    });
}

// ---- EarningUpgradeButton ----------------------------------------------------------------------

bool EarningUpgradeButton::CanInteract() const { return UpgradeButton::CanInteract() && TutorialComplete(); }

int EarningUpgradeButton::GetCost() const {
    const LevelSettings* s = Settings();
    return s ? s->GetEarningUpgradeCost() : 0;
}

int EarningUpgradeButton::GetLvl() const {
    const LevelSettings* s = Settings();
    return (s ? s->EarnedLevel() : 0) + 1;
}

void EarningUpgradeButton::TryUpgrade() {
    Purchase(AdPlacement::UpgradeEarning, [] {
        if (LevelSettings* s = Settings()) s->SetEarnedLevel(s->EarnedLevel() + 1);
    });
}

}  // namespace game
