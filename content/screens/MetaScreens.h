// content/screens/MetaScreens.h — the mining level's screens around keys, gems, TNT and skins.
//
// BuildMetaScreens adds, under the canvas root, the chests page, the skins page and the new-skin
// popup, and on the HUD the gem counter, the skins button and the two TNT offer buttons; it sets
// returns the chests page for the screen manager (build these before the manager, which sets up
// every page it finds when it is created). Tappable paths:
//   UI/HUD/SkinsButton                                      opens the skins page
//   UI/HUD/TntOffer/TntButton, UI/HUD/TntOffer/FlyingTntButton   the TNT offer (plain, winged)
//   UI/SkinsPage/Header/CloseButton                         closes the skins page
//   UI/SkinsPage/Body/DefaultTabButton, .../LegendaryTabButton   the tabs
//   UI/SkinsPage/Body/DefaultSkins/SkinButtonN, .../LegendarySkins/SkinButtonN   select or unlock
//   UI/SkinsPage/Preview/DragArea                           drag to turn the preview
//   UI/NewSkinPanel/Card/CloseButton                        closes the popup
//   UI/ChestsPage/Card/Chests/ChestN                        opens a chest (one key)
//   UI/ChestsPage/Card/MoreKeys/GetKeysButton, UI/ChestsPage/Card/NoThanksButton   the keys offer
//   UI/ChestsPage/Card/Claim2xButton, UI/ChestsPage/Card/ClaimButton              the claims
// Readable: UI/HUD/TopBar/Gems/GemsText, UI/ChestsPage/Card/BestPrize/..., the buttons' texts.
#pragma once

namespace engine {
class GameObject;
}

namespace game {
class PageChests;
}

namespace content {

struct LevelWorld;

// `hud` is the HUD page (with its "TopBar"), `root` the canvas root.
game::PageChests* BuildMetaScreens(engine::GameObject* root, engine::GameObject* hud, LevelWorld& world);

}  // namespace content
