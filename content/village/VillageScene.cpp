/*
 * Builds the walkable village scene from one table, VillagePlans(), whose order indexes the cached
 * path, shape and outline meshes and picks the tutorial's first site. IslandPathsAndFences() makes
 * those meshes once per process, and BakeVillageArt() can fill it and the art's own caches ahead
 * of time. BuildVillageScene() lays the island, then turns each plan into a solid lot, an inactive
 * building root and a purchase point that is told which of its objects to swap. Player, camera,
 * zoom volumes and pointer follow in that order because later ones take pointers to earlier ones,
 * and the tutorial is wired from the results. Positions in the plans are world positions, so
 * helpers that take them must not treat them as local.
 */
#include "content/village/VillageScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <iterator>
#include <memory>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "content/meshes/Meshes.h"
#include "content/mining/LevelScene.h"
#include "content/mining/MiningArt.h"
#include "content/village/VillageArt.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/WorldText.h"
#include "framework/scenes/SceneManager.h"
#include "game/mining/PrefsValueManager.h"
#include "game/screens/HudViews.h"
#include "game/village/Building.h"
#include "game/village/MoneyPile.h"
#include "game/village/Villagers.h"
#include "game/village/VillageMovement.h"
#include "game/village/WorldFillBar.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace content {

namespace {

namespace theme = uikit::theme;


using namespace content::village;
using content::mining::Share;

// ---- World helpers -----------------------------------------------------------------------------

engine::GameObject* Place(const std::string& name, engine::GameObject* parent, glm::vec3 position,
                          glm::vec3 euler = glm::vec3(0.0f)) {
    // With a parent the position is still a world position, so plan coordinates can be passed
    // under any container. The rotation is local in both cases. Children laid out relative to
    // their parent use GameObject::Create and SetLocalPosition instead.
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    if (parent)
        o->transform().SetPosition(position);
    else
        o->transform().SetLocalPosition(position);
    o->transform().SetLocalEulerAngles(euler);
    return o;
}

// Returns the renderer so a caller can adjust it in place, as the trees do for castShadowDisc. The
// default material is asked for at each call that leaves it out, not once at start-up.
engine::MeshRenderer* AddMesh(engine::GameObject* o, std::shared_ptr<const engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material = VillageMaterial()) {
    return o->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
}

// The box is solid unless trigger is passed. The centre is local to the object, so an object
// standing on the ground needs half the box height there: a fence box 1.4 high has its centre at
// 0.7.
engine::BoxCollider* AddBox(engine::GameObject* o, glm::vec3 size, glm::vec3 centre = glm::vec3(0.0f), bool trigger = false) {
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->size = size;
    box->center = centre;
    box->isTrigger = trigger;
    return box;
}

engine::WorldText* AddWorldText(engine::GameObject* parent, const std::string& name, glm::vec3 local, const std::string& text,
                                float size, glm::vec4 colour = theme::kText) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->transform().SetLocalPosition(local);
    auto* t = o->AddComponent<engine::WorldText>(text);
    t->style.size = size;
    t->style.color = colour;
    // The outline scales with the letters, a tenth of the text size: 0.05 for text of size 0.5.
    // Small and large captions keep the same look without a separate setting.
    t->style.outlineWidth = size * 0.1f;
    t->style.outlineColor = {0.09f, 0.07f, 0.13f, 1.0f};
    t->faceCamera = true;
    return t;
}

engine::SpriteRenderer* AddSprite(engine::GameObject* parent, const std::string& name, glm::vec3 local, const char* sprite,
                                  glm::vec2 size, glm::vec4 colour = theme::kText, bool faceCamera = true) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->transform().SetLocalPosition(local);
    auto* s = o->AddComponent<engine::SpriteRenderer>(sprite);
    s->size = size;
    s->color = colour;
    s->faceCamera = faceCamera;
    return s;
}

// A bar of `width` that fills from its left end, over a dark track.
game::WorldFillBar* AddFillBar(engine::GameObject* parent, glm::vec3 local, float width, glm::vec4 colour) {
    // The track is 0.12 wider and 0.1 taller than the fill, which leaves a dark rim of 0.06 at the
    // ends and 0.05 above and below when the bar is full.
    AddSprite(parent, "Track", local, "pill", {width + 0.12f, 0.3f}, theme::kTrack);
    // The fill sits 0.01 nearer the camera, which looks towards +Z, so that it is drawn in front
    // of the track rather than fighting it for the same depth.
    engine::SpriteRenderer* fill = AddSprite(parent, "Fill", local + glm::vec3(0.0f, 0.0f, -0.01f), "pill", {width, 0.2f}, colour);
    auto* bar = fill->gameObject()->AddComponent<game::WorldFillBar>();
    // The bar component lives on the fill sprite's own object and must be told the same width the
    // sprite was made with. Change one and the other has to follow.
    bar->width = width;
    return bar;
}

// One short burst: 70 of at most 80 particles within 0.2 seconds, living 1.0 to 1.8 seconds.
// Gravity of -6 pulls them back down. The seed lets the buildings differ in their bursts, since
// BuildSite passes its own.
engine::ParticleSettings Confetti(std::uint32_t seed) {
    engine::ParticleSettings s;
    s.maxParticles = 80;
    s.duration = 0.2f;
    s.burstCount = 70;
    s.lifetime = {1.0f, 1.8f};
    s.speed = {3.0f, 6.5f};
    s.spreadAngle = 40.0f;
    s.gravity = {0.0f, -6.0f, 0.0f};
    s.drag = 0.6f;
    s.startSize = {0.12f, 0.22f};
    s.sizeOverLife = {1.0f, 0.6f};
    s.startColor = {1.0f, 0.85f, 0.25f, 1.0f};
    s.startColorAlt = {0.35f, 0.8f, 1.0f, 1.0f};
    s.angularVelocity = {-360.0f, 360.0f};
    s.seed = seed;
    return s;
}

// ---- Island ------------------------------------------------------------------------------------

constexpr float kIslandMinX = -13.0f, kIslandMaxX = 13.0f;
// These four limits drive the grass, the beach, the shore walls, the side fences and the
// navigation area. Sites, props and paths use fixed coordinates, so shrinking the island means
// moving those by hand.
constexpr float kIslandMinZ = -21.0f, kIslandMaxZ = 30.0f;

