// game/screens/UIManger.h — the mining level's screen manager and the base of its pages.
//
// Contents: Page (fades a full-screen page in and out; one page open at a time), PageGameplay,
// UIManger (spelled so: finds its pages, opens the first one, opens the win or chests page on the
// win, spawns the per-slot badges, owns the floating incomes and the interstitial notice).
//
// Pages fade over 0.25 s of game time. Opening a page closes every other one first; a page becomes
// interactable only when its fade-in ends, and a closing page is deactivated when its fade-out ends.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "game/mining/LevelHooks.h"
#include "uikit/OwnedTween.h"

namespace engine {
class CanvasGroup;
class GameObject;
class RectTransform;
}  // namespace engine

namespace game {

class UIManger;
class EarnedMoneyViewController;
class PageWin;
class PageBoss;
class PageBonusLevel;

class Page : public engine::Component {
public:
    static constexpr float kFadeDuration = 0.25f;

    // Every page is on a process-wide list while it exists (copies made by Instantiate too), so
    // the manager finds its pages without walking the whole screen tree.
    Page();
    Page(const Page& other);
    Page& operator=(const Page&) = delete;
    ~Page() override;

    // Stores the manager and finds the page's group fade on the same object (adds one if missing).
    void Setup(UIManger* manager);
    virtual void Open();
    void Close();

    UIManger* Manager() const { return uiManager.Get(); }
    engine::CanvasGroup* Group() const;
    bool IsOpen() const;  // active, whether fading in or fully shown

    void Inspect(nlohmann::json& out) const override;

protected:
    // Runs when the fade-in ends.
    virtual void OnOpened() {}

    engine::Ref<UIManger> uiManager;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    uikit::OwnedTween<> fadeTweener;
};

class PageGameplay final : public Page {};

// The HUD's pages and the mining level's hooks (LevelUi). Set levelManager->ui to it.
class UIManger final : public LevelUi {
public:
    // ---- Editor fields ----
    engine::Ref<engine::GameObject> InterstitialAdPopup;
    engine::Ref<EarnedMoneyViewController> earnedMoneyViewController;
    engine::Ref<Page> pageGameplay;
    engine::Ref<PageBonusLevel> pageBonusLevel;
    engine::Ref<PageWin> pageWin;
    engine::Ref<Page> pageChests;  // the chests screen, when the level has one
    engine::Ref<PageBoss> pageBoss;
    engine::Ref<engine::GameObject> toolUIViewTemplate;  // carries a ToolUIView
    engine::Ref<engine::GameObject> toolsViewContainer;

    engine::RectTransform* CanvasRectTransform() const;
    void SetCanvasRectTransform(engine::RectTransform* rect);
    EarnedMoneyViewController* GetEarnedMoneyViewController() const;
    Page* PageGameplayPage() const;
    PageWin* GetPageWin() const;
    PageBoss* GetPageBoss() const;

    // ---- LevelUi ----
    ToolBadge* SpawnToolView(Tool& tool) override;
    void ShowEarnedMoney(float count, engine::Transform& target) override;
    void SpawnStackOfMoneys() override;
    // Closes every page below the canvas root, inactive ones included, in hierarchy order.
    void CloseAllPages() override;
    // Appends those pages to `out` in that order: the ones a walk of the tree below the root would
    // find (through living objects, on living components), found from the list of pages instead.
    void CollectPages(std::vector<Page*>& out) const;
    // A bonus level: only while the bonus page's countdown runs; any other level: always.
    bool PlayAreaTakesTaps() const override;

    // The level manager's OnWin: fewer than 3 keys open the win page, 3 or more the chests page.
    void OnWin();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::RectTransform> canvasRectTransform;
    std::vector<Page*> pageScratch_;  // CloseAllPages' list, kept with its memory
};

}  // namespace game
