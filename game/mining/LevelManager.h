// game/mining/LevelManager.h — the mining level's singleton: the level's block stack, its type,
// boosts, reward and events, and the win.
//
// Contents: LevelType, LevelManager.
//
// At creation (Awake) it claims Instance (a second live manager destroys its own object), fixes
// the miners' skin and places a copy of this level's block-stack template at the origin; before
// its first frame it tops the wallet up to the price of a first tool and announces the level start.
// Every other mining component reaches the level through LevelManager::Instance(). Events are
// multicast; mining components never unsubscribe from them (the scene is reloaded per level).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "game/mining/LevelHooks.h"
#include "game/mining/LevelSettings.h"

namespace game {

class BlocksGroup;
class BonusTool;
class CameraController;
class PrefsValueManager;
class ToolsController;

enum class LevelType { Default = 0, Bonus = 1 };

class LevelManager : public engine::Component {
public:
    static LevelManager* Instance() { return instance_.Get(); }

    // ---- Editor fields ----
    std::shared_ptr<LevelSettings> settings;
    engine::Ref<LevelUi> ui;
    engine::Ref<ToolsController> toolsController;
    engine::Ref<BonusTool> bonusTool;
    engine::Ref<CameraController> cameraController;
    // A designer's override of the level choice.
    bool testLevelEnable = false;
    engine::Ref<BlocksGroup> testLevel;

    // ---- Events ----
    engine::Event<> OnWin;               // raised by Win()
    engine::Event<> OnKeysCountChanged;  // raised by whoever changes the key count
    engine::Event<> OnToolSpeedChanged;  // raised by whoever changes the miners' speed

    // ---- Level state ----
    LevelType CurrentLevelType = LevelType::Default;
    float IncomeEffect = 1.0f;  // income boost factor
    float SpeedEffect = 1.0f;   // speed boost factor
    int EarnedMoney = 0;        // the reward basis when gems are off (see Win)
    int CollectedGems = 0;      // gems held at the win

    LevelSettings* Settings() const { return settings.get(); }
    LevelUi* UI() const { return ui.Get(); }
    ToolsController* GetToolsController() const;
    BonusTool* GetBonusTool() const;
    CameraController* GetCameraController() const;
    BlocksGroup* CurrentBlocksGroup() const;
    static PrefsValueManager* prefsValueManager();

    // The plate the boss reached; empty until the finish (the plate records itself).
    MultiplierPlate* BossMultiplier() const { return bossMultiplier_.Get(); }
    void SetBossMultiplier(MultiplierPlate* plate) { bossMultiplier_ = plate; }

    // Pays the reward, raises OnWin, counts the level as completed and plays the win feedback.
    // A level is won once: later calls (the bonus countdown after the blocks ran out) do nothing.
    void Win();
    bool IsWon() const { return won_; }

    static std::string GetNumberAbbreviations(int number);

    void Inspect(nlohmann::json& out) const override;

    static void ResetProcessState() { instance_.Reset(); }

protected:
    void Awake() override;
    void Start() override;

private:
    void SelectSkin();
    void LoadLevel();

    engine::Ref<BlocksGroup> currentBlocksGroup_;
    engine::Ref<MultiplierPlate> bossMultiplier_;
    bool won_ = false;
    static engine::Ref<LevelManager> instance_;
};

}  // namespace game
