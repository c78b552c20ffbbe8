// game/screens/UpgradeButton.h — the gameplay page's three purchase buttons.
//
// Contents: UpgradeButton (price "N" and "lvl. N", price-or-ad display by the wallet, the purchase
// feedback), BuyToolButton (a new miner), SpeedUpgradeButton, EarningUpgradeButton.
//
// A purchase the wallet cannot pay is offered for a rewarded ad once the tutorial is complete; the
// ad's completion runs the same purchase without payment. Prices and levels are rewritten only at
// the first frame and after each completed purchase; the price-or-ad display follows every money
// change.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
namespace uikit {
class FloatingTextSpawner;
}

namespace game {

class LevelSettings;

class UpgradeButton : public engine::Component {
public:
    engine::Event<> OnUpgrade;
    engine::Ref<engine::Image> moneyIcon;
    engine::Ref<engine::Text> costDisplay;
    engine::Ref<engine::Text> lvlDisplay;
    engine::Ref<engine::GameObject> adIcon;
    engine::Ref<uikit::FloatingTextSpawner> floatingTextSpawner;

    // The purchase (bound to the button's click). The base is the feedback after a purchase.
    virtual void TryUpgrade();
    virtual bool CanUpgrade() const;
    virtual bool CanInteract() const { return true; }
    virtual int GetCost() const { return 0; }
    virtual int GetLvl() const { return 1; }

    bool IsOfferingAd() const { return offeringAd_; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateInteractableState();
    void UpdateTexts();
    // Pays GetCost(), or asks for `placement`'s rewarded ad when the tutorial is complete, then
    // runs `effect` and the feedback.
    template <class Effect>
    void Purchase(const char* placement, Effect effect);
    static LevelSettings* Settings();

    engine::Ref<engine::Button> button;
    uikit::OwnedTween<> punchTweener;

private:
    bool subscribed_ = false;
    bool offeringAd_ = false;
};

class BuyToolButton final : public UpgradeButton {
public:
    void TryUpgrade() override;
    bool CanInteract() const override;
    int GetCost() const override;
    int GetLvl() const override;
    int CurrentCost() const { return GetCost(); }

protected:
    void Start() override;
};

class SpeedUpgradeButton final : public UpgradeButton {
public:
    void TryUpgrade() override;
    bool CanInteract() const override;
    int GetCost() const override;
    int GetLvl() const override;
};

class EarningUpgradeButton final : public UpgradeButton {
public:
    void TryUpgrade() override;
    bool CanInteract() const override;
    int GetCost() const override;
    int GetLvl() const override;
};

}  // namespace game
