/*
 * Gives each panel button a handler that flips something in the running scene. Most handlers
 * invert the active flag of objects set in the editor, while the rest reach the current level, the
 * ads manager or the wallet through their global accessors. A target that is absent leaves its
 * handler without effect, in some cases with a log line. The banner is the one state remembered
 * here; the others are read back from the object itself.
 */
#include "game/screens/DevelopPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Camera.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/CameraController.h"
#include "game/mining/LevelManager.h"
#include "game/mining/PrefsValueManager.h"

namespace game {

namespace {

void Toggle(const engine::Ref<engine::GameObject>& ref) {
    if (engine::GameObject* object = ref.Get()) object->SetActive(!object->ActiveSelf());
}

void ToggleEach(const std::vector<engine::Ref<engine::GameObject>>& refs) {
    for (const auto& ref : refs) Toggle(ref);
}

BlocksGroup* CurrentGroup() {
    LevelManager* level = LevelManager::Instance();
    // Null both without a level and while the level has no group, so callers need a single check.
    return level ? level->CurrentBlocksGroup() : nullptr;
}

// The level's key pick-ups follow `state`.
void SetLevelKeys(bool state) {
    BlocksGroup* group = CurrentGroup();
    if (engine::GameObject* keys = group ? group->Keys() : nullptr) keys->SetActive(state);
}

}  // namespace

void DevelopPanel::ChangeDevelopPanelState() { Toggle(developPanelView); }
void DevelopPanel::ChangeUIState() { Toggle(ui); }
void DevelopPanel::ChangeProgressBarState() { ToggleEach(progressBars); }
void DevelopPanel::ChangeMoneyCounterState() { ToggleEach(moneyCounters); }
void DevelopPanel::ChangeShopButtonState() { Toggle(shopButton); }

void DevelopPanel::ChangeBannerState() {
    AdsManager* ads = AdsManager::Find();
    if (!ads) {
        engine::Log::Warning("Develop panel: no ads manager to switch the banner.");
        return;
    }
    // Flipped only once the manager is found, so a press that failed does not put the flag out of
    // step with the banner. The first press hides.
    bannerHidden_ = !bannerHidden_;
    if (bannerHidden_) ads->HideBanner();
    else ads->ShowBanner();
}
void DevelopPanel::ChangeUpgradeButtonsState() { ToggleEach(upgradeButtons); }
void DevelopPanel::ChangeMinersLevelState() { Toggle(minersLevelContainer); }
void DevelopPanel::ChangeSettingsState() { Toggle(settings); }
void DevelopPanel::ChangeBonusEffectsState() { ToggleEach(bonusEffects); }

void DevelopPanel::ChangeLevelBgState() {
    BlocksGroup* group = CurrentGroup();
    engine::GameObject* bg = group ? group->Bg() : nullptr;
    if (!bg) {
        engine::Log::Warning("Develop panel: the level has no background to switch.");
        return;
    }
    bg->SetActive(!bg->ActiveSelf());
    // The flag is read after the switch, so the keys copy the new state and are not inverted on
    // their own: backdrop on and keys off become both off.
    SetLevelKeys(bg->ActiveSelf());
}

void DevelopPanel::ChangeKeysContainerState() {
    engine::GameObject* keys = keysContainer.Get();
    if (!keys) return;
    keys->SetActive(!keys->ActiveSelf());
    // Drives the same pick-ups as ChangeLevelBgState, so whichever of the two was pressed last
    // decides whether they show.
    SetLevelKeys(keys->ActiveSelf());
}

void DevelopPanel::ChangeGreenScreen() {
    LevelManager* level = LevelManager::Instance();
    CameraController* rig = level ? level->GetCameraController() : nullptr;
    engine::Camera* camera = rig ? rig->Camera() : nullptr;
    if (!camera) {
        engine::Log::Warning("Develop panel: the level has no camera to switch.");
        return;
    }
    camera->clear = camera->clear == engine::ClearMode::Sky ? engine::ClearMode::SolidColor : engine::ClearMode::Sky;
}

void DevelopPanel::AddMoney() {
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) wallet->AddMoney(kAddedMoney);
    else engine::Log::Error("Develop panel: no wallet to add money to.");
}

void TestHelper::Start() {
    // Without a wallet this passes silently, whereas AddMoney logs an error.
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) wallet->SetBlocksCount(kBlocksCount);
}

}  // namespace game
