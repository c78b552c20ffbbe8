/*
 * Runs the skin shop: a page with two tabs of skin buttons, a preview model turned by dragging,
 * and a popup for a newly unlocked skin. The page pairs its buttons with the skins in the level
 * settings, and a tap then either selects an available skin or plays a rewarded ad towards
 * unlocking it. The settings' current skin is the shared state: buttons compare themselves with it
 * whenever they redraw, so it has to change before they are refreshed. Opening the page freezes
 * game time and disables the tool slots, and closing it undoes both, so the two calls must stay
 * paired. The tweens here run on the real clock because of that freeze.
 */
#include "game/screens/SkinsPage.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "framework/services/InputController.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/SkinInfo.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"

namespace game {

namespace {

// Null while there is no level manager, so callers check the result before using it.
LevelSettings* Settings() {
    const LevelManager* level = LevelManager::Instance();
    return level ? level->Settings() : nullptr;
}

// Compares the shared pointers, not the names, so two separate objects describing the same skin
// would not match. A null skin is never current, even when no skin is selected.
bool IsCurrent(const std::shared_ptr<SkinInfo>& skin) {
    const LevelSettings* settings = Settings();
    return settings && skin && settings->CurrentSkin == skin;
}

// Takes a member function pointer so that Open and Close share one walk over the slots. Empty
// slots are skipped, and without a level or tools controller nothing happens.
void ForEachSlot(void (Tool::*step)()) {
    const LevelManager* level = LevelManager::Instance();
    const ToolsController* tools = level ? level->GetToolsController() : nullptr;
    if (!tools) return;
    for (const auto& ref : tools->Tools())
        if (Tool* slot = ref.Get()) (slot->*step)();
}

}  // namespace

// ==== NewSkinPanel ===============================================================================

void NewSkinPanel::Open(const std::shared_ptr<SkinInfo>& newSkinInfo) {
    gameObject()->SetActive(true);
    if (engine::GameObject* stage = previewStage.Get()) stage->SetActive(true);
    shownSkin_ = newSkinInfo ? newSkinInfo->Name() : std::string();
    // A skin without a material or picture leaves the one from the previous opening in place.
    if (engine::MeshRenderer* mesh = newSkinPreviewMesh.Get(); mesh && newSkinInfo && newSkinInfo->SkinM())
        mesh->SetSharedMaterial(newSkinInfo->SkinM());
    if (engine::Image* picture = newSkinPicture.Get(); picture && newSkinInfo && newSkinInfo->SkinUIView())
        picture->SetSprite(newSkinInfo->SkinUIView());
    engine::Image* popup = newSkinPopup.Get();
    if (!popup) return;
    engine::Transform* t = &popup->transform();
    // Stopped before the new tween starts, so that a pop still running does not write the same
    // scale.
    popupTweener.Stop();
    // The scale goes from 0 to 1 in 0.3 s, and OutBack carries it slightly past 1 before it
    // settles. On scaled time the popup would stay at zero size, because the skins page holds the
    // time scale at 0.
    popupTweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f), glm::vec3(1.0f), 0.3f)
                       .SetEase(engine::Ease::OutBack)
                       .SetClock(engine::TweenClock::Real)
                       .SetLink(popup);
}

// A null background keeps the sprite already shown.
void NewSkinPanel::UpdatePopupBg(const engine::Sprite* newBg) {
    if (engine::Image* popup = newSkinPopup.Get(); popup && newBg) popup->SetSprite(newBg);
}

// Stopping the tween may leave the popup half scaled, which is harmless because the next Open
// starts again from 0.
void NewSkinPanel::Close() {
    popupTweener.Stop();
    if (engine::GameObject* stage = previewStage.Get()) stage->SetActive(false);
    gameObject()->SetActive(false);
}

void NewSkinPanel::OnDestroy() { popupTweener.Stop(); }

void NewSkinPanel::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["skin"] = shownSkin_;
}

// ==== BuySkinButton ==============================================================================

void BuySkinButton::Awake() {
    if (auto* button = gameObject()->GetComponent<engine::Button>()) button->onClick.Add(this, &BuySkinButton::Select);
}

