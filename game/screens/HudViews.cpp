#include "game/screens/HudViews.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/PrefsValueManager.h"
#include "uikit/FloatingText.h"
#include "uikit/Theme.h"

namespace game {

namespace {
template <class T>
void TakeOwn(engine::Ref<T>& field, engine::GameObject* object) {
    if (!field.Get()) field = object->GetComponent<T>();
}
}  // namespace

// ---- LevelNumberView ---------------------------------------------------------------------------

void LevelNumberView::Awake() {
    TakeOwn(lvlDisplay, gameObject());
    if (engine::Text* text = lvlDisplay.Get())
        text->SetText(engine::FormatComposite(format.empty() ? "{0}" : format, {CompletedLevels() + 1}));
}

// ---- BlocksCountView ---------------------------------------------------------------------------

void BlocksCountView::Awake() { TakeOwn(textDisplay, gameObject()); }

void BlocksCountView::Start() {
    UpdateBlocksCountDisplay();
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) {
        wallet->OnBlocksCountChanged.Add(this, &BlocksCountView::UpdateBlocksCountDisplay);
        subscribed_ = true;
    }
}

void BlocksCountView::OnDestroy() {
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
    if (totalHealth == 0.0f) return 0.0f;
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
    const std::int64_t difference = std::int64_t{money} - prevMoneyCount;
    if (difference == 0) return;
    const std::string label = difference > 0 ? "+" + std::to_string(difference) : std::to_string(difference);
    if (uikit::FloatingTextSpawner* spawner = floatingTextSpawner.Get())
        spawner->Spawn(label, difference > 0 ? uikit::theme::kGain : uikit::theme::kLoss);
    prevMoneyCount = money;
}

// ---- KeysCountDisplay --------------------------------------------------------------------------

void KeysCountDisplay::Awake() {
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
    for (std::size_t i = 0; i < keyImages.size(); ++i)
        if (engine::Image* image = keyImages[i].Get()) image->color = static_cast<int>(i) < keys ? uikit::theme::kText : uikit::theme::kUnlit;
}

// ---- ButtonClickImpact -------------------------------------------------------------------------

void ButtonClickImpact::Awake() {
    if (auto* button = gameObject()->GetComponent<engine::Button>()) button->onClick.Add(this, &ButtonClickImpact::Play);
}

void ButtonClickImpact::Play() {
    PlaySfx(&framework::SFXManager::ButtonClip, 1.0f, 1.0f);
    Haptic(framework::TapticType::ImpactLight);
}

}  // namespace game
