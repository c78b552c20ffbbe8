/*
 * Keeps small HUD views in step with the wallet, the level and the current block group. The wallet
 * and key views draw once in Start, then redraw when a change event calls their update method,
 * while the progress bar is polled in FixedUpdate. A wallet view notes in subscribed_ that its
 * handler was added, and OnDestroy removes the handler on that condition. MoneyView also remembers
 * the last balance it handled, so each event can be turned into a signed difference for the
 * floating label.
 */
#include "game/screens/HudViews.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/PrefsValueManager.h"
#include "uikit/FloatingText.h"
#include "uikit/Theme.h"

namespace game {

namespace {
// Fills an unset reference from the view's own object; a reference that already resolves is kept.
template <class T>
void TakeOwn(engine::Ref<T>& field, engine::GameObject* object) {
    if (!field.Get()) field = object->GetComponent<T>();
}
}  // namespace

// ---- LevelNumberView ---------------------------------------------------------------------------

void LevelNumberView::Awake() {
    TakeOwn(lvlDisplay, gameObject());
    // An empty format falls back to the bare number. With 4 completed levels the text shows 5.
    if (engine::Text* text = lvlDisplay.Get())
        text->SetText(engine::FormatComposite(format.empty() ? "{0}" : format, {CompletedLevels() + 1}));
}

// ---- BlocksCountView ---------------------------------------------------------------------------

void BlocksCountView::Awake() { TakeOwn(textDisplay, gameObject()); }

void BlocksCountView::Start() {
    // The first draw is explicit because the event reports later changes, not the count already
    // held.
    UpdateBlocksCountDisplay();
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) {
        wallet->OnBlocksCountChanged.Add(this, &BlocksCountView::UpdateBlocksCountDisplay);
        subscribed_ = true;
    }
}

void BlocksCountView::OnDestroy() {
    // The flag covers a view destroyed before Start ran or started without a wallet: there is no
    // handler to remove then.
    if (PrefsValueManager* wallet = PrefsValueManager::Instance(); wallet && subscribed_)
        wallet->OnBlocksCountChanged.Remove(this, &BlocksCountView::UpdateBlocksCountDisplay);
}

void BlocksCountView::UpdateBlocksCountDisplay() {
    const PrefsValueManager* wallet = PrefsValueManager::Instance();
    if (engine::Text* text = textDisplay.Get(); text && wallet)
        text->SetText(LevelManager::GetNumberAbbreviations(wallet->BlocksCount()));
}

// ---- ProgressBarView ---------------------------------------------------------------------------

float ProgressBarView::Progress(float currentHealth, float totalHealth) {
    // Without this test a group with no health would divide zero by zero and hand NaN to the fill.
    if (totalHealth == 0.0f) return 0.0f;
    // With 200 health in total and 50 left this gives 0.75. The clamp holds the bar within its
    // ends if current health goes below zero or above the total.
    return std::clamp((totalHealth - currentHealth) / totalHealth, 0.0f, 1.0f);
}

void ProgressBarView::FixedUpdate() {
    const LevelManager* level = LevelManager::Instance();
    const BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr;
    engine::Image* fill = fillImage.Get();
    if (!group || !fill) return;
    fill->SetFillAmount(Progress(group->CurrentBlocksHealth(), group->TotalBlocksHealth()));
}

// ---- MoneyView ---------------------------------------------------------------------------------

void MoneyView::Awake() { TakeOwn(textDisplay, gameObject()); }

void MoneyView::Start() {
    PrefsValueManager* wallet = PrefsValueManager::Instance();
    if (!wallet) return;
    // The starting balance is taken before subscribing, so the first change is measured from it
    // and not from 0.
    prevMoneyCount = wallet->Money();
    if (engine::Text* text = textDisplay.Get()) text->SetText(LevelManager::GetNumberAbbreviations(prevMoneyCount));
    wallet->OnMoneyCountChanged.Add(this, &MoneyView::UpdateMoneyCountView);
    subscribed_ = true;
}

void MoneyView::OnDestroy() {
    if (PrefsValueManager* wallet = PrefsValueManager::Instance(); wallet && subscribed_)
        wallet->OnMoneyCountChanged.Remove(this, &MoneyView::UpdateMoneyCountView);
}

void MoneyView::UpdateMoneyCountView() {
    const PrefsValueManager* wallet = PrefsValueManager::Instance();
    if (!wallet) return;
    const int money = wallet->Money();
    if (engine::Text* text = textDisplay.Get()) text->SetText(LevelManager::GetNumberAbbreviations(money));
    // Widened before subtracting, because the difference of two ints can overflow an int.
    const std::int64_t difference = std::int64_t{money} - prevMoneyCount;
    // An event that leaves the balance unchanged refreshes the text but floats no label.
    if (difference == 0) return;
    ShowChange(difference);
    prevMoneyCount = money;
}