// A null skin means the tab has more buttons than skins, and the spare button hides itself.
void BuySkinButton::Setup(std::shared_ptr<SkinInfo> skinInfo, SkinsPage* skinsPage) {
    if (!skinInfo) {
        gameObject()->SetActive(false);
        return;
    }
    // The parameter is empty after the move, so everything below reads the member.
    currentSkinInfo = std::move(skinInfo);
    skinPage = skinsPage;
    if (engine::Image* picture = skinUIView.Get(); picture && currentSkinInfo->SkinUIView())
        picture->SetSprite(currentSkinInfo->SkinUIView());
    // The button that holds the current skin pushes it to the preview, which gives the page its
    // initial preview during set-up.
    if (IsCurrent(currentSkinInfo) && skinsPage) skinsPage->UpdateSelectSkinPreview(currentSkinInfo);
    UpdateView();
}

// Redraws from the skin's present state, so it can be called at any time. With 1 ad watched of 3
// needed the text reads "1 / 3", and the ads badge shows for as long as the skin is unavailable.
void BuySkinButton::UpdateView() {
    const SkinInfo* skin = currentSkinInfo.get();
    if (!skin) return;
    const bool available = skin->IsAvailable();
    if (engine::Image* picture = skinUIView.Get()) picture->color = available ? kAvailableColor : kLockedColor;
    if (engine::Image* bg = bgImage.Get()) {
        const engine::Sprite* sprite = IsCurrent(currentSkinInfo) ? selectedSprite : defaultSprite;
        if (sprite) bg->SetSprite(sprite);
    }
    if (engine::Text* text = adsViewedDisplay.Get())
        text->SetText(engine::FormatComposite("{0} / {1}", {skin->AdsViewed(), skin->AdsForAvailable()}));
    if (engine::GameObject* badge = adsPanel.Get()) badge->SetActive(!available);
}

void BuySkinButton::Select() {
    if (!currentSkinInfo) return;
    if (currentSkinInfo->IsAvailable()) {
        punchTweener.Stop();
        engine::Transform* t = &transform();
        // A tap during an earlier punch would otherwise start from a displaced scale and settle
        // there, so the scale returns to 1 first.
        t->SetLocalScale(glm::vec3(1.0f));
        punchTweener = engine::tween::Punch([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                            glm::vec3(0.15f), 0.25f, 10, 1.0f)
                           .SetClock(engine::TweenClock::Real)
                           .SetLink(gameObject());
        LevelManager* level = LevelManager::Instance();
        // Selection comes before the refreshes below, since the buttons find their highlight by
        // comparing with the settings' current skin.
        if (LevelSettings* settings = Settings()) settings->SelectSkin(currentSkinInfo);
        if (ToolsController* tools = level ? level->GetToolsController() : nullptr) tools->UpdateSkins();
        if (BonusTool* bonus = level ? level->GetBonusTool() : nullptr) bonus->TryUpdateSkin();
        if (SkinsPage* page = skinPage.Get()) {
            // Refreshes the whole page rather than this button alone, because the previously
            // selected button must lose its highlight too.
            page->UpdateBuySkinsButtonsView();
            page->UpdateSelectSkinPreview(currentSkinInfo);
        }
        return;
    }
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Error("BuySkinButton: no ads manager; the skin cannot be unlocked.");
        return;
    }
    // The ad finishes later, when the button may already be gone, so the callback holds a handle
    // and checks it instead of capturing a raw pointer.
    engine::Ref<BuySkinButton> self(this);
    ads->ShowRewardAd(
        [self] {
            if (BuySkinButton* button = self.Get()) button->OnAdWatched();
        },
        AdPlacement::NewSkinReward(currentSkinInfo->Name()));
}

// Counts one more ad and opens the popup if that made the skin available: with 3 needed, going
// from 2 to 3. It does not select the skin; that takes another tap.
void BuySkinButton::OnAdWatched() {
    if (!currentSkinInfo) return;
    currentSkinInfo->SetAdsViewed(currentSkinInfo->AdsViewed() + 1);
    UpdateView();
    if (currentSkinInfo->IsAvailable())
        if (SkinsPage* page = skinPage.Get()) page->OpenNewSkinPanel(currentSkinInfo, defaultSprite);
}

