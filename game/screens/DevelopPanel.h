// game/screens/DevelopPanel.h — the developer's panel of the mining scene, for staging footage
// and quick checks, and TestHelper, which fills the blocks counter at the start of a scene.
//
// Neither is part of the player's game: the scene places them only in developer builds or runs
// started with the developer option (DeveloperSettings). Each operation is bound to one button
// of the panel. "Toggle" inverts an object's own active flag; array elements each by their own
// flag, so mixed states stay mixed. Clean footage: ChangeUIState (HUD off) and ChangeGreenScreen
// (the camera's flat background colour instead of the sky), with ChangeLevelBgState to drop the
// level's backdrop and ChangeBannerState to take the ad banner off the picture.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
}

namespace game {

class DevelopPanel final : public engine::Component {
public:
    static constexpr int kAddedMoney = 1000;

    // ---- Editor fields ----
    engine::Ref<engine::GameObject> developPanelView;  // the panel's own buttons
    engine::Ref<engine::GameObject> ui;                // the whole HUD
    std::vector<engine::Ref<engine::GameObject>> progressBars;
    std::vector<engine::Ref<engine::GameObject>> moneyCounters;
    engine::Ref<engine::GameObject> shopButton;
    std::vector<engine::Ref<engine::GameObject>> upgradeButtons;  // the speed and income buttons
    engine::Ref<engine::GameObject> minersLevelContainer;  // the tool badges' container
    engine::Ref<engine::GameObject> keysContainer;         // the keys indicator
    engine::Ref<engine::GameObject> settings;              // the settings button
    std::vector<engine::Ref<engine::GameObject>> bonusEffects;  // the boost panels

    void ChangeDevelopPanelState();
    void ChangeUIState();
    void ChangeProgressBarState();
    void ChangeMoneyCounterState();
    void ChangeShopButtonState();
    void ChangeUpgradeButtonsState();
    // The level's backdrop, then its key pick-ups to the same state.
    void ChangeLevelBgState();
    // The level camera: the sky becomes its flat background colour, anything else the sky.
    void ChangeGreenScreen();
    void ChangeMinersLevelState();
    // The keys indicator, then the level's key pick-ups to the same state.
    void ChangeKeysContainerState();
    void ChangeSettingsState();
    void ChangeBonusEffectsState();
    // The ads manager's banner strip down, or back up.
    void ChangeBannerState();
    void AddMoney();

private:
    bool bannerHidden_ = false;
};

class TestHelper final : public engine::Component {
public:
    static constexpr int kBlocksCount = 1500;

protected:
    void Start() override;
};

}  // namespace game
