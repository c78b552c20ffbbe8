// content/screens/LevelScreens.h — the mining level's screens, laid out for portrait in code.
//
// BuildLevelScreens adds the canvas "UI" with its screen manager (and sets the level manager's
// `ui`), then the boss finish. Tappable paths:
//   UI/HUD/BuyButton, UI/HUD/SpeedButton, UI/HUD/EarningButton       purchases
//   UI/HUD/ToolBadges/ToolBadgeSlotN/UpgradeButton                    a slot's rewarded upgrade
//   UI/BossPage/TapArea                                               the boss finish's taps
//   UI/BonusPage/StartButton                                          starts a bonus level
//   UI/WinPage/Panel/WheelPanel/ClaimWithRewardButton                 freeze the wheel, rewarded ad
//   UI/WinPage/Panel/ClaimButton                                      the plain claim (after 1.5 s)
//   UI/WinPage/Panel/NextButton                                       loads the next level
// The chests and skins pages, the new-skin popup, the gem counter, the skins button and the TNT
// offer: content/screens/MetaScreens.h.
// Readable: UI/HUD/TopBar/LevelPill/LevelText, UI/HUD/TopBar/ProgressBar/Fill,
// UI/HUD/TopBar/Money/MoneyText, UI/HUD/TopBar/Blocks/BlocksText, UI/HUD/TopBar/Keys,
// UI/HUD/<Button>/Price and /Level and /AdBadge, UI/WinPage/Panel/WheelPanel/Wheel,
// UI/WinPage/Panel/WheelPanel/WheelMultiplier, UI/BonusPage/Timer, UI/InterstitialNotice.
// The boosts, settings, offline-earnings popup and developer panel: LevelPanels.h.
#pragma once

namespace game {
class UIManger;
}

namespace content {

struct LevelWorld;

game::UIManger* BuildLevelScreens(LevelWorld& world);

}  // namespace content
