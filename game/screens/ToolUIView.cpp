/*
 * Places a screen element over a followed world object and shows that object's level there, with a
 * timed button that trades a rewarded ad for one more level. Setup is the entry point: it hands
 * the slot to the display beside it, shows the display and subscribes to level changes; before
 * Initialize the display neither moves nor shows. From then on Update projects the followed point,
 * skipping frames whose inputs match the last placement. Growing and shrinking the button share
 * one tween handle, so each stops the other, while a second tween runs the countdown and ends by
 * hiding the button.
 */
#include "game/screens/ToolUIView.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/helpers/CanvasExtensions.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/Tool.h"

namespace game {

// ---- AboveTargetDisplay ------------------------------------------------------------------------

void AboveTargetDisplay::Awake() { rect = gameObject()->GetComponent<engine::RectTransform>(); }

void AboveTargetDisplay::Initialize(engine::Transform* followed, bool destroy) {
    // A null transform leaves the target empty, which UpdatePosition treats like a target that has
    // been destroyed.
    target = followed ? followed->Owner() : nullptr;
    destroyWithTarget = destroy;
    initialized = true;
}

glm::vec2 AboveTargetDisplay::ViewportAnchor(glm::vec3 p, bool doNotGoBeyondTheScreen, glm::vec2 offset) {
    glm::vec2 anchor(p.x, p.y);
    // With the flag off the point passes through as it is, and viewOffset plays no part.
    if (doNotGoBeyondTheScreen) {
        // Behind the camera the projection comes out mirrored, so the sign is turned before
        // clamping. With no offset, p = (1.5, 0.5, -1) becomes (-1.5, -0.5) and is clamped to
        // (0.04, 0.04), the lower left corner.
        if (p.z < 0.0f) anchor = -anchor;
        anchor.x = std::clamp(anchor.x + offset.x, 0.04f, 0.96f);
        anchor.y = std::clamp(anchor.y + offset.y, 0.04f, 0.96f);
    }
    return anchor;
}

bool AboveTargetDisplay::PlacedFrom::operator==(const PlacedFrom& o) const {
    // Eight 4-byte fields sit beside the camera key: three for world, two for viewOffset and three
    // single ones. Adding a field breaks this assertion until the count is raised, and padding
    // would put undefined bytes into the memcmp.
    static_assert(sizeof(PlacedFrom) == sizeof(engine::Camera::ProjectionKey) + 8 * 4, "no padding");
    return std::memcmp(this, &o, sizeof o) == 0;
}

void AboveTargetDisplay::UpdatePosition() {
    if (!initialized) return;
    engine::GameObject* followed = target.Get();
    if (!followed) {
        if (destroyWithTarget) engine::Destroy(gameObject());
        return;
    }
    engine::RectTransform* r = rect.Get();
    if (!r) return;
    // A placement reads the point, the main camera and the screen, the canvas's scale (with the
    // screen's size it is the whole of the canvas's frame), and the element with everything above
    // it: its anchors, its parent's frame and the Transforms between. While all of that is bitwise
    // what the last placement read, placing again would set the same anchors and move nothing.
    // (The top canvas stays the one found while nothing above changed.)
    const bool aboveUnchanged = placedAt_ != 0 && gameObject()->UnchangedSince(placedAt_);
    // The search for the top canvas runs only after something above the element has changed, or
    // before the first placement.
    if (!aboveUnchanged) placedCanvas_ = r->RootCanvas();
    const engine::Camera* camera = engine::Camera::Main();
    const engine::Canvas* canvas = placedCanvas_.Get();
    // Zeroed first, so that without a camera the key compares equal from frame to frame; hasCamera
    // tells that state from a real key.
    PlacedFrom now{};
    const glm::vec3 world = followed->transform().Position() + offset;
    std::memcpy(now.world, &world, sizeof now.world);
    if (camera) now.view = camera->KeyOfProjection();
    now.hasCamera = camera != nullptr;
    now.canvasScale = canvas ? canvas->ScaleFactor() : 0.0f;
    now.doNotGoBeyondTheScreen = DoNotGoBeyondTheScreen;
    std::memcpy(now.viewOffset, &viewOffset, sizeof now.viewOffset);
    // All three must hold to skip: nothing changed in the element or above it, the inputs are
    // bitwise equal, and frame caches are on. With the caches off, every call places again.
    if (aboveUnchanged && now == placedFrom_ && engine::FrameCaches::Enabled()) return;
    // A point that cannot be projected leaves the anchors where they were. The inputs are still
    // recorded below, so the projection is tried again only when one of them changes.
    if (const std::optional<glm::vec3> p = framework::GetAnchorFromWorldPosition(world, *r)) {
        const glm::vec2 anchor = ViewportAnchor(*p, DoNotGoBeyondTheScreen, viewOffset);
        r->SetAnchors(anchor, anchor);
    }
    placedFrom_ = now;
    // Read after SetAnchors, so the change made by this placement does not count as a change on
    // the next frame.
    placedAt_ = engine::GameObject::UiChangeCount();
}

bool AboveTargetDisplay::TargetBehindTheScreen() const {
    const engine::RectTransform* r = rect.Get();
    if (!r) return false;
    const glm::vec2 a = r->AnchorMin();
    // These limits lie just inside the 0.04 to 0.96 range that ViewportAnchor clamps to, so an
    // element held at the edge counts as off screen: an anchor x of 0.96 gives true, 0.95 exactly
    // gives false.
    return a.x > 0.95f || a.x < 0.05f || a.y > 0.95f || a.y < 0.05f;
}

void AboveTargetDisplay::Show() {
    if (!initialized) {
        engine::Log::Warning(gameObject()->Name() + " is not initialized");
        return;
    }
    gameObject()->SetActive(true);
    if (!AnimationEnabled) return;
    // Stops a Hide still under way, whose completion would deactivate the object again.
    scaleTweener.Stop();
    engine::Transform* t = &transform();
    scaleTweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f), glm::vec3(1.0f),
                                         animDuration)
                       .SetEase(engine::Ease::OutBack)
                       .SetLink(gameObject());
}