void MoneyView::ShowChange(std::int64_t difference) {
    uikit::FloatingTextSpawner* spawner = floatingTextSpawner.Get();
    if (!spawner) return;
    uikit::FloatingText* last = shownChange_.Get();
    // Joining is for a label early on its way; a late one fades out and a new one starts.
    const engine::Tween& move = last ? last->MoveTween() : engine::Tween();
    const float duration = move.Duration();
    // A move that has finished or never started counts as having no time left, so its label cannot
    // be joined.
    const float remaining = move.IsPlaying() ? duration - move.Elapsed() : 0.0f;
    // A label is joined while more than 40% of its move remains. In a 1 s move, a change at 0.5 s
    // joins it, and one at 0.7 s starts a new label.
    const bool onItsWay = last && last->gameObject()->ActiveSelf() && remaining > 0.4f * duration;
    // Joining +5 with +7 shows "+12"; a new label starts its sum from the new difference alone.
    shownSum_ = onItsWay ? shownSum_ + difference : difference;
    // The sign and digits written straight into one buffer (the text std::to_string gives, with a
    // "+" before a gain), so a change shown every strike builds no temporaries.
    char digits[24];
    // A 64-bit value takes at most 20 characters with its sign, so 24 suffice. to_chars writes no
    // terminator, which is why the string is built from the two pointers.
    char* end = digits;
    if (shownSum_ > 0) *end++ = '+';
    end = std::to_chars(end, digits + sizeof digits, shownSum_).ptr;
    const std::string label(digits, end);
    // A gain and a loss that cancel out give a plain "0" in the gain colour.
    const glm::vec4 colour = shownSum_ >= 0 ? uikit::theme::kGain : uikit::theme::kLoss;
    if (onItsWay) {
        last->Initialize(label, colour);
        last->FadeTo(1.0f, 0.0f, remaining, spawner->fadeEase);  // gone when its move ends
        return;
    }
    shownChange_ = spawner->Spawn(label, colour);
}

// ---- KeysCountDisplay --------------------------------------------------------------------------

void KeysCountDisplay::Awake() {
    // A list that was already filled is kept, since its order decides which picture lights first.
    if (!keyImages.empty()) return;
    std::vector<engine::Image*> images;
    gameObject()->GetComponentsInChildren(images, false);
    for (engine::Image* image : images) keyImages.emplace_back(image);
}

void KeysCountDisplay::Start() {
    UpdateKeyCountDisplay();
    if (LevelManager* level = LevelManager::Instance())
        level->OnKeysCountChanged.Add(this, &KeysCountDisplay::UpdateKeyCountDisplay);
}

void KeysCountDisplay::UpdateKeyCountDisplay() {
    const framework::DataContainer* data = Data();
    const int keys = data ? data->Keys() : 0;
    // With 2 keys and 3 pictures, indices 0 and 1 are lit and index 2 is unlit. Surplus keys light
    // nothing further, and missing data counts as 0 keys.
    for (std::size_t i = 0; i < keyImages.size(); ++i)
        if (engine::Image* image = keyImages[i].Get()) image->color = static_cast<int>(i) < keys ? uikit::theme::kText : uikit::theme::kUnlit;
}

// ---- GemsCounterView ---------------------------------------------------------------------------

void GemsCounterView::Awake() { TakeOwn(countDisplay, gameObject()); }

void GemsCounterView::Start() {
    // Returning here leaves subscribed_ false, so a hidden counter neither listens to the wallet
    // nor removes anything in OnDestroy.
    if (!ABTestVariables::GemsEnabled) {
        engine::GameObject* hidden = badge.Get() ? badge.Get() : gameObject();
        hidden->SetActive(false);
        return;
    }
    UpdateGamesCountInfo();
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) {
        wallet->OnGemsCountChanged.Add(this, &GemsCounterView::UpdateGamesCountInfo);
        subscribed_ = true;
    }
}

void GemsCounterView::OnDestroy() {
    if (PrefsValueManager* wallet = PrefsValueManager::Instance(); wallet && subscribed_)
        wallet->OnGemsCountChanged.Remove(this, &GemsCounterView::UpdateGamesCountInfo);
}

void GemsCounterView::UpdateGamesCountInfo() {
    const PrefsValueManager* wallet = PrefsValueManager::Instance();
    if (engine::Text* text = countDisplay.Get(); text && wallet) text->SetText(std::to_string(wallet->GemsCount()));
}

// ---- ButtonClickImpact -------------------------------------------------------------------------

void ButtonClickImpact::Awake() {
    // The Button must sit on this same object; without one the component stays silent unless Play
    // is called directly.
    if (auto* button = gameObject()->GetComponent<engine::Button>()) button->onClick.Add(this, &ButtonClickImpact::Play);
}

void ButtonClickImpact::Play() {
    PlaySfx(&framework::SFXManager::ButtonClip, 1.0f, 1.0f);
    Haptic(framework::TapticType::ImpactLight);
}

}  // namespace game
