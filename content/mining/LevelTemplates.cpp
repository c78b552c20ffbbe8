/*
 * Turns a fixed list of level plans into level templates: a stack of breakable blocks, hidden
 * keys, a finish floor and a rock cave around them. Registration ties a prefab name to a builder
 * that calls BuildLevel with the plan at that index, and the same index feeds the money
 * multipliers and the cave. The template carries just a component for the cave; its Awake adds the
 * meshes, which CaveOf bakes under a lock on first request and then shares. Moving a plan within
 * the list therefore changes its name, its money bonus and its cave's random seed together.
 */
#include "content/mining/LevelTemplates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/common.hpp>

#include "content/meshes/Meshes.h"
#include "content/mining/MiningVisuals.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/MeshRenderer.h"
#include "game/mining/Block.h"
#include "game/mining/BlocksGroup.h"

namespace content::mining {

namespace {

const glm::vec4 kCaveWall{0.20f, 0.19f, 0.24f, 1.0f};  // dark blue-brown
const glm::vec4 kGrass{0.36f, 0.62f, 0.26f, 1.0f};
const glm::vec4 kEarth{0.40f, 0.28f, 0.18f, 1.0f};

// Builds both states of block i at once: the intact model with its crack overlay, and the loose
// pieces. Index 0 sits at the container's origin and the stack grows downward from there, one unit
// per block.
void BuildBlock(engine::GameObject& parent, int levelIndex, const LevelPlan& plan, int i) {
    const BlockTier tier = TierOfBlock(plan, i);
    const BlockArt& art = GetBlockArt(tier);
    engine::GameObject* object = engine::GameObject::Create(engine::FormatComposite("Block{0:00}", {i}), &parent);
    object->transform().SetLocalPosition({0.0f, -static_cast<float>(i), 0.0f});

    engine::GameObject* whole = engine::GameObject::Create("Whole", object);
    whole->AddComponent<engine::MeshRenderer>(art.whole, art.material);

    // The overlay belongs to the intact model: it goes when the block breaks.
    engine::GameObject* cracks = engine::GameObject::Create("CracksQuad", whole);
    auto* cracksRenderer = cracks->AddComponent<engine::MeshRenderer>(GetCrackShellMesh(), GetCrackMaterial());
    cracks->AddComponent<CrackStages>();

    engine::GameObject* broken = engine::GameObject::Create("Broken", object);
    for (int p = 0; p < kBlockPieces; ++p) {
        engine::GameObject* piece = engine::GameObject::Create(engine::FormatComposite("Piece{0}", {p}), broken);
        // Offsets and meshes are parallel arrays, so both need an entry for each of the
        // kBlockPieces pieces.
        piece->transform().SetLocalPosition(art.pieceOffsets[static_cast<std::size_t>(p)]);
        const auto& mesh = art.pieces[static_cast<std::size_t>(p)];
        piece->AddComponent<engine::MeshRenderer>(mesh, art.material);
        auto* body = piece->AddComponent<engine::Rigidbody>();
        body->isKinematic = true;  // until the block breaks
        body->mass = 0.6f;
        auto* collider = piece->AddComponent<engine::BoxCollider>();
        // The box is sized from this piece's own mesh, so pieces of different shapes collide at
        // about their visible size.
        collider->size = mesh->LocalBounds().Size();
    }
    // The pieces start hidden because they fill the same space as the intact model.
    broken->SetActive(false);

    auto* block = object->AddComponent<game::Block>();
    block->wholeBlocks = whole;
    block->brokenBlocks = broken;
    block->cracksMesh = cracksRenderer;
    block->moneyMultiplier = BlockMoneyMultiplier(levelIndex, plan, i);
    block->explosionForce = 6.0f;
}

// Cave walls around the shaft, banded toward each depth's material, with glowing crystals:
// the two baked meshes, walls first.
std::vector<engine::Mesh> BakeCave(int levelIndex, const LevelPlan& plan) {
    // The seed depends on the level alone, so a level gets the same random sequence whenever it is
    // baked. Walls and crystals draw from one sequence: an extra draw for a boulder shifts
    // everything placed after it, crystals included.
    Scatter rng(static_cast<std::uint32_t>(levelIndex) + 3u);
    static const auto rock = Share(CreateRoundedBox(glm::vec3(1.0f), 0.18f));
    static const auto cone = Share(CreateCone(0.5f, 1.0f, 5));
    // Eight units more than the stack, so the rock goes on below the finish floor. With 10 blocks
    // the rows run from y = 1 down to -16.6, while the floor hangs at -10.8.
    const float depth = static_cast<float>(plan.blocks) + 8.0f;

    Model walls;
    for (float y = 1.0f; y > -depth; y -= 1.6f) {
        // Turns the row's height into a block index, cut to the stack's range: y = 1 gives 0, y =
        // -2.2 gives 2, and the rows below a 10-block stack keep the colour of block 9.
        const int block = std::clamp(static_cast<int>(-y), 0, plan.blocks - 1);
        const glm::vec4 band = glm::mix(kCaveWall, BlockTierColor(TierOfBlock(plan, block)), 0.28f);
        // The back wall: boulders overlapping into a rough face.
        for (float x = -8.0f; x <= 8.0f; x += 2.6f) {
            const glm::vec3 size(rng.Range(2.6f, 3.6f), rng.Range(1.8f, 2.6f), rng.Range(1.0f, 1.8f));
            const glm::vec4 c = glm::vec4(glm::vec3(band) * rng.Range(0.8f, 1.1f), 1.0f);
            walls.Add("Back", rock, c, PartTransform({x + rng.Range(-0.4f, 0.4f), y, 5.5f + rng.Range(-0.4f, 0.4f)},
                                                      {rng.Range(-8, 8), rng.Range(-8, 8), rng.Range(-10, 10)}, size));
        }
        // The side walls close in toward the camera.
        for (float side : {-1.0f, 1.0f}) {
            for (float z = -5.0f; z <= 4.0f; z += 2.8f) {
                const glm::vec3 size(rng.Range(1.2f, 2.0f), rng.Range(1.8f, 2.6f), rng.Range(2.6f, 3.4f));
                const glm::vec4 c = glm::vec4(glm::vec3(band) * rng.Range(0.7f, 1.0f), 1.0f);
                // The distance from the shaft depends on z, 8.45 at z = -5 and 6.35 at z = 3.4,
                // and side mirrors it.
                walls.Add("Side", rock, c, PartTransform({side * (6.2f + 0.25f * (4.0f - z)), y, z},
                                                          {rng.Range(-8, 8), rng.Range(-15, 15), rng.Range(-8, 8)}, size));
            }
        }
    }
    // The surface: earth and grass around the top of the shaft; the sky shows above it.
    for (float side : {-1.0f, 1.0f}) {
        walls.Add("Earth", rock, kEarth, PartTransform({side * 6.0f, 1.6f, 1.0f}, {}, {8.0f, 1.2f, 12.0f}));
        walls.Add("Grass", rock, kGrass, PartTransform({side * 6.0f, 2.25f, 1.0f}, {}, {8.2f, 0.25f, 12.2f}));
    }
    walls.Add("Earth", rock, kEarth, PartTransform({0.0f, 1.6f, 5.8f}, {}, {4.5f, 1.2f, 2.5f}));
    walls.Add("Grass", rock, kGrass, PartTransform({0.0f, 2.25f, 5.8f}, {}, {4.7f, 0.25f, 2.7f}));

    Model crystals;
    // Deeper levels get more clusters: 10 blocks give 8 and 30 blocks give 13, with three crystals
    // in each.
    const int clusters = 6 + plan.blocks / 4;
    for (int c = 0; c < clusters; ++c) {
        // On the part of the back wall the camera sees, growing out toward it.
        const glm::vec3 at(rng.Range(-4.6f, 4.6f), rng.Range(-depth + 4.0f, 0.0f), 4.6f);
        for (int k = 0; k < 3; ++k) {
            const float h = rng.Range(0.9f, 1.8f);
            // Baked white, since the colour comes from the level's own crystal material, made in
            // CaveOf.
            crystals.Add("Crystal", cone, glm::vec4(1.0f),
                         PartTransform(at + glm::vec3(rng.Range(-0.25f, 0.25f), 0.0f, rng.Range(-0.2f, 0.2f)),
                                       {-60.0f + rng.Range(-20, 20), 0.0f, rng.Range(-30, 30)},
                                       glm::vec3(0.4f, h, 0.4f)));
        }
    }
    std::vector<engine::Mesh> meshes;
    meshes.push_back(BakeModel(walls));
    meshes.push_back(BakeModel(crystals));
    return meshes;
}

// The cave of each level, baked the first time that level is played and shared afterwards.
struct Cave {
    std::shared_ptr<const engine::Mesh> walls, crystals;
    std::shared_ptr<engine::Material> wallMaterial, crystalMaterial;
};

// Finds the level's cave or bakes it while holding the lock, so a second caller waits instead of
// baking it again. The index must be valid because the plan lookup is unchecked; Awake and
// BakeEveryCave both see to that. The returned reference stays good after the lock is released: a
// std::map does not move its elements on insertion, and nothing here erases them.
const Cave& CaveOf(int levelIndex) {
    static std::mutex mutex;
    static std::map<int, Cave> caves;
    std::lock_guard lock(mutex);
    auto it = caves.find(levelIndex);
    if (it == caves.end()) {
        const LevelPlan& plan = LevelPlans()[static_cast<std::size_t>(levelIndex)];
        std::vector<engine::Mesh> meshes = BakeCave(levelIndex, plan);
        Cave cave;
        cave.walls = Share(std::move(meshes[0]));
        cave.crystals = Share(std::move(meshes[1]));
        cave.wallMaterial = VertexLitMaterial("CaveWalls");
        cave.crystalMaterial = EmissiveMaterial("CaveCrystals", plan.crystalColor, glm::vec3(plan.crystalColor) * 0.7f);
        it = caves.emplace(levelIndex, std::move(cave)).first;
    }
    return it->second;
}

// Puts up the cave when a level is made from its template, not when the template is: the
// settings hold every level's template, but one level is played per load of the scene.
class CaveBackdrop final : public engine::Component {
public:
    // Must be set before Awake runs, which reads it once.
    int levelIndex = 0;