void AboveTargetDisplay::Hide() {
    if (!initialized) {
        engine::Log::Warning(gameObject()->Name() + " is not initialized");
        return;
    }
    if (!AnimationEnabled) {
        gameObject()->SetActive(false);
        return;
    }
    scaleTweener.Stop();
    engine::Transform* t = &transform();
    // The completion holds a Ref rather than a raw pointer, and does nothing if the object is gone
    // by then.
    engine::Ref<engine::GameObject> object(gameObject());
    scaleTweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(1.0f), glm::vec3(0.0f),
                                         animDuration)
                       .SetEase(engine::Ease::InBack)
                       .SetLink(gameObject())
                       .SetOnComplete([object] {
                           if (engine::GameObject* o = object.Get()) o->SetActive(false);
                       });
}

// ---- ToolUIView --------------------------------------------------------------------------------

void ToolUIView::Awake() {
    if (engine::Button* b = upgradeButton.Get()) {
        b->onClick.Add(this, &ToolUIView::TryUpgrade);
        b->interactable = false;
        b->gameObject()->SetActive(false);
    }
}

void ToolUIView::Setup(Tool& slot) {
    tool = &slot;
    if (auto* display = gameObject()->GetComponent<AboveTargetDisplay>()) {
        // Passing true makes the badge destroy itself once its slot is gone.
        display->Initialize(&slot.transform(), true);
        display->Show();
    }
    slot.OnLevelChanged.Add(this, &ToolUIView::OnToolLevelChanged);
    // Called once by hand, as the event reports only later changes and the label needs the current
    // level now.
    OnToolLevelChanged();
}

