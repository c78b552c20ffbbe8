// game/screens/SkinsPage.h — the miners' skins: the page with its two tabs, one button per skin,
// the rotatable preview and the popup that celebrates a new skin.
//
// Contents: SkinsPage, BuySkinButton, NewSkinPanel.
//
// A locked skin's button asks for a rewarded "new_skin_reward_<name>" ad; each watched ad counts
// one towards the skin's price ("{0} / {1}"), and the last one opens the popup. An available
// skin's button selects it: the level settings' CurrentSkin (saved, so the choice outlives the
// process), every miner and the bonus tool repainted at once. While the page is open the game is
// frozen (time scale 0), the miners take no touches and forced interstitials wait; its own motion
// runs on real time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Animator;
class CanvasGroup;
class Image;
class MeshRenderer;
class Text;
struct PointerEventData;
struct Sprite;
}  // namespace engine

namespace game {

class SkinInfo;
class SkinsPage;

class NewSkinPanel final : public engine::Component {
public:
    // ---- Editor fields ----
    engine::Ref<engine::MeshRenderer> newSkinPreviewMesh;
    engine::Ref<engine::Image> newSkinPopup;
    // The skin's picture in the popup (screen UI draws over the 3D world, so the popup shows the
    // picture; the mesh, when set, gets the material as well).
    engine::Ref<engine::Image> newSkinPicture;
    // The 3D stage that shows the preview mesh; shown and hidden with the panel.
    engine::Ref<engine::GameObject> previewStage;

    void Open(const std::shared_ptr<SkinInfo>& newSkinInfo);
    void UpdatePopupBg(const engine::Sprite* newBg);
    void Close();

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnDestroy() override;

private:
    std::string shownSkin_;
    uikit::OwnedTween<> popupTweener;
};

class BuySkinButton final : public engine::Component {
public:
    static constexpr glm::vec4 kAvailableColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kLockedColor{0.5f, 0.5f, 0.5f, 1.0f};

    // ---- Editor fields ----
    engine::Ref<engine::Image> bgImage;
    engine::Ref<engine::Image> skinUIView;
    const engine::Sprite* defaultSprite = nullptr;
    const engine::Sprite* selectedSprite = nullptr;
    engine::Ref<engine::Text> adsViewedDisplay;
    engine::Ref<engine::GameObject> adsPanel;

    // With no skin the button hides itself.
    void Setup(std::shared_ptr<SkinInfo> skinInfo, SkinsPage* skinsPage);
    void Select();
    void UpdateView();

    const std::shared_ptr<SkinInfo>& Skin() const { return currentSkinInfo; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnAdWatched();
    std::shared_ptr<SkinInfo> currentSkinInfo;
    engine::Ref<SkinsPage> skinPage;
    uikit::OwnedTween<> punchTweener;
};

class SkinsPage final : public engine::Component {
public:
    enum class SkinsType { Default = 0, Legendary = 1 };
    static constexpr float kPreviewDragFactor = -0.3f;
    static constexpr float kPreviewMaxAngle = 45.0f;

    // ---- Editor fields ----
    engine::Ref<engine::GameObject> defaultPage;
    engine::Ref<engine::GameObject> legendaryPage;
    engine::Ref<NewSkinPanel> newSkinPanel;
    std::vector<engine::Ref<engine::MeshRenderer>> selectSkinPreviewMeshes;
    engine::Ref<engine::Animator> selectedPreviewModelAnimator;
    engine::Ref<engine::GameObject> selectedSkinPreviewModel;
    // The 3D stage of the preview model, shown while the page is open.
    engine::Ref<engine::GameObject> previewStage;
    // The page under this one (the HUD), hidden while this one is open: screen UI draws over the
    // 3D preview, so nothing of it may show through the preview's window.
    engine::Ref<engine::CanvasGroup> coveredPage;
    // The marks under the tab buttons: shown under the visible tab.
    engine::Ref<engine::GameObject> defaultTabMark;
    engine::Ref<engine::GameObject> legendaryTabMark;

    float previewModelAngle = 0.0f;
    SkinsType currentSkinsType = SkinsType::Default;
    float lastTimeScale = 1.0f;

    void Open();
    void Close();
    bool IsOpen() const;
    void ShowDefaultSkins();
    void ShowLegendarySkins();
    void RotatePreviewModel(engine::PointerEventData& eventData);
    // Turns the preview by a drag of `deltaX` screen pixels (the drag handler's step).
    void RotatePreviewBy(float deltaX);
    void UpdateBuySkinsButtonsView();
    void OpenNewSkinPanel(const std::shared_ptr<SkinInfo>& newSkinInfo, const engine::Sprite* bgSprite);
    void UpdateSelectSkinPreview(const std::shared_ptr<SkinInfo>& selectSkin);

    const std::vector<engine::Ref<BuySkinButton>>& DefaultButtons() const { return defaultButtons; }
    const std::vector<engine::Ref<BuySkinButton>>& LegendaryButtons() const { return legendaryButtons; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    void SetUpButtons();
    std::vector<engine::Ref<BuySkinButton>> defaultButtons;
    std::vector<engine::Ref<BuySkinButton>> legendaryButtons;
    bool setUp_ = false;
    float coveredAlpha_ = 1.0f;
};

// Turns the skins page's preview while the pointer drags over the element it sits on.
class SkinPreviewDragArea final : public engine::Component {
public:
    engine::Ref<SkinsPage> skinsPage;

protected:
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData& e) override;
};

}  // namespace game