void BuySkinButton::OnDestroy() { punchTweener.Stop(); }

void BuySkinButton::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    if (!currentSkinInfo) {
        out["skin"] = nullptr;
        return;
    }
    out["skin"] = currentSkinInfo->Name();
    out["available"] = currentSkinInfo->IsAvailable();
    out["adsViewed"] = currentSkinInfo->AdsViewed();
    out["adsForAvailable"] = currentSkinInfo->AdsForAvailable();
    out["selected"] = IsCurrent(currentSkinInfo);
}

// ==== SkinsPage ==================================================================================

void SkinsPage::Awake() { SetUpButtons(); }

// Reached from both Awake and Open, whichever comes first, and the flag lets it run once. The
// level settings must therefore exist by the first call, as the pairing is not repeated.
void SkinsPage::SetUpButtons() {
    if (setUp_) return;
    setUp_ = true;
    const LevelSettings* settings = Settings();
    auto setUpTab = [this, settings](engine::GameObject* tab, std::vector<engine::Ref<BuySkinButton>>& buttons,
                                     bool legendary) {
        buttons.clear();
        if (!tab) return;
        std::vector<BuySkinButton*> found;
        tab->GetComponentsInChildren(found, true);
        // Static, so the reference below has a lasting empty list to bind to when there are no
        // settings.
        static const std::vector<std::shared_ptr<SkinInfo>> kNone;
        const auto& skins = !settings ? kNone : legendary ? settings->LegendarySkins() : settings->DefaultSkins();
        for (std::size_t i = 0; i < found.size(); ++i) {
            buttons.emplace_back(found[i]);
            // Pairs by index: with 6 buttons and 4 skins, buttons 4 and 5 receive null and hide.
            // Skins beyond the last button are not shown.
            found[i]->Setup(i < skins.size() ? skins[i] : nullptr, this);
        }
    };
    setUpTab(defaultPage.Get(), defaultButtons, false);
    setUpTab(legendaryPage.Get(), legendaryButtons, true);
    ShowDefaultSkins();
}

void SkinsPage::ShowDefaultSkins() {
    currentSkinsType = SkinsType::Default;
    if (engine::GameObject* page = defaultPage.Get()) page->SetActive(true);
    if (engine::GameObject* page = legendaryPage.Get()) page->SetActive(false);
    if (engine::GameObject* mark = defaultTabMark.Get()) mark->SetActive(true);
    if (engine::GameObject* mark = legendaryTabMark.Get()) mark->SetActive(false);
}

void SkinsPage::ShowLegendarySkins() {
    currentSkinsType = SkinsType::Legendary;
    if (engine::GameObject* page = defaultPage.Get()) page->SetActive(false);
    if (engine::GameObject* page = legendaryPage.Get()) page->SetActive(true);
    if (engine::GameObject* mark = defaultTabMark.Get()) mark->SetActive(false);
    if (engine::GameObject* mark = legendaryTabMark.Get()) mark->SetActive(true);
}

// The object's own active flag is the open state; no separate flag has to be kept in step.
bool SkinsPage::IsOpen() const { return gameObject()->ActiveSelf(); }

void SkinsPage::Open() {
    if (IsOpen()) return;  // a second open would store the frozen time scale as the one to restore
    gameObject()->SetActive(true);
    SetUpButtons();
    UpdateBuySkinsButtonsView();
    if (engine::GameObject* stage = previewStage.Get()) stage->SetActive(true);
    if (engine::CanvasGroup* covered = coveredPage.Get()) {
        // Remembered so that Close can give the covered page back its own alpha rather than assume
        // 1.
        coveredAlpha_ = covered->alpha;
        covered->alpha = 0.0f;
    }
    ForEachSlot(&Tool::DisableInteract);
    // Must be read before the freeze on the next line: a scale of 1 is stored, 0 is set, and Close
    // puts 1 back.
    lastTimeScale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0.0f);
    if (AdsManager* ads = AdsManager::Instance()) ads->PauseInterstitialDelay();
}