    void Awake() override {
        // An index with no plan leaves the background empty, so a stack built with index -1 simply
        // has no cave.
        if (levelIndex < 0 || levelIndex >= static_cast<int>(LevelPlans().size())) return;
        if (gameObject()->ChildCount() > 0) return;  // a copy of a live level has its cave
        const Cave& cave = CaveOf(levelIndex);
        engine::GameObject* walls = engine::GameObject::Create("Walls", gameObject());
        walls->AddComponent<engine::MeshRenderer>(cave.walls, cave.wallMaterial);
        engine::GameObject* crystals = engine::GameObject::Create("Crystals", gameObject());
        crystals->AddComponent<engine::MeshRenderer>(cave.crystals, cave.crystalMaterial);
    }
};

void BuildBackground(engine::GameObject& bg, int levelIndex) { bg.AddComponent<CaveBackdrop>()->levelIndex = levelIndex; }

}  // namespace

// Key blocks count from 0 at the top, so .block = 2 is the third block down. The list is built
// once and returned by reference, so a caller may keep that reference.
const std::vector<LevelPlan>& LevelPlans() {
    using T = BlockTier;
    static const std::vector<LevelPlan> plans = {
        {10, false, T::Dirt, T::Stone, {0.45f, 0.90f, 1.00f, 1}, {{.block = 2, .side = 1}}},
        {12, false, T::Dirt, T::Coal, {0.70f, 0.45f, 1.00f, 1}},
        {14, false, T::Dirt, T::Coal, {0.40f, 1.00f, 0.60f, 1}, {{.block = 3, .side = -1}, {.block = 9, .side = 1}}},
        {16, false, T::Stone, T::Iron, {1.00f, 0.55f, 0.80f, 1}},
        {20, true, T::Gold, T::Crystal, {1.00f, 0.85f, 0.35f, 1}},
        {18, false, T::Stone, T::Iron, {0.45f, 0.90f, 1.00f, 1},
         {{.block = 2, .side = 1}, {.block = 8, .side = -1}, {.block = 14, .side = 1}}},
        {20, false, T::Stone, T::Gold, {0.70f, 0.45f, 1.00f, 1}},
        {22, false, T::Coal, T::Gold, {0.40f, 1.00f, 0.60f, 1}, {{.block = 6, .side = -1}}},
        {24, false, T::Coal, T::Gold, {1.00f, 0.55f, 0.80f, 1}},
        {26, false, T::Iron, T::Crystal, {0.45f, 0.90f, 1.00f, 1}, {{.block = 4, .side = 1}, {.block = 17, .side = -1}}},
        {28, false, T::Iron, T::Crystal, {0.70f, 0.45f, 1.00f, 1}},
        {30, false, T::Stone, T::Crystal, {0.40f, 1.00f, 0.60f, 1},
         {{.block = 5, .side = -1}, {.block = 14, .side = 1}, {.block = 24, .side = -1}}},
    };
    return plans;
}

// Names count from 1 and are padded to two digits: index 8 gives "Mining/Level09", index 9
// "Mining/Level10".
std::string LevelPrefabName(int index) { return engine::FormatComposite("Mining/Level{0:00}", {index + 1}); }

// Splits the stack into equal bands, one per tier from shallowest to deepest, by integer division.
// With two tiers over 10 blocks, blocks 0 to 4 get the first and 5 to 9 the second. An index past
// the end clamps to the deepest tier, and an empty plan counts as one block to avoid dividing by
// zero. The shallowest tier must not rank above the deepest, or the clamp has no valid range.
BlockTier TierOfBlock(const LevelPlan& plan, int i) {
    const int lo = static_cast<int>(plan.shallowest), hi = static_cast<int>(plan.deepest);
    const int span = hi - lo + 1;
    const int blocks = std::max(plan.blocks, 1);
    return static_cast<BlockTier>(std::clamp(lo + i * span / blocks, lo, hi));
}

// The first level adds nothing to the material's multiplier, and the twelfth adds 1.1 to each
// block.
float BlockMoneyMultiplier(int levelIndex, const LevelPlan& plan, int i) {
    // The material sets the step; every later level adds a little on top.
    return BlockTierMultiplier(TierOfBlock(plan, i)) + 0.1f * static_cast<float>(levelIndex);
}

// The plan passed in shapes the blocks, keys and floor, but the cave is looked up in LevelPlans by
// levelIndex. A custom plan built with a listed index therefore gets the cave of the listed level,
// whatever its own depth and crystal colour.
void BuildLevel(engine::GameObject& root, int levelIndex, const LevelPlan& plan) {
    engine::GameObject* blocks = engine::GameObject::Create("Blocks", &root);
    for (int i = 0; i < plan.blocks; ++i) BuildBlock(*blocks, levelIndex, plan, i);

    // Created even when it stays empty, so the group's keys pointer is set on bonus levels too.
    engine::GameObject* keys = engine::GameObject::Create("Keys", &root);
    // A key placed past the end of the stack is skipped, and the others keep the number of their
    // place in the plan: if the first is dropped, the next is still "Key2".
    for (std::size_t k = 0; k < plan.keys.size(); ++k)
        if (!plan.bonus && plan.keys[k].block < plan.blocks)
            BuildKey(*keys, "Key" + std::to_string(k + 1), plan.keys[k]);
    engine::GameObject* bg = engine::GameObject::Create("Bg", &root);
    BuildBackground(*bg, levelIndex);

    // The finish floor sits where the next block would be.
    engine::GameObject* last = engine::GameObject::Create("LastBlock", &root);
    last->transform().SetLocalPosition({0.0f, -static_cast<float>(plan.blocks), 0.0f});
    static const auto floorMesh = Share(CreateRoundedBox({7.0f, 0.6f, 6.0f}, 0.15f));
    engine::GameObject* floor = engine::GameObject::Create("Floor", last);
    // Lowered by 0.8, a slab 0.6 thick has its top 0.5 below the "LastBlock" point, level with the
    // underside a unit-high block would have there.
    floor->transform().SetLocalPosition({0.0f, -0.8f, 0.5f});
    static const auto floorMaterial = [] {
        auto m = VertexLitMaterial("FinishFloor");
        m->SetColor(glm::vec4(0.30f, 0.28f, 0.32f, 1.0f));
        return m;
    }();
    floor->AddComponent<engine::MeshRenderer>(floorMesh, floorMaterial);

    auto* group = root.AddComponent<game::BlocksGroup>();
    group->isBonusLevel = plan.bonus;
    group->keys = keys;
    group->bg = bg;
    group->lastBlock = last;
}

void RegisterLevelPrefabs() {
    const auto& plans = LevelPlans();
    for (int i = 0; i < static_cast<int>(plans.size()); ++i) {
        // The builder captures just the index and reads the plan again when it runs, so it holds
        // no pointer into the list.
        engine::Engine::RegisterPrefabBuilder(LevelPrefabName(i), [i](engine::GameObject& root) {
            BuildLevel(root, i, LevelPlans()[static_cast<std::size_t>(i)]);
        });
    }
}

void BakeEveryCave() {
    // Goes through CaveOf, so a cave that is already baked is merely looked up.
    for (std::size_t i = 0; i < LevelPlans().size(); ++i) CaveOf(static_cast<int>(i));
}

}  // namespace content::mining