// Where the fences run (see BuildIsland).
struct FenceRun {
    // End points on the ground. The length of the fence mesh, its heading and its collider are all
    // derived from them, so a run is changed here alone.
    glm::vec3 from, to;
};
constexpr FenceRun kFences[] = {
    {{kIslandMinX + 1.6f, 0.0f, kIslandMinZ + 1.0f}, {kIslandMinX + 1.6f, 0.0f, kIslandMaxZ - 1.5f}},
    {{kIslandMaxX - 1.6f, 0.0f, kIslandMinZ + 1.0f}, {kIslandMaxX - 1.6f, 0.0f, kIslandMaxZ - 1.5f}},
    {{-4.5f, 0.0f, -19.5f}, {-8.5f, 0.0f, -19.5f}},
    {{4.5f, 0.0f, -19.5f}, {8.5f, 0.0f, -19.5f}},
};

// The stone paths and the fences look the same on every visit: made once per process (they
// are most of the island's making) and shared by every build of the scene.
struct IslandMeshes {
    // Shared ownership: renderers of a scene hold these meshes too, and the static copy keeps them
    // alive after that scene is gone.
    std::shared_ptr<const engine::Mesh> road, plaza, hallSquare, pierPath;
    std::vector<std::shared_ptr<const engine::Mesh>> sitePaths;  // one per VillagePlans() entry
    std::vector<std::shared_ptr<const engine::Mesh>> fences;     // one per kFences entry
    std::shared_ptr<const engine::Mesh> grass, flowers;
    std::vector<BuildingShape> shapes;                           // one per VillagePlans() entry
    std::vector<std::shared_ptr<const engine::Mesh>> outlines;   // one per VillagePlans() entry
};

const IslandMeshes& IslandPathsAndFences() {
    // A function-local static runs the lambda on the first call only, and later calls return the
    // same object. References into it, such as the shape BuildSite holds, therefore stay valid for
    // the rest of the process.
    static const IslandMeshes meshes = [] {
        IslandMeshes m;
        m.road = PathMesh({1.8f, 30.0f}, 11);
        m.plaza = PathMesh({5.5f, 4.5f}, 12);
        // A branch runs from the road's centre line to the purchase point, plus 0.6 spare. For the
        // cottage, with its point at x -1.9, that is 2.5 wide. The price doubles as the seed, so a
        // price change also changes the stones.
        for (const VillagePlan& plan : VillagePlans())
            m.sitePaths.push_back(PathMesh({std::abs(plan.point.x) + 0.6f, 1.6f}, static_cast<std::uint32_t>(plan.price)));
        m.hallSquare = PathMesh({6.0f, 2.6f}, 13);
        m.pierPath = PathMesh({1.6f, 6.0f}, 14);
        // Filled in kFences order, because BuildIsland picks fences[i] for kFences[i]. The first
        // run goes from z -20 to 28.5 and so gets a mesh 48.5 long.
        for (const FenceRun& f : kFences) m.fences.push_back(FenceMesh(glm::length(f.to - f.from)));
        m.grass = GrassMesh(kIslandMaxX - kIslandMinX, kIslandMaxZ - kIslandMinZ);
        m.flowers = FlowersMesh(kIslandMinX + 2.2f, kIslandMaxX - 2.2f, kIslandMinZ + 1.5f, kIslandMaxZ - 2.0f);
        // Shapes and outlines are pushed in plan order and later read by plan index. Skipping an
        // entry here would give the sites after it the wrong building.
        for (const VillagePlan& plan : VillagePlans()) {
            m.shapes.push_back(ShapeFor(plan.name));
            // Adding 0.6 to both extents lets the dashed outline stand 0.3 outside the footprint
            // on each side.
            m.outlines.push_back(OutlineMesh(m.shapes.back().footprint + glm::vec2(0.6f)));
        }
        return m;
    }();
    return meshes;
}