// The guard keeps a second call from restoring a stored alpha and time scale that may be out of
// date.
void SkinsPage::Close() {
    if (!IsOpen()) return;
    // An open popup is closed along with the page, so it does not reappear the next time the page
    // opens.
    if (NewSkinPanel* panel = newSkinPanel.Get(); panel && panel->gameObject()->ActiveSelf()) panel->Close();
    if (engine::GameObject* stage = previewStage.Get()) stage->SetActive(false);
    if (engine::CanvasGroup* covered = coveredPage.Get()) covered->alpha = coveredAlpha_;
    gameObject()->SetActive(false);
    ForEachSlot(&Tool::EnableInteract);
    engine::Time::SetTimeScale(lastTimeScale);
    if (AdsManager* ads = AdsManager::Instance()) ads->ResumeInterstitialDelay();
}

// The drag distance comes from the input controller, not from the event. Without a controller it
// is 0 and the angle stays as it was.
void SkinsPage::RotatePreviewModel(engine::PointerEventData&) {
    const framework::IInputController* input = framework::InputController::Instance();
    RotatePreviewBy(input ? input->GetMouseData().FrameDragDelta().x : 0.0f);
}

void SkinsPage::RotatePreviewBy(float deltaX) {
    // The stored angle itself is clamped, so dragging on past the limit builds up no excess and a
    // drag the other way turns the model at once.
    previewModelAngle = std::clamp(previewModelAngle + kPreviewDragFactor * deltaX, -kPreviewMaxAngle, kPreviewMaxAngle);
    if (engine::GameObject* model = selectedSkinPreviewModel.Get())
        model->transform().SetLocalEulerAngles({0.0f, previewModelAngle, 0.0f});
}

// Covers the hidden tab as well, since the skin losing its highlight may be there. Buttons without
// a skin return early from their own update.
void SkinsPage::UpdateBuySkinsButtonsView() {
    for (const auto* list : {&defaultButtons, &legendaryButtons})
        for (const auto& ref : *list)
            if (BuySkinButton* button = ref.Get()) button->UpdateView();
}

void SkinsPage::OpenNewSkinPanel(const std::shared_ptr<SkinInfo>& newSkinInfo, const engine::Sprite* bgSprite) {
    if (NewSkinPanel* panel = newSkinPanel.Get()) {
        panel->Open(newSkinInfo);
        panel->UpdatePopupBg(bgSprite);
    }
    PlaySfx(&framework::SFXManager::BuyToolClip);
}

// Called during button set-up and after a selection. A skin without a material leaves the meshes
// unchanged, but the spin still plays.
void SkinsPage::UpdateSelectSkinPreview(const std::shared_ptr<SkinInfo>& selectSkin) {
    if (!selectSkin) return;
    for (const auto& ref : selectSkinPreviewMeshes)
        if (engine::MeshRenderer* mesh = ref.Get(); mesh && selectSkin->SkinM()) mesh->SetSharedMaterial(selectSkin->SkinM());
    if (engine::Animator* animator = selectedPreviewModelAnimator.Get()) animator->SetTrigger("Spin");
}

void SkinsPage::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["open"] = IsOpen();
    out["tab"] = currentSkinsType == SkinsType::Default ? "Default" : "Legendary";
    out["previewModelAngle"] = previewModelAngle;
    out["lastTimeScale"] = lastTimeScale;
    const LevelSettings* settings = Settings();
    // Reports null when there are no settings or no skin is selected.
    out["currentSkin"] = settings && settings->CurrentSkin ? nlohmann::json(settings->CurrentSkin->Name()) : nlohmann::json(nullptr);
}

// ==== SkinPreviewDragArea ========================================================================

void SkinPreviewDragArea::OnDrag(engine::PointerEventData& e) {
    if (SkinsPage* page = skinsPage.Get()) page->RotatePreviewModel(e);
}

}  // namespace game