void ToolUIView::OnToolLevelChanged() {
    const Tool* slot = tool.Get();
    const int level = slot ? slot->Level() : 0;
    engine::Text* label = levelView.Get();
    // Level 0 stands for an empty slot as well as a missing one. Both tweens stop here, otherwise
    // the growth could still make the button pressable or the countdown start another shrink.
    if (level == 0) {
        if (label) label->gameObject()->SetActive(false);
        upgradeButtonHideTween.Stop();
        if (engine::Button* b = upgradeButton.Get()) {
            buttonScaleTweener.Stop();
            b->interactable = false;
            b->gameObject()->SetActive(false);
        }
        return;
    }
    // The slot is not null past this point, because a null slot gives level 0 and has returned
    // above.
    if (label) {
        label->gameObject()->SetActive(true);
        // The top level reads as such: nothing more to merge towards.
        label->SetText(level >= slot->MaxLvl() ? std::string("MAX") : engine::FormatComposite("Lvl {0}", {level}));
    }
}

// Calling this again while the button is up restarts both the growth and the countdown. The button
// takes presses only once it has grown to full size.
void ToolUIView::ShowUpgradeButton() {
    engine::Button* b = upgradeButton.Get();
    if (!b) return;
    buttonScaleTweener.Stop();
    b->gameObject()->SetActive(true);
    engine::Transform* t = &b->transform();
    engine::Ref<engine::Button> ref(b);
    buttonScaleTweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f),
                                               glm::vec3(upgradeButtonScale), 0.35f)
                             .SetEase(engine::Ease::OutBack)
                             .SetLink(b)
                             .SetOnComplete([ref] {
                                 if (engine::Button* button = ref.Get()) button->interactable = true;
                             });
    // The countdown starts together with the growth, so the 0.35 s of growing are part of the 4 s
    // delay. The fill falls evenly: after 1 s it stands at 0.75.
    upgradeButtonHideTween.Stop();
    engine::Ref<engine::Image> fill = upgradeButtonTimerFill;
    engine::Ref<ToolUIView> self(this);
    upgradeButtonHideTween = engine::tween::FromTo(
                                 [fill](float v) {
                                     if (engine::Image* image = fill.Get()) image->SetFillAmount(v);
                                 },
                                 1.0f, 0.0f, upgradeButtonHideDelay)
                                 .SetEase(engine::Ease::Linear)
                                 .SetLink(gameObject())
                                 .SetOnComplete([self] {
                                     if (ToolUIView* view = self.Get()) view->HideUpgradeButton();
                                 });
}

void ToolUIView::HideUpgradeButton() {
    engine::Button* b = upgradeButton.Get();
    if (!b) return;
    buttonScaleTweener.Stop();
    engine::Transform* t = &b->transform();
    engine::Ref<engine::Button> ref(b);
    // Starts from the scale the button has now, so hiding it halfway through its growth causes no
    // jump.
    buttonScaleTweener = engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                           glm::vec3(0.0f), 0.25f)
                             .SetEase(engine::Ease::InBack)
                             .SetLink(b)
                             .SetOnComplete([ref] {
                                 if (engine::Button* button = ref.Get()) {
                                     button->interactable = false;
                                     button->gameObject()->SetActive(false);
                                 }
                             });
}

void ToolUIView::TryUpgrade() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Warning(gameObject()->Name() + ": no ads manager, so the miner's upgrade cannot be paid for with an ad");
        return;
    }
    // The reward may arrive after the badge has been destroyed with its slot; the Ref then reads
    // null and the upgrade is dropped.
    engine::Ref<ToolUIView> self(this);
    ads->ShowRewardAd(
        [self] {
            if (ToolUIView* view = self.Get()) view->Upgrade();
        },
        AdPlacement::UpgradeToolLevel);
}

void ToolUIView::Upgrade() {
    if (Tool* slot = tool.Get()) slot->UpgradeLevel();
    HideUpgradeButton();
}

Tool* ToolUIView::GetTool() const { return tool.Get(); }

void ToolUIView::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    const Tool* slot = tool.Get();
    out["toolLevel"] = slot ? slot->Level() : 0;
    out["upgradeOffered"] = upgradeButton.Get() && upgradeButton->gameObject()->ActiveSelf();
}

}  // namespace game
