// content/screens/LevelPanels.h — the mining level's boosts, settings, offline-earnings popup,
// developer panel and music, built around the screens of LevelScreens.
//
//   BuildHudPanels      the two boost panels on the HUD's left edge, each with the badge that
//                       counts its boost down: UI/HUD/SpeedBoost/Button, UI/HUD/IncomeBoost/Button
//                       (the rewarded offers), UI/HUD/SpeedBoostActive/Timer,
//                       UI/HUD/IncomeBoostActive/Timer ("mm:ss"); and the gear on the right edge
//                       with the row of switches it unfolds: UI/HUD/Settings/Gear,
//                       UI/HUD/Settings/Row/Sound/Toggle, UI/HUD/Settings/Row/Music/Toggle,
//                       UI/HUD/Settings/Row/Vibration/Toggle
//   BuildOfflineEarning the popup over everything but the no-network panel:
//                       UI/OfflineEarning/Dim/Popup/Amount, .../Popup/ClaimTriple (rewarded),
//                       .../Popup/Claim (plain, after a second)
//   BuildDevelopPanel   developer runs only: an invisible corner UI/DevelopPanel/Corner that opens
//                       the column UI/DevelopPanel/View/<Button> (names in the .cpp's table)
//   BuildLevelMusic     the level's background loop in the "Music" group
#pragma once

#include <vector>

namespace engine {
class GameObject;
}

namespace content {

struct HudPanels {
    std::vector<engine::GameObject*> boosts;  // the two panels
    engine::GameObject* settings = nullptr;   // the settings button with its row
};

HudPanels BuildHudPanels(engine::GameObject* hud);
void BuildOfflineEarning(engine::GameObject* root);
// `hud` is the whole HUD page; its children are found by name.
void BuildDevelopPanel(engine::GameObject* root, engine::GameObject* hud, const HudPanels& panels);
void BuildLevelMusic(engine::GameObject* root);

}  // namespace content
