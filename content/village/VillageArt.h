// content/village/VillageArt.h — the village's look: island meshes, the five buildings' block
// layouts and finished details, the cash and the people.
//
// Contents
//   materials      VillageMaterial (vertex-coloured, lit), SolidColour, GhostMaterial, WaterMaterial
//   island         WaterMesh, GrassMesh, PathMesh, PierMesh, FenceMesh, TreeMesh, RockMesh, FlowersMesh
//   buildings      BlockPlan, Box, BuildingShape, ShapeFor(name), BlockMesh
//   sites          PadMesh, OutlineMesh, SignMesh, PileBaseMesh, CashMesh, CashTemplate
//   people         BuildVillagerBody, WalkerController (Idle ⇄ Walk by the float "MoveSpeed")
//
// Everything is made on first use and shared by every load of the scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {
class AnimatorController;
class GameObject;
}  // namespace engine

namespace content::village {

inline constexpr glm::vec4 kSand{0.93f, 0.84f, 0.62f, 1.0f};

std::shared_ptr<engine::Material> VillageMaterial();
std::shared_ptr<engine::Material> SolidColour(std::string_view name, glm::vec4 colour);
// The see-through blue of an unfinished building's finished parts.
std::shared_ptr<engine::Material> GhostMaterial();
std::shared_ptr<engine::Material> WaterMaterial();

std::shared_ptr<const engine::Mesh> WaterMesh();
std::shared_ptr<const engine::Mesh> GrassMesh(float width, float depth);
std::shared_ptr<const engine::Mesh> PathMesh(glm::vec2 size, std::uint32_t seed);
std::shared_ptr<const engine::Mesh> PierMesh();
// Along local +Z, `length` long, centred.
std::shared_ptr<const engine::Mesh> FenceMesh(float length);
std::shared_ptr<const engine::Mesh> TreeMesh(int variant);
std::shared_ptr<const engine::Mesh> RockMesh(int variant);
std::shared_ptr<const engine::Mesh> FlowersMesh(float minX, float maxX, float minZ, float maxZ);

struct BlockPlan {
    glm::vec3 local{0.0f};  // centre, relative to the building's root
    glm::vec4 colour{1.0f};
    bool floor = false;     // a thin floor tile
    bool forward = false;   // stands between the camera and a room's inside
};

struct Box {
    glm::vec3 centre{0.0f};
    glm::vec3 size{1.0f};
};

struct BuildingShape {
    std::vector<BlockPlan> blocks;              // in laying order
    float blockSize = 0.7f;
    glm::vec2 footprint{1.0f};                  // x and z extents
    float height = 1.0f;                        // top of the walls
    std::vector<Box> walls;                     // solid colliders of the lot
    std::shared_ptr<const engine::Mesh> details;  // roof, doors, windows: ghosted until done
    bool room = false;                          // the camera looks into it
};

// "Cottage", "Shop", "Farmhouse", "Tower" or "Hall"; an unknown name gives the cottage.
BuildingShape ShapeFor(std::string_view name);
// A block of `size` (a floor tile when `floor`) in `colour`.
std::shared_ptr<const engine::Mesh> BlockMesh(glm::vec4 colour, float size, bool floor = false);

std::shared_ptr<const engine::Mesh> PadMesh();
std::shared_ptr<const engine::Mesh> OutlineMesh(glm::vec2 size);
std::shared_ptr<const engine::Mesh> SignMesh();
std::shared_ptr<const engine::Mesh> PileBaseMesh();
std::shared_ptr<const engine::Mesh> CashMesh();
// The prefab "Village/Cash": one bill stack with a Cash component (the purchase points throw it).
engine::GameObject* CashTemplate();

// A villager's (or the player's) body into `root`: a little person of the miners' make, in
// clothes picked by `seed`, with an animator that walks by "MoveSpeed". The player keeps the
// pickaxe; villagers carry none.
void BuildVillagerBody(engine::GameObject& root, std::uint32_t seed, bool carriesPickaxe = false);
std::shared_ptr<const engine::AnimatorController> WalkerController();

}  // namespace content::village
