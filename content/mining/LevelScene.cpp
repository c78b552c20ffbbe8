/*
 * Builds the mining level in code: the light, the camera rig, the ledge with its row of miner
 * slots, the bonus tool, the gems and TNT, and the manager linked to them. BuildLevelWorld creates
 * these in order and returns the main ones in a LevelWorld. The meshes and materials made here for
 * the ledge, lantern and slots sit in function-local statics, so the first build makes them and
 * later builds share them, while the game objects are new each time. The settings record takes
 * another path: a registered builder puts it on a prefab, and MiningLevelSettings fetches it from
 * there. Prefabs must be registered before they are looked up, and the camera must exist before
 * the gems controller is built.
 */
#include "content/mining/LevelScene.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "content/meshes/Meshes.h"
#include "content/mining/LevelTemplates.h"
#include "content/mining/MinerTemplates.h"
#include "content/mining/MiningArt.h"
#include "content/mining/MiningVisuals.h"
#include "content/mining/PickupContent.h"
#include "content/mining/SkinLooks.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Camera.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/UiResources.h"
#include "game/liveops/LevelCompleteAttributionEvents.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/CameraController.h"
#include "game/mining/LevelManager.h"
#include "game/screens/Decorators.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/MiningTapArea.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"

namespace content {

namespace {

using namespace content::mining;

// The key under which the builder is registered and the prefab is later fetched.
constexpr const char* kSettingsPrefab = "Mining/LevelSettings";
// Shared by the arc, the ledge and the slot loop, so planks and slots stay in step. It must be at
// least 2, because SlotDegrees divides by the count minus one.
constexpr int kSlotCount = 5;
constexpr float kSlotRadius = 2.2f;      // the ledge curves around the front of the block
constexpr float kSlotArcDegrees = 64.0f;  // the outer slots stand beside the block
constexpr float kLedgeHeight = -0.5f;     // the miners stand level with the block's bottom

// Where slot `index` stands on the arc, in degrees from straight ahead: equal steps across the
// screen (in x), so the outer pairs of big miners stand as far apart as the inner ones.
float SlotDegrees(int index) {
    // With five slots and 64° the edge is sin 64° ≈ 0.899. Index 1 gives x ≈ -0.449 and so about
    // -26.7°; the whole row stands at -64, -26.7, 0, 26.7 and 64 degrees.
    const float edge = std::sin(glm::radians(kSlotArcDegrees));
    const float x = edge * (-1.0f + 2.0f * static_cast<float>(index) / static_cast<float>(kSlotCount - 1));
    return glm::degrees(std::asin(x));
}

// Holds the settings record of one engine on a prefab, so every load of the scene shares it.
class LevelSettingsAsset final : public engine::Component {
public:
    std::shared_ptr<game::LevelSettings> settings;
};

const std::vector<std::shared_ptr<game::SkinInfo>>& Skins(game::SkinType type) {
    // The pictures point into the atlas of the moment, which is kept alive with them.
    static const std::shared_ptr<const engine::SpriteAtlas> atlas = engine::UiResources::Atlas();
    // The first call fills both lists, whichever type it asks for, and later calls return
    // references to them. The skin type serves as the array index, so its values have to stay 0
    // and 1.
    static const auto all = [] {
        std::array<std::vector<std::shared_ptr<game::SkinInfo>>, 2> lists;
        for (const SkinLook& look : SkinLooks()) {
            auto skin = std::make_shared<game::SkinInfo>(look.name);
            skin->type = look.legendary ? game::SkinType::Legendary : game::SkinType::Default;
            skin->adsForAvailable = look.ads;
            skin->skinM = EmissiveMaterial(look.name, look.color, look.emission);
            // Without an atlas the skin is still listed, only with no picture.
            skin->skinUIView = atlas ? atlas->Find(SkinSpriteName(look)) : nullptr;
            // The index is read from `skin` before push_back takes the pointer over; std::move by
            // itself changes nothing.
            lists[static_cast<std::size_t>(skin->type)].push_back(std::move(skin));
        }
        return lists;
    }();
    return all[static_cast<std::size_t>(type)];
}

void BuildSettingsPrefab(engine::GameObject& prefab) {
    // The loaded settings supply the plain values; the prefabs and skins below are filled in by
    // code.
    auto settings = std::make_shared<game::LevelSettings>(engine::Assets::LoadSettings<game::LevelSettings>("LevelSettings"));
    engine::Engine& engine = engine::Engine::Current();
    settings->toolsUpgrades = std::make_shared<game::ToolsUpgrades>();
    // Miner levels count from 1 but the list from 0, so the miner of level n ends up at index n -
    // 1.
    for (int level = 1; level <= kMinerLevels; ++level)
        settings->toolsUpgrades->tools.emplace_back(engine.GetPrefab(MinerPrefabName(level)));
    // A missing prefab still adds an entry, a null one, so that a level's index here remains its
    // index in LevelPlans.
    for (int i = 0; i < static_cast<int>(LevelPlans().size()); ++i) {
        engine::GameObject* level = engine.GetPrefab(LevelPrefabName(i));
        settings->levels.emplace_back(level ? level->GetComponent<game::BlocksGroup>() : nullptr);
    }
    settings->defaultSkins = Skins(game::SkinType::Default);
    settings->legendarySkins = Skins(game::SkinType::Legendary);
    prefab.AddComponent<LevelSettingsAsset>()->settings = std::move(settings);
}

engine::ParticleSettings Effect(int burst, glm::vec2 lifetime, glm::vec2 speed, float spread, glm::vec3 gravity,
                                glm::vec2 size, glm::vec4 color, glm::vec4 colorAlt, bool additive, std::uint32_t seed) {
    engine::ParticleSettings s;
    // The floor of 16 matters for an effect without a burst, such as the free slot's glow, which
    // passes 0 and sets an emission rate afterwards.
    s.maxParticles = std::max(burst, 16);
    s.duration = 0.2f;
    s.burstCount = burst;
    s.lifetime = lifetime;
    s.speed = speed;
    s.spreadAngle = spread;
    s.gravity = gravity;
    s.startSize = size;
    s.startColor = color;
    s.startColorAlt = colorAlt;
    s.blend = additive ? engine::ParticleBlend::Additive : engine::ParticleBlend::Alpha;
    s.seed = seed;
    return s;
}

game::Tool* BuildSlot(engine::GameObject& row, int index) {
    // Static, so the five slots and all later builds of the scene use the same ring and ghost
    // material.
    static const auto ringMesh = Share(CreateRing(0.3f, 0.42f, 28));
    static const auto ringMaterial = [] {
        auto m = std::make_shared<engine::Material>(engine::ShaderKind::Sprite, "SlotRing");
        m->SetColor(glm::vec4(0.55f, 0.95f, 1.0f, 0.6f));
        return m;
    }();
    static const auto ghostMaterial = TransparentMaterial("MinerGhost", glm::vec4(0.75f, 0.95f, 1.0f, 0.5f));

    const float degrees = SlotDegrees(index);
    const float radians = glm::radians(degrees);
    // The arc is centred on the block's axis and bulges towards -Z, the camera's side. Index 1 at
    // about -26.7° lands at x ≈ -0.99, z ≈ -1.97, and the middle slot at x = 0, z = -2.2.
    const glm::vec3 position(kSlotRadius * std::sin(radians), kLedgeHeight, -kSlotRadius * std::cos(radians));
    const std::string name = "Slot" + std::to_string(index + 1);
    // Steps of 7 leave room for the four effects of a slot, which use seed to seed + 3: slot 0
    // takes 1 to 4, slot 1 takes 8 to 11. No two emitters of the row share a seed.
    const auto seed = static_cast<std::uint32_t>(index * 7 + 1);

    engine::GameObject* slot = engine::GameObject::Create(name, &row);
    slot->transform().SetLocalPosition(position);
    slot->transform().SetLocalEulerAngles({0.0f, -degrees, 0.0f});  // facing the block's centre

    // The holder sits at the miners' waist, so a drag follows the finger on the body; its box
    // stays narrower than the gap between slots.
    engine::GameObject* pivot = engine::GameObject::Create("Pivot", slot);
    // Local to the slot, so the holder keeps its place when the slot is moved or turned.
    pivot->transform().SetLocalPosition({0.0f, kMinerHoldHeight, 0.0f});
    pivot->AddComponent<game::ObjectInteract>();  // hides the holder until a miner arrives
    auto* touch = pivot->AddComponent<engine::BoxCollider>();
    touch->center = {0.0f, 0.1f, 0.0f};
    // Neighbouring slot centres are 2.2 × 0.449 ≈ 0.99 apart in x. A higher slot count shrinks
    // that step, so this width has to be checked along with it.
    touch->size = {0.75f, 1.5f, 0.75f};

    engine::ParticleSettings glow = Effect(0, {0.8f, 1.3f}, {0.15f, 0.35f}, 12.0f, {0, 0.2f, 0}, {0.05f, 0.09f},
                                           {0.55f, 0.95f, 1.0f, 0.9f}, {1, 1, 1, 0.9f}, true, seed);
    // Effect() describes a short burst; these four lines turn it into a steady glow by looping it
    // and emitting at a rate.
    glow.looping = true;
    glow.duration = 1.0f;
    glow.emissionRate = 5.0f;
    glow.shapeRadius = 0.35f;
    engine::ParticleEmitter* free = AddEffect(*slot, "FreeSlot", {0.0f, 0.02f, 0.0f}, glow);
    engine::GameObject* ring = engine::GameObject::Create("Ring", free->gameObject());
    ring->AddComponent<engine::MeshRenderer>(ringMesh, ringMaterial);
    // The ring starts hidden and is handed to the switch as its target. The switch itself sits on
    // the emitter's object, not on the ring that gets hidden.
    ring->SetActive(false);
    auto* ringSwitch = free->gameObject()->AddComponent<ShowWhileEmitting>();
    ringSwitch->emitter = free;
    ringSwitch->target = ring;

    engine::ParticleEmitter* busy =
        AddEffect(*slot, "BusySlot", {0.0f, 0.05f, 0.0f},
                  Effect(14, {0.4f, 0.7f}, {0.6f, 1.4f}, 80.0f, {0, -2.0f, 0}, {0.12f, 0.22f}, {0.62f, 0.52f, 0.42f, 0.8f},
                         {0.8f, 0.74f, 0.66f, 0.8f}, false, seed + 1));
    // Effect() has no parameter for this, so it is set on the emitter after creation.
    busy->EditSettings().sizeOverLife = {0.8f, 1.8f};
    engine::ParticleEmitter* hit =
        AddEffect(*slot, "HitPoint", {0.0f, 0.55f, 0.8f},
                  Effect(10, {0.2f, 0.4f}, {2.0f, 4.0f}, 60.0f, {0, -9.0f, 0}, {0.04f, 0.08f}, {1.0f, 0.85f, 0.35f, 1},
                         {1.0f, 0.55f, 0.15f, 1}, true, seed + 2));
    hit->EditSettings().direction = {0.0f, 0.6f, -0.8f};  // sparks fly back off the face
    engine::ParticleEmitter* merge =
        AddEffect(*slot, "MergeBurst", {0.0f, 0.6f, 0.0f},
                  Effect(30, {0.5f, 0.9f}, {1.5f, 3.0f}, 180.0f, {0, -1.0f, 0}, {0.08f, 0.16f}, {1.0f, 0.85f, 0.3f, 1},
                         {1, 1, 1, 1}, true, seed + 3));

    // The ghost hangs under the slot, beside the pivot and not inside it, so moving the pivot does
    // not carry it along.
    engine::GameObject* ghost = engine::GameObject::Create(name + "Ghost", slot);
    auto* clone = ghost->AddComponent<game::ToolClone>();
    clone->cloneMaterial = ghostMaterial;
    ghost->SetActive(false);

    slot->AddComponent<game::ToolAnimator>();
    // The parts built above are linked by pointer here, so the tool does not depend on the names
    // of its children.
    auto* tool = slot->AddComponent<game::Tool>();
    tool->toolClone = clone;
    tool->pivot = pivot;
    tool->freeSlotParticle = free;
    tool->busySlotParticle = busy;
    tool->hitParticle = hit;
    tool->mergeParticle = merge;
    // The tool is also reachable as a child of the row, so the caller may ignore this result.
    return tool;
}

engine::GameObject* BuildLedge(engine::GameObject& row) {
    // The planks and posts are baked into one mesh on the first build; their wood tones survive as
    // vertex colours, which is why the ledge needs only one renderer and one material.
    static const auto mesh = [] {
        // Both source meshes are one unit in size, so the scale given to PartTransform below is
        // the finished size in world units.
        const auto plank = Share(CreateRoundedBox(glm::vec3(1.0f), 0.08f));
        const auto post = Share(CreateCylinder(0.5f, 1.0f, 6));
        Model ledge;
        const glm::vec4 wood(0.58f, 0.38f, 0.2f, 1.0f), dark(0.42f, 0.26f, 0.13f, 1.0f);
        for (int i = 0; i < kSlotCount; ++i) {
            const float degrees = SlotDegrees(i);
            const float r = glm::radians(degrees);
            // Same arc as BuildSlot, so each plank lies under its slot. The plank is 0.16 thick
            // and centred 0.09 below the ledge height, which puts its top at -0.51, just under the
            // miners' feet at -0.5.
            const glm::vec3 at(kSlotRadius * std::sin(r), kLedgeHeight - 0.09f, -kSlotRadius * std::cos(r));
            ledge.Add("Plank", plank, i % 2 ? wood : wood * glm::vec4(0.92f, 0.92f, 0.92f, 1.0f),
                      PartTransform(at, {0.0f, -degrees, 0.0f}, {1.25f, 0.16f, 1.05f}));
            // The post reaches from -1.44 to -0.64 while the plank's underside is at -0.67, so the
            // two overlap by 0.03 and no gap shows.
            ledge.Add("Post", post, dark, PartTransform(at + glm::vec3(0.0f, -0.45f, 0.0f), {}, {0.14f, 0.8f, 0.14f}));
        }
        return Share(BakeModel(ledge));
    }();
    static const auto material = VertexLitMaterial("Ledge");
    engine::GameObject* ledge = engine::GameObject::Create("Ledge", &row);
    auto* renderer = ledge->AddComponent<engine::MeshRenderer>(mesh, material);
    renderer->castShadowDisc = false;
    return ledge;
}

// The lamp at the ledge's left end: a platform-dependent model, an amber lantern on one store's
// build and a crystal lamp on the other's.
void BuildLantern(engine::GameObject& row) {
    static const auto lanternMesh = Share(CreateRoundedBox({0.26f, 0.34f, 0.26f}, 0.06f));
    static const auto crystalMesh = Share(CreateCone(0.16f, 0.42f, 6));
    static const auto postMesh = Share(CreateCylinder(0.05f, 0.9f, 6));
    static const auto amber = EmissiveMaterial("LanternAmber", {1.0f, 0.72f, 0.30f, 1.0f}, {0.9f, 0.55f, 0.2f});
    static const auto cyan = EmissiveMaterial("LanternCrystal", {0.55f, 0.92f, 1.0f, 1.0f}, {0.35f, 0.75f, 0.9f});
    static const auto wood = [] {
        auto m = VertexLitMaterial("LanternPost");
        m->SetColor(glm::vec4(0.42f, 0.26f, 0.13f, 1.0f));
        return m;
    }();
    engine::GameObject* lamp = engine::GameObject::Create("Lantern", &row);
    lamp->transform().SetLocalPosition({-2.3f, kLedgeHeight, 0.5f});
    engine::GameObject* post = engine::GameObject::Create("Post", lamp);
    // The post is 0.9 high and centred on the lamp's origin, so its top is at 0.45. The lantern,
    // 0.34 high and centred at 0.62, begins exactly there.
    post->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    post->AddComponent<engine::MeshRenderer>(postMesh, wood);
    engine::GameObject* android = engine::GameObject::Create("AndroidModel", lamp);
    android->transform().SetLocalPosition({0.0f, 0.62f, 0.0f});
    android->AddComponent<engine::MeshRenderer>(lanternMesh, amber);
    engine::GameObject* ios = engine::GameObject::Create("IosModel", lamp);
    // The crystal is 0.42 high, so at the same height its base sits 0.04 inside the post.
    ios->transform().SetLocalPosition({0.0f, 0.62f, 0.0f});
    ios->AddComponent<engine::MeshRenderer>(crystalMesh, cyan);
    // Both models are created, and this component receives the pair; nothing here picks one of
    // them.
    auto* variation = lamp->AddComponent<game::ModelVisualVariationController>();
    variation->androidModel = android;
    variation->iosModel = ios;
}

// Returns the controller and passes the camera out through the reference, since BuildLevelWorld
// needs both.
game::CameraController* BuildCameraRig(engine::Camera*& cameraOut) {
    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    engine::GameObject* cameraObject = engine::GameObject::Create("Camera", rig);
    // Local to the rig, so the view keeps its offset and tilt when the rig moves. The same goes
    // for the finish point and the tap wall.
    cameraObject->transform().SetLocalPosition({0.0f, 3.3f, -9.4f});
    cameraObject->transform().SetLocalEulerAngles({20.0f, 0.0f, 0.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 55.0f;
    camera->farClip = 200.0f;
    camera->clear = engine::ClearMode::Sky;
    camera->skyTop = {0.38f, 0.60f, 0.92f, 1.0f};
    camera->skyBottom = {0.98f, 0.84f, 0.66f, 1.0f};
    camera->backgroundColor = {0.0f, 1.0f, 0.0f, 1.0f};  // the flat background of the developer's green screen
    cameraObject->AddComponent<game::CameraConstantWidth>();
    cameraOut = camera;

    // The finish view: further back and higher, to see the boss fly up the plates.
    engine::GameObject* finish = engine::GameObject::Create("FinishPoint", rig);
    // A plain object without a camera; it only marks a position and tilt for the controller.
    finish->transform().SetLocalPosition({0.0f, 5.5f, -14.0f});
    finish->transform().SetLocalEulerAngles({12.0f, 0.0f, 0.0f});

    // Taps that no miner and no screen element takes land on this wall behind the stack.
    engine::GameObject* tapArea = engine::GameObject::Create("TapArea", rig);
    tapArea->transform().SetLocalPosition({0.0f, 0.0f, 7.5f});
    auto* wall = tapArea->AddComponent<engine::BoxCollider>();
    // Far larger than the stack and 16.9 units behind the camera's own position in z, so that taps
    // beside the blocks still meet it.
    wall->size = {60.0f, 60.0f, 0.2f};
    tapArea->AddComponent<game::MiningTapArea>();

    auto* controller = rig->AddComponent<game::CameraController>();
    controller->camera = camera;
    controller->finishPoint = finish;
    return controller;
}

}  // namespace

void RegisterMiningPrefabs() {
    // Both MiningLevelSettings and BuildLevelScene come through here, so the flag keeps the
    // builders from being registered twice in one process.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterMinerPrefabs();
        RegisterLevelPrefabs();
        engine::Engine::RegisterPrefabBuilder(kSettingsPrefab, BuildSettingsPrefab);
    });
}

// Registers first so that the lookup can find its builder. The result is null if the prefab or its
// settings component is missing.
std::shared_ptr<game::LevelSettings> MiningLevelSettings() {
    RegisterMiningPrefabs();
    engine::GameObject* prefab = engine::Engine::Current().GetPrefab(kSettingsPrefab);
    LevelSettingsAsset* asset = prefab ? prefab->GetComponent<LevelSettingsAsset>() : nullptr;
    return asset ? asset->settings : nullptr;
}

LevelWorld BuildLevelWorld() {
    LevelWorld world;
    // An existing manager is kept, so building the level again does not add a second one.
    if (!game::PrefsValueManager::Instance())
        engine::GameObject::Create("PrefsValueManager")->AddComponent<game::PrefsValueManager>();

    engine::GameObject* light = engine::GameObject::Create("Lighting");
    engine::Lighting& lighting = light->AddComponent<engine::SceneLighting>()->lighting;
    // Shines downwards and towards +Z, so the sides facing the camera are lit.
    lighting.keyDirection = {0.55f, -0.70f, 0.45f};
    lighting.keyColor = {1.0f, 0.88f, 0.72f};
    lighting.ambientSky = {0.36f, 0.42f, 0.60f};
    lighting.ambientGround = {0.26f, 0.22f, 0.22f};
    lighting.fogColor = {0.10f, 0.10f, 0.15f};
    // The camera stands about 10 units from the origin and the finish point about 15, so the
    // stack's base stays in front of the fog from both.
    lighting.fogStart = 18.0f;
    lighting.fogEnd = 45.0f;

    engine::GameObject* managerObject = engine::GameObject::Create("LevelManager");
    auto* manager = managerObject->AddComponent<game::LevelManager>();
    managerObject->AddComponent<game::LevelCompleteAttributionEvents>()->levelCompleteTokens =
        game::LevelCompleteAttributionEvents::LoadTokens();
    // This call also registers the miner and level prefabs, so the lookup of the bonus miner
    // further down works even when BuildLevelWorld is called on its own.
    manager->settings = MiningLevelSettings();
    world.levelManager = manager;

    // Fills world.camera as well, which BuildGemsController dereferences below.
    world.cameraController = BuildCameraRig(world.camera);

    engine::GameObject* row = engine::GameObject::Create("ToolsController");
    BuildLedge(*row);
    BuildLantern(*row);
    for (int i = 0; i < kSlotCount; ++i) BuildSlot(*row, i);
    // Added after the slots, so the row already has all its children when the controller arrives.
    world.toolsController = row->AddComponent<game::ToolsController>();

    // The bonus tool follows the block heights like the row; its miner stands at the ledge.
    static const auto plankMesh = Share(CreateRoundedBox({1.4f, 0.16f, 1.2f}, 0.08f));
    static const auto plankMaterial = [] {
        auto m = VertexLitMaterial("BonusPlank");
        m->SetColor(glm::vec4(0.58f, 0.38f, 0.2f, 1.0f));
        return m;
    }();
    engine::GameObject* bonusObject = engine::GameObject::Create("BonusTool");
    // The same spot on the arc as the middle slot, whose angle is 0.
    bonusObject->transform().SetPosition({0.0f, 0.0f, -kSlotRadius});
    engine::GameObject* plank = engine::GameObject::Create("Plank", bonusObject);
    plank->transform().SetLocalPosition({0.0f, kLedgeHeight - 0.09f, 0.0f});
    plank->AddComponent<engine::MeshRenderer>(plankMesh, plankMaterial);
    // Without the prefab the bonus tool is still built, with its plank and hit effect but no
    // miner.
    if (engine::GameObject* prefab = engine::Engine::Current().GetPrefab(kBonusMinerPrefab)) {
        engine::GameObject* miner = engine::Instantiate(prefab, bonusObject);
        miner->SetName("Miner");
        miner->transform().SetLocalPosition({0.0f, kLedgeHeight, 0.0f});
    }
    AddEffect(*bonusObject, "HitPoint", {0.0f, 0.2f, 0.9f},
              Effect(12, {0.2f, 0.4f}, {2.0f, 4.0f}, 60.0f, {0, -9.0f, 0}, {0.05f, 0.09f}, {1.0f, 0.85f, 0.35f, 1},
                     {1.0f, 0.55f, 0.15f, 1}, true, 99u));
    world.bonusTool = bonusObject->AddComponent<game::BonusTool>();
    // Finds the effect just created by its name. The result is not checked, so the two names have
    // to match and the effect has to be added first.
    world.bonusTool->hitParticle = bonusObject->FindChild("HitPoint")->GetComponent<engine::ParticleEmitter>();

    BuildGemsController(*world.camera);
    world.tnt = BuildTnt();

    // Linked last, once the row, the bonus tool and the camera controller all exist.
    manager->toolsController = world.toolsController;
    manager->bonusTool = world.bonusTool;
    manager->cameraController = world.cameraController;
    return world;
}

// The returned world is dropped: the objects were created in the scene and do not depend on it.
void BuildLevelScene(engine::SceneBuild&) {
    RegisterMiningPrefabs();
    BuildLevelWorld();
}

}  // namespace content
