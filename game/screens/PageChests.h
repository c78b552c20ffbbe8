// game/screens/PageChests.h — the chests page that a win with three or more keys opens, its
// chests, and the small open/closed toggle of a chest model.
//
// Contents: Chest, PageChests, ChestController.
//
// Each tap on a closed chest spends one key and opens it; every chest holds a random amount of
// money, and one chest (announced on the page) holds the best prize: a locked default skin while
// one remains, else triple money. Keys exhausted with chests left: three more keys for a rewarded
// "get_more_keys" ad, or decline after 2 s. Every chest open, or declined: the total with a plain
// claim and a doubled one ("claim_2x_chests_rewards"); either pays once and opens the win page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "game/screens/UIManger.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Animator;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class MoneySpriteView;
class NewSkinPanel;
class PageChests;
class SkinInfo;

class Chest final : public engine::Component {
public:
    // ---- Editor fields ----
    engine::Ref<engine::GameObject> chestModel;  // wobbles while closed, shrinks when opened
    engine::Ref<engine::Image> moneyIcon;
    engine::Ref<engine::Text> moneyCount;
    engine::Ref<engine::Image> skinIcon;
    engine::Ref<engine::RectTransform> moneySpriteViewMovePoint;
    engine::Ref<engine::Animator> chestAnimator;  // trigger "Open"

    void Setup(std::shared_ptr<SkinInfo> skinPrize, int moneyPrize, PageChests* pageChests);
    // Bound to the chest's button: spends a key; ignored without keys or when already open.
    void Open();

    bool Opened() const { return opened_; }
    int MoneyPrize() const { return moneyPrize; }
    const std::shared_ptr<SkinInfo>& SkinPrize() const { return skinPrize; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void FlyCoins();
    void ShowPrize();
    bool opened_ = false;
    std::shared_ptr<SkinInfo> skinPrize;
    int moneyPrize = 0;
    engine::Ref<PageChests> pageChests;
    engine::Ref<engine::RectTransform> rectTransform;
    std::vector<engine::Ref<MoneySpriteView>> moneysSpriteViews;
    uikit::OwnedTween<> idleChestAnimTweener;
    uikit::OwnedTween<engine::Sequence> openSequence;
    uikit::OwnedTween<> prizeTweener;
};

class PageChests final : public Page {
public:
    static constexpr float kFade = 0.2f;
    static constexpr float kSecondButtonDelay = 2.0f;
    static constexpr int kMoreKeys = 3;

    // ---- Editor fields ----
    engine::Ref<engine::Image> bestPrizeSkinIcon;
    engine::Ref<engine::Image> bestPrizeMoneyIcon;
    engine::Ref<engine::Text> bestPrizeMoneyCount;
    engine::Ref<engine::CanvasGroup> collectedKeys;
    engine::Ref<engine::CanvasGroup> noThanksButton;
    engine::Ref<engine::CanvasGroup> claimX2PrizeButton;
    engine::Ref<engine::CanvasGroup> claimPrizeButton;
    engine::Ref<engine::Text> moneyPrizeCountDisplay;
    engine::Ref<engine::Text> x2moneyPrizeCountDisplay;
    engine::Ref<NewSkinPanel> newSkinPanel;
    engine::Ref<engine::CanvasGroup> moreKeysView;

    int moneyPrizeCount = 0;

    void Open() override;
    void OpenNewSkinPanel(const std::shared_ptr<SkinInfo>& skinInfo);
    void GetMoreKeys();
    void FinishOpening();
    void ClaimRewards();
    void Claim2xRewards();

    void AddMoneyPrize(int money);
    const std::vector<engine::Ref<Chest>>& Chests() const { return chests; }
    int BestIndex() const { return bestIndex_; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;

private:
    void KeysCountChanged();
    void ShowMoreKeysButtons(bool fadeKeysFirst);
    void HideMoreKeysButtons(bool keysBack);
    void ShowClaimPrizeButtons(bool fadeKeysFirst);
    void PayAndOpenWin(int money);
    bool AllOpened() const;

    std::vector<engine::Ref<Chest>> chests;
    uikit::OwnedTween<engine::Sequence> moreKeysFadeSequence;
    uikit::OwnedTween<engine::Sequence> claimPrizeFadeSequence;
    int bestIndex_ = -1;
    bool claimed_ = false;
};

class ChestController final : public engine::Component {
public:
    bool printDebugInformation = false;
    engine::Event<> onOpen;
    engine::Event<> onClose;
    bool isOpen = true;

    void Toggle();

protected:
    void OnPointerClick(engine::PointerEventData&) override { Toggle(); }
};

}  // namespace game
