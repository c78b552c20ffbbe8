// content/mining/MinerTemplates.h — the ten miner templates and the bonus level's miner.
//
// Miners are blocky little characters (legs, body, head with a lamp helmet, arms holding a
// pickaxe) that grow from 0.85× (level 1) to 1.3× (level 10) and climb the material ramp of
// MinerTierColor; from level 3 they wear gear, from level 6 their tools glow, from level 8 they
// sparkle. Each carries an Animator (Idle, and Mine while the bool "Play" is on: wind-up, the
// strike with the event "Hit", recoil), the strike receiver and a skin controller whose sword
// waits hidden for the finish. Templates face +Z with their feet at the root, which sits
// kMinerHoldHeight below the holder it is placed in.
#pragma once

#include <memory>
#include <string>

namespace engine {
class AnimatorController;
class GameObject;
}  // namespace engine

namespace content::mining {

// "Mining/Miner1" .. "Mining/Miner10", and "Mining/BonusMiner".
std::string MinerPrefabName(int level);
inline constexpr const char* kBonusMinerPrefab = "Mining/BonusMiner";
void RegisterMinerPrefabs();

// Idle ⇄ Mine by the bool "Play"; the Mine clip raises "Hit" at 60 % of each 0.5 s swing.
std::shared_ptr<const engine::AnimatorController> MinerController();
// Idle, and one Strike per trigger "Hit" (the bonus tool strikes on taps).
std::shared_ptr<const engine::AnimatorController> BonusMinerController();

// A slot holds its miner by the waist: the template's root (the feet) sits this far below the
// holder, so a touch on the body lands on the holder's plane.
inline constexpr float kMinerHoldHeight = 0.55f;

// Seconds of one mining swing at animator speed 1.
inline constexpr float kMineSwingSeconds = 0.5f;

// Builds a miner of `level` (1..10) into `root`.
void BuildMiner(engine::GameObject& root, int level);

// Bakes the miners' shared parts and every level's look now instead of at the first miner's
// build (they are made once per process; a process that forks players makes them for all).
void BakeMinerLooks();

}  // namespace content::mining
