// content/mining/LevelTemplates.h — the level templates in play order.
//
// Each template is a BlocksGroup root ("Mining/Level01" …) holding its blocks under "Blocks"
// (block i at height −i, the mining order), the key container "Keys", the cave background "Bg"
// and the finish point "LastBlock" (the floor below the last block, where the tools, the camera
// and the boss go). Stacks grow from 10 to 30 blocks; block materials run from dirt to crystal
// with depth and the money multipliers rise with them; the fifth level is a bonus level. About
// every second default level hides one to three keys in its blocks; the bonus level has none.
#pragma once

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "content/mining/MiningArt.h"
#include "content/mining/PickupContent.h"

namespace engine {
class GameObject;
}

namespace content::mining {

struct LevelPlan {
    int blocks = 10;
    bool bonus = false;
    BlockTier shallowest = BlockTier::Dirt;  // the top block's material
    BlockTier deepest = BlockTier::Stone;    // the bottom block's material
    glm::vec4 crystalColor{0.4f, 0.9f, 1.0f, 1.0f};  // the background's glowing crystals
    std::vector<KeyPlacement> keys;  // named "Key1", "Key2" … in this order
};

const std::vector<LevelPlan>& LevelPlans();
std::string LevelPrefabName(int index);  // "Mining/Level01" for index 0
void RegisterLevelPrefabs();
// Bakes every level's cave backdrop now instead of at the level's first load (each is baked once
// per process and shared; a process that forks players bakes them once for all of them).
void BakeEveryCave();

// The material and money multiplier of block `i` of level `levelIndex`.
BlockTier TierOfBlock(const LevelPlan& plan, int i);
float BlockMoneyMultiplier(int levelIndex, const LevelPlan& plan, int i);

// Builds one level template into `root` (tests build their own stacks with it).
void BuildLevel(engine::GameObject& root, int levelIndex, const LevelPlan& plan);

}  // namespace content::mining
