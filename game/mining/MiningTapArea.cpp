/*
 * Turns a press on the level into one mining boost, sent to the bonus tool or the tools controller
 * by level type.
 */
#include "game/mining/MiningTapArea.h"

#include "game/mining/LevelManager.h"
#include "game/mining/ToolsController.h"

namespace game {

void MiningTapArea::OnPointerDown(engine::PointerEventData&) { Tap(); }

void MiningTapArea::Tap() {
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    // With no UI set the tap goes through.
    if (const LevelUi* ui = level->UI(); ui && !ui->PlayAreaTakesTaps()) return;
    if (level->CurrentLevelType == LevelType::Bonus) {
        if (BonusTool* tool = level->GetBonusTool()) tool->SpeedUpMine();
    } else if (ToolsController* tools = level->GetToolsController()) {
        tools->SpeedUpTools();
    }
}

}  // namespace game
