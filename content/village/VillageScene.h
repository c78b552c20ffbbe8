// content/village/VillageScene.h — the village scene: a small island built in code.
//
// The island (grass, sand, water round it, light stone paths, fences, trees, rocks, a pier) is
// seen from above at about 50° by the following camera. Five building sites rise through it, each
// behind a purchase point whose price and level requirement grow along the road north:
//
//   name        shape                         price   level   blocks
//   Cottage     a small house                   200     1     see VillagePlans()
//   Shop        a flat-roofed shop + awning     600     2
//   Farmhouse   an L-shaped house              1500     3
//   Tower       a tall narrow tower            4000     4
//   Hall        a room the camera looks into  10000     5     (its front wall hides inside)
//
// Paths (stable: names take part in saved keys and the automation reads them):
//   Player                                   the character (VillagePlayer, TopDownMovement)
//   <Name>Point                              a purchase point (UnlockObjects)
//   <Name>                                   the building (Building / BuildingRoom), under
//                                            "Buildings"; its pile "<Name>/Pile" (PileOfMoney)
//   <Name>/Villager1..                       its villagers (VillagerAI)
//   WorldPointer                             the tutorial's arrow (WorldPointer)
//   VillageTutorial                          the walkthrough (VillageLevelTutorial)
//   CameraRig/Camera                         the camera (CameraFollow)
//   UI/Joystick, UI/HUD/TopBar/Money/MoneyText, UI/HUD/TopBar/Blocks/BlocksText, UI/HUD/MineButton
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {
class SceneBuild;
}

namespace content {

struct VillagePlan {
    std::string name;
    int price = 200;
    int level = 1;        // the level number shown to the player (first level: 1)
    glm::vec3 site{0.0f}; // the building's centre on the ground
    glm::vec3 point{0.0f};// the purchase point
    glm::vec3 pile{0.0f}; // the cash pile
    int villagers = 1;
};

// The sites in the order the road reaches them.
const std::vector<VillagePlan>& VillagePlans();

// Where the character starts a visit.
inline constexpr glm::vec3 kVillageSpawn{0.0f, 0.0f, -15.0f};

void BuildVillageScene(engine::SceneBuild& build);
// Makes the island's paths and fences now instead of at the village's first build (they are
// made once per process; a process that forks players makes them for all).
void BakeVillageArt();

}  // namespace content
