// content/boss/BossContent.h — the boss finish of the mining level: the golem templates, the
// multiplier track and the FinishBoss that ties them to the level.
//
// Bosses come in two groups: "Boss/RockGolem" and "Boss/MossGolem" from the first level,
// "Boss/LavaGolem" and "Boss/CrystalGolem" once five levels are completed. Each is a root with a
// trigger sphere on a kinematic body (what the plates feel) and ragdoll parts (torso, head, arms,
// legs) on kinematic bodies joined to the root, which fall loose when the boss is thrown.
// The track is a column of five slabs, x1 (grey-green) at the bottom to x5 (gold) at the top.
#pragma once

namespace game {
class FinishBoss;
class PageBoss;
}  // namespace game

namespace content {

struct LevelWorld;

void RegisterBossPrefabs();
// Bakes every golem's parts now instead of at its template's first build (once per process; a
// process that forks players bakes them for all).
void BakeBossLooks();
// Adds the boss finish to the scene being built; it arms itself in default levels only.
game::FinishBoss* BuildBossFinish(LevelWorld& world, game::PageBoss* pageBoss);

}  // namespace content