void BuildIsland() {
    engine::GameObject* island = Place("Island", nullptr, glm::vec3(0.0f));
    // From the limits above, the width is 26, the depth 51 and the middle lies at z 4.5. The
    // middle is not the world origin, so pieces sized to the island are centred on it.
    const float width = kIslandMaxX - kIslandMinX, depth = kIslandMaxZ - kIslandMinZ;
    const glm::vec3 middle((kIslandMinX + kIslandMaxX) * 0.5f, 0.0f, (kIslandMinZ + kIslandMaxZ) * 0.5f);

    engine::GameObject* water = Place("Water", island, {0.0f, -0.45f, middle.z});
    AddMesh(water, WaterMesh(), WaterMaterial());
    // The sand box is 0.5 high with its centre at -0.28, which puts its top at -0.03. That is just
    // under the ground level of 0, so the grass covers it and it shows only around the rim.
    engine::GameObject* sand = Place("Beach", island, middle + glm::vec3(0.0f, -0.28f, 0.0f));
    AddMesh(sand, Share(CreateRoundedBox({width + 3.0f, 0.5f, depth + 3.0f}, 0.4f)), SolidColour("Sand", kSand));
    engine::GameObject* grass = Place("Ground", island, middle + glm::vec3(0.0f, -0.25f, 0.0f));
    AddMesh(grass, IslandPathsAndFences().grass);
    // The ground collider is 0.5 high on an object at y -0.25, so its top is exactly 0, the
    // groundY given to the navigation mesh. It is 3 wider and deeper than the grass, so the beach
    // rim can be stood on too.
    AddBox(grass, {width + 3.0f, 0.5f, depth + 3.0f});

    // The water's edge: the character wades no further than the beach.
    engine::GameObject* shore = Place("Shore", island, glm::vec3(0.0f));
    // Walls 3 high with their centre at y 1 reach from -0.5 to 2.5. They start below the ground's
    // top, which leaves no slit underneath.
    const float thick = 1.0f, high = 3.0f;
    struct Wall {
        const char* name;
        glm::vec3 at, size;
    };
    // Half the thickness is added so that the inner face, not the centre, lies at the chosen
    // distance: the west wall is centred at -14 and its face is at -13.5. The side walls run from
    // z -25 to 34, past both end walls, which closes the corners.
    const Wall walls[] = {
        {"South", {middle.x, 1.0f, kIslandMinZ - 0.5f - thick * 0.5f}, {width + 4.0f, high, thick}},
        {"North", {middle.x, 1.0f, kIslandMaxZ + 2.6f + thick * 0.5f}, {width + 4.0f, high, thick}},
        {"West", {kIslandMinX - 0.5f - thick * 0.5f, 1.0f, middle.z}, {thick, high, depth + 8.0f}},
        {"East", {kIslandMaxX + 0.5f + thick * 0.5f, 1.0f, middle.z}, {thick, high, depth + 8.0f}},
    };
    for (const Wall& w : walls) AddBox(Place(w.name, shore, w.at), w.size);

    // Paths of light stone: the road north, the plaza, a branch to every site.
    engine::GameObject* paths = Place("Paths", island, glm::vec3(0.0f));
    const IslandMeshes& meshes = IslandPathsAndFences();
    // The road lies at 0.010, the branches at 0.011 and the plaza at 0.012. These small steps keep
    // the overlapping paths from flickering against the road where they cross it.
    AddMesh(Place("Road", paths, {0.0f, 0.01f, -2.0f}), meshes.road);
    AddMesh(Place("Plaza", paths, {0.0f, 0.012f, kVillageSpawn.z}), meshes.plaza);
    for (std::size_t i = 0; i < VillagePlans().size(); ++i) {
        const VillagePlan& plan = VillagePlans()[i];
        // The branch mesh is centred, so it is placed halfway between the road's centre line and
        // the point. The cottage's path is 2.5 wide around x -0.95 and covers -2.2 to 0.3, which
        // overlaps the road at one end and passes the point by 0.3 at the other.
        const glm::vec3 from(0.0f, 0.011f, plan.point.z);
        AddMesh(Place(plan.name + "Path", paths, from + glm::vec3(plan.point.x * 0.5f, 0.0f, 0.0f)), meshes.sitePaths[i]);
    }
    AddMesh(Place("HallSquare", paths, {0.0f, 0.011f, 14.6f}), meshes.hallSquare);
    AddMesh(Place("PierPath", paths, {0.0f, 0.011f, 25.0f}), meshes.pierPath);

    // The pier reaches out over the water at the north end.
    engine::GameObject* pier = Place("Pier", island, {0.0f, 0.05f, kIslandMaxZ + 0.6f});
    AddMesh(pier, PierMesh());

    // Fences along both sides keep the walk on the grass.
    engine::GameObject* fences = Place("Fences", island, glm::vec3(0.0f));
    for (std::size_t i = 0; i < std::size(kFences); ++i) {
        const glm::vec3 from = kFences[i].from, to = kFences[i].to;
        // The mesh runs along local +Z, so the heading is atan2(d.x, d.z), with x first. A run
        // towards -X gives -90 degrees, and a run towards +Z gives 0. Swapping the arguments would
        // turn the side fences across the island.
        const glm::vec3 d = to - from;
        const float length = glm::length(d);
        engine::GameObject* f = Place("Fence" + std::to_string(i + 1), fences, (from + to) * 0.5f,
                                      {0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
        AddMesh(f, meshes.fences[i]);
        // The collider is a child of the same rotation, so its length also goes on local Z. A
        // centre at 0.7, half the height, stands it on the ground.
        AddBox(f, {0.3f, 1.4f, length}, {0.0f, 0.7f, 0.0f});
    }

    // Trees and rocks between the sites (not on the plaza or the road).
    engine::GameObject* nature = Place("Nature", island, glm::vec3(0.0f));
    struct Prop {
        glm::vec3 at;
        float size;
        bool tree;
    };
    const Prop props[] = {
        {{-9.5f, 0.0f, -13.0f}, 1.1f, true},  {{-9.0f, 0.0f, -1.5f}, 1.3f, true},  {{9.2f, 0.0f, -12.0f}, 1.2f, true},
        {{9.5f, 0.0f, 0.5f}, 1.0f, true},     {{-9.6f, 0.0f, 10.5f}, 1.25f, true}, {{9.4f, 0.0f, 12.5f}, 1.15f, true},
        {{-7.5f, 0.0f, 24.0f}, 1.3f, true},   {{7.8f, 0.0f, 23.5f}, 1.2f, true},   {{-4.0f, 0.0f, 26.5f}, 0.9f, true},
        {{4.5f, 0.0f, 27.0f}, 1.0f, true},    {{-9.8f, 0.0f, 18.0f}, 1.0f, true},  {{9.8f, 0.0f, 18.5f}, 1.1f, true},
        {{-6.5f, 0.0f, -18.0f}, 0.7f, false}, {{7.0f, 0.0f, -17.5f}, 0.9f, false}, {{-8.5f, 0.0f, 15.0f}, 0.8f, false},
        {{8.6f, 0.0f, -2.5f}, 0.6f, false},   {{-3.2f, 0.0f, 24.5f}, 0.7f, false}, {{8.5f, 0.0f, 27.5f}, 0.8f, false},
    };
    // Trees and rocks are counted separately and raised before use, so the first tree is Tree1
    // with index 1. The index gives the name, the mesh variant and the turn, so inserting a prop
    // in the middle changes the look of those of its kind after it.
    int treeIndex = 0, rockIndex = 0;
    for (const Prop& p : props) {
        if (p.tree) {
            ++treeIndex;
            // Steps of 37 degrees give the twelve trees twelve different headings, so copies of
            // the same mesh do not look alike side by side. The rocks do the same with 53 degrees.
            engine::GameObject* tree = Place("Tree" + std::to_string(treeIndex), nature, p.at, {0.0f, 37.0f * static_cast<float>(treeIndex), 0.0f});
            tree->transform().SetLocalScale(glm::vec3(p.size));
            AddMesh(tree, TreeMesh(treeIndex))->castShadowDisc = true;
            auto* trunk = tree->AddComponent<engine::CapsuleCollider>();
            trunk->radius = 0.35f;
            trunk->height = 2.0f;
            trunk->center = {0.0f, 1.0f, 0.0f};
        } else {
            ++rockIndex;
            engine::GameObject* rock = Place("Rock" + std::to_string(rockIndex), nature, p.at, {0.0f, 53.0f * static_cast<float>(rockIndex), 0.0f});
            rock->transform().SetLocalScale(glm::vec3(p.size));
            AddMesh(rock, RockMesh(rockIndex));
            auto* body = rock->AddComponent<engine::SphereCollider>();
            body->radius = 0.7f;
            body->center = {0.0f, 0.3f, 0.0f};
        }
    }
    // Flowers and bushes: colour only, nothing to bump into.
    AddMesh(Place("Flowers", nature, glm::vec3(0.0f)), IslandPathsAndFences().flowers);
}

// ---- Buildings ---------------------------------------------------------------------------------

struct BuiltSite {
    // Plain pointers to components owned by their game objects. They are used only while the scene
    // is being built, to wire up the tutorial.
    game::Building* building = nullptr;
    game::UnlockObjects* point = nullptr;
};

// The blocks of one building as child objects of "Blocks", in laying order; the room's forward
// wall blocks are collected into `forward`.
void AddBlocks(engine::GameObject* root, const BuildingShape& shape, std::vector<engine::Ref<game::BuildingBlock>>& blocks,
               std::vector<engine::Ref<game::BuildingBlock>>* forward) {
    // Blocks are positioned relative to the building's root through this container, which is left
    // at the root's origin.
    engine::GameObject* container = engine::GameObject::Create("Blocks", root);
    int index = 0;
    for (const BlockPlan& plan : shape.blocks) {
        engine::GameObject* block = engine::GameObject::Create("Block_" + std::to_string(index++), container);
        block->transform().SetLocalPosition(plan.local);
        AddMesh(block, BlockMesh(plan.colour, shape.blockSize, plan.floor));
        auto* b = block->AddComponent<game::BuildingBlock>();
        b->isFloor = plan.floor;
        // The list keeps the order of shape.blocks, which is the laying order. Reordering it would
        // change the order handed to the building.
        blocks.emplace_back(b);
        // A forward block goes into both lists: it is still laid like the others and can also be
        // hidden with its wall. For buildings that are not rooms the pointer is null and the flag
        // is ignored.
        if (forward && plan.forward) forward->emplace_back(b);
    }
}

BuiltSite BuildSite(engine::GameObject* buildings, engine::GameObject* points, const VillagePlan& plan,
                    const std::shared_ptr<engine::Material>& ghost, std::uint32_t seed) {
    const IslandMeshes& kept = IslandPathsAndFences();
    // The index is taken from the address of the plan, so plan must be a reference to an element
    // of VillagePlans() itself. A copied plan would give a meaningless index into shapes and
    // outlines.
    const auto site = static_cast<std::size_t>(&plan - VillagePlans().data());
    const BuildingShape& shape = kept.shapes[site];
    const bool room = shape.room;

    // The lot: always solid, so the character walks round a site before and after it is built.
    engine::GameObject* lot = Place(plan.name + "Lot", buildings, plan.site);
    for (const Box& wall : shape.walls) AddBox(lot, wall.size, wall.centre);

    // The site as it looks before the purchase: a dashed outline and a little sign.
    engine::GameObject* root = Place(plan.name, buildings, plan.site);
    // shape.room alone decides the component type. The casts to BuildingRoom further down rely on
    // that same flag, so the two conditions must stay the same.
    game::Building* building = room ? root->AddComponent<game::BuildingRoom>() : root->AddComponent<game::Building>();
    // This trigger reaches 1.2 beyond the footprint on each side. The solid walls of the lot keep
    // the character out of most of it, so the margin is where a visitor can stand and still be
    // inside.
    AddBox(root, {shape.footprint.x + 2.4f, 3.0f, shape.footprint.y + 2.4f}, {0.0f, 1.5f, 0.0f}, true);
    AddBlocks(root, shape, building->blocks, room ? &static_cast<game::BuildingRoom*>(building)->forwardBlocks : nullptr);

    // The finished look: shown as a ghost until the last block is laid.
    engine::GameObject* details = engine::GameObject::Create("Details", root);
    AddMesh(details, shape.details);
    details->AddComponent<game::BlockFade>();
    auto* looks = root->AddComponent<game::BuildingMaterialController>();
    looks->material = ghost;
    // Collects from the children, so it has to run after Details has been given its BlockFade. A
    // fading part added below this call would not be in the collection.
    looks->GetFadeBlocksInChildren();

    // The badge: blocks still needed over a bar.
    engine::GameObject* badge = engine::GameObject::Create("ProgressBadge", root);
    // The badge floats 1.1 above the walls, so its height follows the shape. The world pointer's
    // arrow is set at a fixed height to clear it, and a much taller building would need that
    // raised as well.
    badge->transform().SetLocalPosition({0.0f, shape.height + 1.1f, 0.0f});
    AddSprite(badge, "Cube", {-0.75f, 0.35f, 0.0f}, "house", {0.55f, 0.55f}, theme::kAccentBrown);
    engine::WorldText* needed = AddWorldText(badge, "BlocksText", {0.15f, 0.35f, 0.0f}, "0", 0.5f);
    auto* progress = badge->AddComponent<game::BuildingBuildProgressView>();
    progress->building = building;
    progress->blocksCountDisplay = needed;
    progress->fillImage = AddFillBar(badge, {0.0f, -0.15f, 0.0f}, 1.6f, theme::kFillBlocks);

    // Confetti when it is done.
    engine::GameObject* burst = engine::GameObject::Create("Confetti", root);
    burst->transform().SetLocalPosition({0.0f, shape.height + 0.5f, 0.0f});
    burst->AddComponent<engine::ParticleEmitter>(Confetti(seed));
    burst->AddComponent<game::PlayParticleOnBuildingComplete>()->building = building;

    // The cash pile beside it, hidden until it is done.
    engine::GameObject* pileObject = Place("Pile", root, plan.pile);
    AddMesh(engine::GameObject::Create("Base", pileObject), PileBaseMesh());
    for (int i = 0; i < 8; ++i) {
        engine::GameObject* cash = engine::GameObject::Create("Cash" + std::to_string(i + 1), pileObject);
        // i % 4 picks one of four quarter turns, shifted by 0.4 radians, so bills 0 and 4 share a
        // direction and lie one above the other.
        const float angle = static_cast<float>(i % 4) * glm::half_pi<float>() + 0.4f;
        // The height uses whole-number division: i / 4 is the round and i % 2 lifts the odd bills
        // by one step. Bills 0 and 2 lie at 0.12, bills 1, 3, 4 and 6 at 0.28, and bills 5 and 7
        // at 0.44, which makes an uneven heap.
        cash->transform().SetLocalPosition({0.28f * std::cos(angle), 0.12f + 0.16f * static_cast<float>(i / 4 + i % 2), 0.28f * std::sin(angle)});
        cash->transform().SetLocalEulerAngles({0.0f, 25.0f * static_cast<float>(i), 0.0f});
        AddMesh(cash, CashMesh());
        cash->AddComponent<game::Cash>();
    }
    auto* pile = pileObject->AddComponent<game::PileOfMoney>();
    pile->building = building;
    // Must come after the loop above, since it gathers the cash models that the loop created under
    // this object.
    pile->GetCashModels();
    pile->moneyCountDisplay = AddWorldText(pileObject, "Amount", {0.0f, 1.3f, 0.0f}, "0", 0.45f, theme::kGain);
    auto* pileTrigger = pileObject->AddComponent<engine::SphereCollider>();
    pileTrigger->isTrigger = true;
    pileTrigger->radius = 0.9f;
    pileTrigger->center = {0.0f, 0.5f, 0.0f};

    // Villagers, who appear with the building and wander round it.
    engine::GameObject* area = engine::GameObject::Create("WanderArea", root);
    // The strip lies on the -Z side, towards the camera, where the building does not hide the
    // villagers. It is centred 1.5 in front of the footprint.
    area->transform().SetLocalPosition({0.0f, 0.0f, -shape.footprint.y * 0.5f - 1.5f});
    // The scale carries the size of the area, as the object has no mesh or collider. With a depth
    // of 1.6 the strip runs from 0.7 to 2.3 in front of the footprint.
    area->transform().SetLocalScale({shape.footprint.x + 5.0f, 1.0f, 1.6f});
    for (int i = 0; i < plan.villagers; ++i) {
        engine::GameObject* villager = engine::GameObject::Create("Villager" + std::to_string(i + 1), root);
        // Villagers start 1.2 in front of the footprint, inside the wander strip, at x -1.5, 1.5
        // and so on in steps of 3 from the site's centre.
        villager->transform().SetPosition(plan.site + glm::vec3(-1.5f + 3.0f * static_cast<float>(i), 0.0f, -shape.footprint.y * 0.5f - 1.2f));
        // Seven seeds are reserved per site, so villagers of neighbouring sites do not share one:
        // site seed 11 gives 77 and 78, and site seed 12 gives 84 and 85. More than seven
        // villagers on a site would run into the next site's range.
        BuildVillagerBody(*engine::GameObject::Create("Body", villager), seed * 7u + static_cast<std::uint32_t>(i));
        auto* agent = villager->AddComponent<engine::NavMeshAgent>();
        agent->speed = 1.6f;
        agent->acceleration = 6.0f;
        agent->angularSpeed = 360.0f;
        // Equal to the agentRadius used for the navigation mesh in BuildVillageScene. A larger
        // villager would be led closer to walls than its own radius allows.
        agent->radius = 0.35f;
        agent->stoppingDistance = 0.3f;
        villager->AddComponent<game::CharacterAnimatorController>();
        villager->AddComponent<game::VillagerAI>()->walkableArea = area;
    }

    // A room: its forward wall hides while the player is inside.
    if (room) {
        engine::GameObject* inside = engine::GameObject::Create("Inside", root);
        // The trigger is smaller than the room and shifted 0.2 to the back: it starts 0.5 behind
        // the front edge of the footprint and ends 0.1 before the rear edge. Standing just outside
        // the front wall therefore does not count as being inside.
        AddBox(inside, {shape.footprint.x - 1.0f, 2.0f, shape.footprint.y - 0.6f}, {0.0f, 1.0f, 0.2f}, true);
        auto* trigger = inside->AddComponent<game::BuildingRoomTrigger>();
        // The cast is valid because room is true here and a BuildingRoom was added above. The
        // handlers capture a Ref by value and test Get() before use, so a call after the room is
        // gone does nothing.
        engine::Ref<game::BuildingRoom> hall(static_cast<game::BuildingRoom*>(building));
        trigger->OnPlayerEnter.Add([hall] {
            if (game::BuildingRoom* r = hall.Get()) r->HideForwardBlocks();
        });
        trigger->OnPlayerExit.Add([hall] {
            if (game::BuildingRoom* r = hall.Get()) r->ShowForwardBlocks();
        });
    }

    // The purchase point: a pad on the path with the price (or the level it needs) over it.
    engine::GameObject* pointObject = Place(plan.name + "Point", points, plan.point);
    AddBox(pointObject, {1.6f, 2.0f, 1.6f}, {0.0f, 1.0f, 0.0f}, true);
    // Everything that marks the unbought site hangs under this one object, including the outline
    // and the sign over at the building's place. Switching it off clears them all, while the
    // point's own trigger is on the parent.
    engine::GameObject* locked = engine::GameObject::Create("Locked", pointObject);
    AddMesh(Place("Pad", locked, plan.point + glm::vec3(0.0f, 0.03f, 0.0f)), PadMesh());
    AddMesh(Place("Outline", locked, plan.site + glm::vec3(0.0f, 0.02f, 0.0f)), kept.outlines[site]);
    AddMesh(Place("Sign", locked, plan.site + glm::vec3(shape.footprint.x * 0.5f - 0.2f, 0.0f, -shape.footprint.y * 0.5f - 0.2f)), SignMesh());
    engine::GameObject* costBadge = engine::GameObject::Create("CostBadge", locked);
    // The price badge and the level badge stand at the same spot, so they are alternatives and
    // would overlap if both were shown.
    costBadge->transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    AddSprite(costBadge, "Back", {0.0f, 0.05f, 0.02f}, "pill", {1.9f, 0.95f}, theme::kPill);
    AddSprite(costBadge, "Coin", {-0.6f, 0.18f, 0.0f}, "coin", {0.42f, 0.42f});
    engine::WorldText* cost = AddWorldText(costBadge, "CostText", {0.2f, 0.18f, 0.0f}, "0", 0.42f, theme::kGold);
    game::WorldFillBar* fill = AddFillBar(costBadge, {0.0f, -0.2f, 0.0f}, 1.5f, theme::kFillPaid);
    engine::GameObject* levelBadge = engine::GameObject::Create("LevelBadge", locked);
    levelBadge->transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    AddSprite(levelBadge, "Back", {0.0f, 0.0f, 0.02f}, "pill", {2.2f, 0.8f}, theme::kPill);
    AddSprite(levelBadge, "Lock", {-0.72f, 0.0f, 0.0f}, "lock", {0.45f, 0.45f});
    engine::WorldText* levelText = AddWorldText(levelBadge, "LevelText", {0.2f, 0.0f, 0.0f}, "Level", 0.36f);

    // Wired last, when all the objects it refers to exist. lockedObject and unlockedObject are the
    // two sides of the purchase: the markers under Locked, and the building's root with its pile
    // and villagers.
    auto* point = pointObject->AddComponent<game::UnlockObjects>();
    point->defaultCost = plan.price;
    point->needLvlForUnlock = plan.level;
    point->cashTemplate = CashTemplate();
    point->lockedObject = locked;
    point->unlockedObject = root;
    point->costDisplay = cost;
    point->unlockLvlDisplay = levelText;
    point->fillImage = fill;
    point->costCanvas = costBadge;
    point->needLevelCanvas = levelBadge;
    root->SetActive(false);  // shown by the point once it is paid
    return {building, point};
}

// ---- Player, camera, pointer -------------------------------------------------------------------

engine::GameObject* BuildPlayer() {
    engine::GameObject* player = Place("Player", nullptr, kVillageSpawn);
    auto* controller = player->AddComponent<engine::CharacterController>();
    controller->radius = 0.35f;
    controller->height = 1.4f;
    controller->center = {0.0f, 0.72f, 0.0f};
    controller->stepOffset = 0.3f;
    player->AddComponent<game::TopDownMovement>();
    player->AddComponent<game::CharacterAnimatorController>();
    auto* marker = player->AddComponent<game::VillagePlayer>();
    engine::GameObject* body = engine::GameObject::Create("Body", player);
    // Seed 0 gives the player the same clothes on each build, and it differs from the villagers'
    // seeds, which start at 77. The flag leaves the pickaxe in hand.
    BuildVillagerBody(*body, 0, true);
    marker->levelSettings = MiningLevelSettings();
    // The path depends on the hierarchy that BuildVillagerBody makes, so the body has to be built
    // first. If a part of the path is renamed, the lookup finds nothing and the renderer list
    // stays empty without any error.
    if (engine::GameObject* torso = body->FindPath("Model/Upper/Torso"))
        marker->skinnedMeshRenderers.emplace_back(torso->GetComponent<engine::MeshRenderer>());
    return player;
}

game::CameraFollow* BuildCamera(engine::GameObject* player) {
    engine::GameObject* rig = Place("CameraRig", nullptr, glm::vec3(0.0f));
    // The start position uses the same offset as CameraFollow below, so the view begins where
    // following would put it. The pitch fits the offset too: 21.5 up and 18 back is an angle of
    // about 50 degrees, which aims the camera at the player. Change them together.
    engine::GameObject* cameraObject = Place("Camera", rig, kVillageSpawn + glm::vec3(0.0f, 21.5f, -18.0f), {50.0f, 0.0f, 0.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 52.0f;
    camera->farClip = 150.0f;
    camera->clear = engine::ClearMode::Sky;
    camera->skyTop = {0.42f, 0.68f, 0.95f, 1.0f};
    camera->skyBottom = {0.80f, 0.92f, 1.0f, 1.0f};
    auto* follow = cameraObject->AddComponent<game::CameraFollow>();
    follow->offset = {0.0f, 21.5f, -18.0f};
    follow->target = player;
    return follow;
}

void BuildZoomVolumes(game::CameraFollow* camera) {
    engine::GameObject* zooms = Place("ZoomVolumes", nullptr, glm::vec3(0.0f));
    struct Volume {
        const char* name;
        glm::vec3 at, size;
        float zoom;
    };
    // Closer inside the hall, to look into the room; wider on the pier, to see the whole island.
    const Volume volumes[] = {
        {"HallZoom", {0.0f, 1.0f, 19.0f}, {4.0f, 2.0f, 3.4f}, 0.6f},
        {"PierZoom", {0.0f, 1.0f, 28.5f}, {3.0f, 2.0f, 4.0f}, 1.45f},
    };
    for (const Volume& v : volumes) {
        engine::GameObject* o = Place(v.name, zooms, v.at);
        AddBox(o, v.size, glm::vec3(0.0f), true);
        auto* trigger = o->AddComponent<game::CameraZoomTrigger>();
        trigger->zoom = v.zoom;
        trigger->camera = camera;
    }
}

game::WorldPointer* BuildWorldPointer() {
    engine::GameObject* pointer = Place("WorldPointer", nullptr, glm::vec3(0.0f));
    // The arrow object carries no picture of its own. Height and tilt belong to the Art child, so
    // the component can be given the arrow to handle without disturbing them.
    engine::GameObject* arrow = engine::GameObject::Create("Arrow", pointer);
    arrow->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    // Above the tallest badge of a site (a building's blocks count), tilted to face the camera.
    engine::GameObject* art = engine::GameObject::Create("Art", arrow);
    art->transform().SetLocalPosition({0.0f, 4.4f, 0.0f});
    art->transform().SetLocalEulerAngles({50.0f, 0.0f, 0.0f});
    // faceCamera is off for both arrow sprites, because turning them to the camera would replace
    // the fixed tilt and the quarter turn that makes the arrow point down. The glow lies 0.01
    // behind the arrow.
    AddSprite(art, "Glow", {0.0f, 0.0f, 0.01f}, "glow", {1.8f, 1.8f}, theme::kHalo, false);
    engine::SpriteRenderer* sprite = AddSprite(art, "Sprite", glm::vec3(0.0f), "arrow", {1.2f, 1.2f}, theme::kGold, false);
    sprite->gameObject()->transform().SetLocalEulerAngles({0.0f, 0.0f, -90.0f});  // pointing down
    // The caption hangs on the pointer rather than on the arrow, so turning the arrow does not
    // swing the text round. At 5.7 it stands above the arrow's 4.4.
    engine::WorldText* caption = AddWorldText(pointer, "Caption", {0.0f, 5.7f, 0.0f}, "", 0.65f);
    auto* component = pointer->AddComponent<game::WorldPointer>();
    component->arrow = arrow;
    component->textDisplay = caption;
    pointer->SetActive(false);
    return component;
}

// ---- Screens -----------------------------------------------------------------------------------

void BuildVillageScreens() {
    engine::GameObject* root = engine::GameObject::Create("UI");
    root->AddComponent<engine::Canvas>()->sortOrder = 10;

    // The joystick takes any press in the lower part of the screen and shows itself there.
    engine::RectTransform* area = engine::CreateUiObject("Joystick", root);
    area->SetAnchors({0.0f, 0.0f}, {1.0f, 0.62f});
    area->SetSizeDelta({0.0f, 0.0f});
    auto* areaImage = area->gameObject()->AddComponent<engine::Image>();
    // The area needs an image to take presses over the whole region, but only the ring and the
    // knob are meant to be seen.
    areaImage->color = theme::kClear;
    engine::Image* ring = uikit::AddIcon(area->gameObject(), "Background", "ring", {1.0f, 1.0f, 1.0f, 0.55f});
    uikit::RectOf(ring)->Place({0.5f, 0.25f}, {300.0f, 300.0f});
    uikit::RectOf(ring)->SetPivot({0.5f, 0.5f});  // centred on the finger
    engine::Image* knob = uikit::AddIcon(ring->gameObject(), "Handle", "circle", {1.0f, 1.0f, 1.0f, 0.85f});
    uikit::RectOf(knob)->Place({0.5f, 0.5f}, {130.0f, 130.0f});
    auto* stick = area->gameObject()->AddComponent<engine::Joystick>();
    stick->mode = engine::Joystick::Mode::Floating;
    stick->hideWhenIdle = true;
    stick->deadZone = 0.05f;
    stick->background = uikit::RectOf(ring);
    stick->handle = uikit::RectOf(knob);

    engine::RectTransform* hud = engine::CreateUiObject("HUD", root);
    hud->SetStretch();
    engine::RectTransform* bar = engine::CreateUiObject("TopBar", hud->gameObject());
    bar->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    bar->SetPivot({0.5f, 1.0f});
    bar->SetSizeDelta({0.0f, 260.0f});
    // The bar hangs from the top edge by its top pivot, 40 down, so its height can change without
    // moving the pills inside it.
    bar->SetAnchoredPosition({0.0f, -40.0f});

    engine::Image* money = uikit::AddPill(bar->gameObject(), "Money");
    uikit::RectOf(money)->Place({1.0f, 1.0f}, {320.0f, 88.0f}, {-30.0f, 0.0f});
    uikit::RectOf(uikit::AddIcon(money->gameObject(), "Coin", "coin"))->Place({0.0f, 0.5f}, {78.0f, 78.0f}, {6.0f, 0.0f});
    engine::Text* moneyText = uikit::AddLabel(money->gameObject(), "MoneyText", "0", theme::kTypeValue);
    moneyText->alignment = engine::TextAlign::Right;
    // The left inset of 92 clears the coin, which ends at 6 + 78 = 84. The blocks pill does the
    // same with 74 against 14 + 50 = 64.
    uikit::RectOf(moneyText)->SetStretch({92.0f, 0.0f, 24.0f, 0.0f});
    moneyText->gameObject()->AddComponent<game::MoneyView>();

    engine::Image* blocks = uikit::AddPill(bar->gameObject(), "Blocks");
    // The money pill is 88 high and this one starts 104 down, which leaves a gap of 16. A taller
    // money pill needs this offset changed as well.
    uikit::RectOf(blocks)->Place({1.0f, 1.0f}, {260.0f, 74.0f}, {-30.0f, -104.0f});
    uikit::RectOf(uikit::AddShape(blocks->gameObject(), "Cube", theme::kAccentBrown, 8.0f))->Place({0.0f, 0.5f}, {50.0f, 50.0f}, {14.0f, 0.0f});
    engine::Text* blocksText = uikit::AddLabel(blocks->gameObject(), "BlocksText", "0", theme::kTypeBody);
    blocksText->alignment = engine::TextAlign::Right;
    uikit::RectOf(blocksText)->SetStretch({74.0f, 0.0f, 22.0f, 0.0f});
    blocksText->gameObject()->AddComponent<game::BlocksCountView>();

    // Back to the mine.
    engine::Button* mine = uikit::AddButton(hud->gameObject(), "MineButton", uikit::ButtonKind::Primary, {}, theme::kTypeLabel);
    uikit::RectOf(mine)->Place({0.0f, 1.0f}, {250.0f, 150.0f}, {30.0f, -40.0f});
    uikit::RectOf(uikit::AddIcon(mine->gameObject(), "Icon", "pickaxe"))->Place({0.5f, 1.0f}, {84.0f, 84.0f}, {0.0f, -14.0f});
    engine::Text* caption = uikit::AddLabel(mine->gameObject(), "Label", "Mine", theme::kTypeLabel);
    uikit::RectOf(caption)->Place({0.5f, 0.0f}, {230.0f, 50.0f}, {0.0f, 18.0f});
    auto* loader = mine->gameObject()->AddComponent<framework::LoadSceneButton>();
    loader->sceneLoad = framework::SceneName::Level;
    // The click handler holds a Ref and checks it, so it does nothing if the loader component no
    // longer exists.
    engine::Ref<framework::LoadSceneButton> loaderRef(loader);
    mine->onClick.Add([loaderRef] {
        if (framework::LoadSceneButton* l = loaderRef.Get()) l->LoadLevel();
    });
}

}  // namespace

// The order is part of the data: cached meshes are found by index, site seeds are handed out in
// sequence, and the first entry becomes the tutorial's site. The name selects the shape in
// ShapeFor, where an unknown name gives a cottage. BuildSite also relies on the vector staying at
// one address.
const std::vector<VillagePlan>& VillagePlans() {
    static const std::vector<VillagePlan> plans = {
        {.name = "Cottage", .price = 200, .level = 1, .site = {-4.4f, 0.0f, -8.0f}, .point = {-1.9f, 0.0f, -11.6f}, .pile = {-2.1f, 0.0f, -6.4f}, .villagers = 2},
        {.name = "Shop", .price = 600, .level = 2, .site = {4.6f, 0.0f, -5.5f}, .point = {1.9f, 0.0f, -9.4f}, .pile = {2.0f, 0.0f, -3.5f}, .villagers = 2},
        {.name = "Farmhouse", .price = 1500, .level = 3, .site = {-4.8f, 0.0f, 4.5f}, .point = {-1.9f, 0.0f, 0.5f}, .pile = {-1.8f, 0.0f, 7.3f}, .villagers = 1},
        {.name = "Tower", .price = 4000, .level = 4, .site = {4.4f, 0.0f, 6.5f}, .point = {1.9f, 0.0f, 3.2f}, .pile = {2.2f, 0.0f, 9.0f}, .villagers = 1},
        {.name = "Hall", .price = 10000, .level = 5, .site = {0.0f, 0.0f, 19.0f}, .point = {4.2f, 0.0f, 14.6f}, .pile = {4.6f, 0.0f, 19.0f}, .villagers = 1},
    };
    return plans;
}

// Makes the meshes before a scene needs them, so the first build does not have to. It is optional:
// the same functions make what is missing on first use. The returned pointers are dropped here
// because those functions keep their own copies.
void BakeVillageArt() {
    // The fixed island, the building shapes and the site outlines are kept here; the rest are the
    // art's own once-made meshes, made now (same keys as the scene asks for).
    const IslandMeshes& kept = IslandPathsAndFences();
    // Uses the same colour, size and floor flag as AddBlocks. If the two calls drift apart, the
    // scene asks for different meshes and this work is wasted.
    for (const BuildingShape& shape : kept.shapes)
        for (const BlockPlan& block : shape.blocks) BlockMesh(block.colour, shape.blockSize, block.floor);
    WaterMesh();
    PierMesh();
    for (int variant = 0; variant < 3; ++variant) TreeMesh(variant);
    for (int variant = 0; variant < 2; ++variant) RockMesh(variant);
    PadMesh();
    SignMesh();
    PileBaseMesh();
    CashMesh();
}

void BuildVillageScene(engine::SceneBuild&) {
    RegisterMiningPrefabs();
    // A manager left from an earlier scene is reused, so a second one is not created. This runs
    // before the sites and the money displays are built.
    if (!game::PrefsValueManager::Instance())
        engine::GameObject::Create("PrefsValueManager")->AddComponent<game::PrefsValueManager>();

    engine::GameObject* light = engine::GameObject::Create("Lighting");
    engine::Lighting& lighting = light->AddComponent<engine::SceneLighting>()->lighting;
    // The key light points down and towards +Z, away from the camera, so the sides the player sees
    // are the lit ones. The vector is nearly of unit length, which is worth keeping when its
    // direction is changed.
    lighting.keyDirection = {0.55f, -0.70f, 0.45f};
    lighting.keyColor = {0.92f, 0.82f, 0.68f};
    lighting.ambientSky = {0.34f, 0.38f, 0.50f};
    lighting.ambientGround = {0.22f, 0.20f, 0.18f};
    lighting.fogColor = {0.78f, 0.90f, 1.0f};
    lighting.fogStart = 45.0f;
    // Fog is complete at 110, well within the camera's far clip of 150, so distant water fades out
    // before it is cut off.
    lighting.fogEnd = 110.0f;

    BuildIsland();
    // The villagers' walkable mesh, baked from the island's colliders before the first frame.
    auto* navigation = engine::GameObject::Create("Navigation")->AddComponent<engine::NavMeshSurface>();
    // The area is given as x and z pairs. At a cell size of 0.3 the 26 by 51 island comes to about
    // 87 by 170 cells, so halving the cell size would quadruple them. The step height of 0.3
    // matches the player's stepOffset.
    navigation->settings = {.min = {kIslandMinX, kIslandMinZ}, .max = {kIslandMaxX, kIslandMaxZ}, .cellSize = 0.3f,
                            .agentRadius = 0.35f, .agentHeight = 1.5f, .groundY = 0.0f, .maxStep = 0.3f};
    engine::GameObject* buildings = Place("Buildings", nullptr, glm::vec3(0.0f));
    engine::GameObject* points = Place("PurchasePoints", nullptr, glm::vec3(0.0f));
    const auto ghost = GhostMaterial();
    std::vector<BuiltSite> sites;
    std::uint32_t seed = 11;
    // The loop variable must be a reference, because BuildSite finds its cached meshes from the
    // plan's address. The five sites get seeds 11 to 15 for their confetti and their villagers'
    // clothes.
    for (const VillagePlan& plan : VillagePlans()) sites.push_back(BuildSite(buildings, points, plan, ghost, seed++));

    engine::GameObject* player = BuildPlayer();
    game::CameraFollow* camera = BuildCamera(player);
    BuildZoomVolumes(camera);
    game::WorldPointer* pointer = BuildWorldPointer();

    auto* tutorial = engine::GameObject::Create("VillageTutorial")->AddComponent<game::VillageLevelTutorial>();
    // front() needs at least one plan. The tutorial leads to the first entry of the table, the
    // cottage at 200, so a new first entry changes where the player is sent.
    tutorial->firstUnlockObject = sites.front().point;
    tutorial->firstBuilding = sites.front().building;
    tutorial->worldPointer = pointer;

    BuildVillageScreens();
}

}  // namespace content
