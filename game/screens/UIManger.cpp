/*
 * Switches between the full-screen pages of a level by fading them, and picks which one opens at
 * the start and after a win. Pages enter a shared list when constructed; the manager filters that
 * list to its own tree and sorts it into tree order. Awake must set up the pages before Start
 * opens the first, because Setup gives each its manager and the canvas group that the fade needs.
 * Opening a page first closes the others through the manager, so one page fades out while the next
 * fades in.
 */
#include "game/screens/UIManger.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Tool.h"
#include "game/screens/EarnedMoneyViewController.h"
#include "game/screens/PageBoss.h"
#include "game/screens/PageWin.h"
#include "game/screens/ToolUIView.h"

namespace game {

// ---- Page ------------------------------------------------------------------------------------

namespace {

// Holds every constructed Page, whichever tree it belongs to, in no useful order. The pointers are
// raw, and each page takes itself out in its destructor.
std::vector<Page*>& LivePages() {
    static std::vector<Page*> pages;
    return pages;
}

// The child of `ancestor` that `object` lies under (or is), and how many steps up that is.
int StepsUp(const engine::GameObject* object, const engine::GameObject* ancestor) {
    int steps = 0;
    // An object directly below the ancestor gives 1, the ancestor itself 0. If the ancestor is
    // never met, the count runs to the top of the tree.
    for (; object && object != ancestor; object = object->Parent()) ++steps;
    return steps;
}

std::size_t ChildIndex(const engine::GameObject& parent, const engine::GameObject* child) {
    std::size_t i = 0;
    while (i < parent.ChildCount() && parent.Child(i) != child) ++i;
    // Equals ChildCount when the child is not found.
    return i;
}

std::size_t ComponentIndex(const engine::GameObject& object, const engine::Component* component) {
    std::size_t i = 0;
    while (i < object.ComponentCount() && object.ComponentAt(i) != component) ++i;
    return i;
}

// Whether a walk of the tree from `root` (each object's components, then its children in order)
// meets `a` before `b`; both lie below `root`.
bool WalkMeetsFirst(const Page* a, const Page* b, const engine::GameObject* root) {
    const engine::GameObject* x = a->gameObject();
    const engine::GameObject* y = b->gameObject();
    // Two pages on one object are ordered by component position. A page compared with itself gives
    // false, as std::sort requires.
    if (x == y) return ComponentIndex(*x, a) < ComponentIndex(*x, b);
    // Lifts the deeper object until both are at the same depth. With x at depth 3 and y at depth
    // 1, x climbs to depth 2, and if its parent is then y, y is an ancestor and is met first.
    int dx = StepsUp(x, root), dy = StepsUp(y, root);
    // An object's own components come before everything below it.
    for (; dx > dy; --dx) {
        if (x->Parent() == y) return false;
        x = x->Parent();
    }
    for (; dy > dx; --dy) {
        if (y->Parent() == x) return true;
        y = y->Parent();
    }
    // Neither object is above the other here, so climbing in step ends at two different children
    // of one parent, and their order decides.
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    return ChildIndex(*x->Parent(), x) < ChildIndex(*y->Parent(), y);
}

}  // namespace

Page::Page() { LivePages().push_back(this); }

Page::Page(const Page& other)
    : Component(other), uiManager(other.uiManager), canvasGroup(other.canvasGroup), fadeTweener(other.fadeTweener) {
    // A copy needs its own entry: an implicit copy constructor would not add one, and
    // CloseAllPages would then miss the copied page.
    LivePages().push_back(this);
}

Page::~Page() {
    std::vector<Page*>& pages = LivePages();
    if (auto it = std::find(pages.begin(), pages.end(), this); it != pages.end()) {
        *it = pages.back();
        // The last entry has moved into the freed place, so nothing else shifts. This loses the
        // order, which is why CollectPages sorts.
        pages.pop_back();
    }
}

void Page::Setup(UIManger* manager) {
    uiManager = manager;
    engine::CanvasGroup* group = gameObject()->GetComponent<engine::CanvasGroup>();
    // A page without a canvas group gets one, so after Setup each page can fade.
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    canvasGroup = group;
}

engine::CanvasGroup* Page::Group() const { return canvasGroup.Get(); }

// Stays true during the fade-out, as the object is deactivated only when that fade completes.
bool Page::IsOpen() const { return gameObject()->ActiveSelf(); }

void Page::Open() {
    // This also closes the page being opened if it is still active. It must come before the
    // activation and the new fade below, which undo that close.
    if (UIManger* manager = uiManager.Get()) manager->CloseAllPages();
    gameObject()->SetActive(true);
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) {
        engine::Log::Warning(gameObject()->Name() + " has no page setup; opened without a fade.");
        OnOpened();
        return;
    }
    group->interactable = false;
    // Ends a fade-out left from Close, whose completion would deactivate the page just opened.
    fadeTweener.Stop();
    group->alpha = 0.0f;
    engine::Ref<Page> self(this);
    fadeTweener = engine::tween::Fade([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f,
                                      kFadeDuration)
                      .SetEase(engine::Ease::Linear)
                      .SetLink(group)
                      .SetOnComplete([self] {
                          Page* page = self.Get();
                          if (!page) return;
                          // Input is taken only at full opacity, and is switched on before
                          // OnOpened runs.
                          if (engine::CanvasGroup* g = page->canvasGroup.Get()) g->interactable = true;
                          page->OnOpened();
                      });
}

void Page::Close() {
    if (!gameObject()->ActiveSelf()) return;
    engine::CanvasGroup* group = canvasGroup.Get();
    fadeTweener.Stop();
    if (!group) {
        gameObject()->SetActive(false);
        return;
    }
    // Input ends at once, before the fade. The fade starts from the current alpha, so a page
    // closed at 0.5 on its way in goes down from 0.5.
    group->interactable = false;
    engine::Ref<engine::GameObject> object(gameObject());
    fadeTweener = engine::tween::Fade([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f,
                                      kFadeDuration)
                      .SetEase(engine::Ease::Linear)
                      .SetLink(group)
                      .SetOnComplete([object] {
                          if (engine::GameObject* o = object.Get()) o->SetActive(false);
                      });
}

void Page::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["open"] = IsOpen();
    out["fading"] = fadeTweener.IsPlaying();
}

// ---- UIManger --------------------------------------------------------------------------------

engine::RectTransform* UIManger::CanvasRectTransform() const { return canvasRectTransform.Get(); }
void UIManger::SetCanvasRectTransform(engine::RectTransform* rect) { canvasRectTransform = rect; }
EarnedMoneyViewController* UIManger::GetEarnedMoneyViewController() const { return earnedMoneyViewController.Get(); }
Page* UIManger::PageGameplayPage() const { return pageGameplay.Get(); }
PageWin* UIManger::GetPageWin() const { return pageWin.Get(); }
PageBoss* UIManger::GetPageBoss() const { return pageBoss.Get(); }

void UIManger::Awake() {
    canvasRectTransform = gameObject()->GetComponent<engine::RectTransform>();
    std::vector<Page*> pages;
    CollectPages(pages);
    for (Page* page : pages) page->Setup(this);
    // The ads manager shows this level's notice before an interstitial.
    AdsManager::SetInterstitialAdPopupLookup([](LevelManager& level) -> engine::GameObject* {
        // The lookup works from the level it is given and captures nothing, so it holds no pointer
        // to this manager. A level whose UI is another type gives null.
        auto* ui = dynamic_cast<UIManger*>(level.UI());
        return ui ? ui->InterstitialAdPopup.Get() : nullptr;
    });
}

void UIManger::Start() {
    LevelManager* level = LevelManager::Instance();
    Page* first = nullptr;
    if (level && level->CurrentLevelType == LevelType::Bonus) first = pageBonusLevel.Get();
    // A bonus level without a bonus page opens the gameplay page instead.
    if (!first) first = pageGameplay.Get();
    if (first) first->Open();
    if (level) level->OnWin.Add(this, &UIManger::OnWin);
}

void UIManger::OnWin() {
    const framework::DataContainer* data = Data();
    const int keys = data ? data->Keys() : 0;
    // Missing data counts as 0 keys. With 2 keys the win page opens, with 3 the chests page.
    Page* page = keys < 3 ? static_cast<Page*>(pageWin.Get()) : pageChests.Get();
    // Without a chests screen the win page still pays the level out.
    if (!page) page = pageWin.Get();
    if (page) page->Open();
}

bool UIManger::PlayAreaTakesTaps() const {
    const LevelManager* level = LevelManager::Instance();
    // Outside bonus levels taps always pass. In a bonus level they pass only while the page's
    // timer runs, so a missing page or timer blocks them.
    if (!level || level->CurrentLevelType != LevelType::Bonus) return true;
    const PageBonusLevel* page = pageBonusLevel.Get();
    const Timer* timer = page ? page->timer.Get() : nullptr;
    return timer && timer->IsRunning();
}

void UIManger::CloseAllPages() {
    // Taken out while pages close, so a page opening another one (which closes all again) gets
    // a list of its own.
    std::vector<Page*> pages = std::move(pageScratch_);
    pages.clear();
    CollectPages(pages);
    for (Page* page : pages) page->Close();
    pages.clear();
    // Handing the list back keeps its capacity for the next call. If a nested call has returned
    // its own list meanwhile, this one replaces it.
    pageScratch_ = std::move(pages);
}

void UIManger::CollectPages(std::vector<Page*>& out) const {
    const engine::GameObject* root = gameObject();
    // Pages are appended to what the caller already has, and only the new part is sorted.
    const std::size_t first = out.size();
    for (Page* page : LivePages()) {
        if (!page->IsAlive()) continue;
        const engine::GameObject* object = page->gameObject();
        while (object && object != root && object->IsAlive()) object = object->Parent();
        // The climb stops at the root, at a destroyed object or past the top; only the first means
        // the page belongs to this manager.
        if (object == root) out.push_back(page);
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [root](const Page* a, const Page* b) { return WalkMeetsFirst(a, b, root); });
}

ToolBadge* UIManger::SpawnToolView(Tool& tool) {
    engine::GameObject* original = toolUIViewTemplate.Get();
    if (!original) {
        engine::Log::Warning("UIManger: no tool badge template.");
        return nullptr;
    }
    // Without a container the badge goes directly under the manager's own object.
    engine::GameObject* parent = toolsViewContainer.Get() ? toolsViewContainer.Get() : gameObject();
    engine::GameObject* copy = engine::Instantiate(original, parent);
    copy->SetName("ToolBadge" + tool.gameObject()->Name());
    // Activated here whatever state the template is in, so the template itself can stay hidden in
    // the scene.
    copy->SetActive(true);
    auto* view = copy->GetComponent<ToolUIView>();
    // If the template carries no ToolUIView, the copy stays in the scene and the caller gets null.
    if (view) view->Setup(tool);
    return view;
}

void UIManger::ShowEarnedMoney(float count, engine::Transform& target) {
    if (EarnedMoneyViewController* c = earnedMoneyViewController.Get()) c->Show(count, target);
}

void UIManger::SpawnStackOfMoneys() {
    if (EarnedMoneyViewController* c = earnedMoneyViewController.Get()) c->SpawnStackOfMoneys();
}

}  // namespace game
