/*
 * Builds the golem bosses and the column of multiplier plates they are thrown up.
 * RegisterBossPrefabs gives the engine one builder per golem look; each builder runs BuildGolem,
 * which assembles the body from meshes that MeshesOf keeps for the whole process. BuildBossFinish
 * registers the builders, fetches the templates from the current engine, sorts them into groups by
 * starting level, builds the plates and hands it all to one FinishBoss. The boss's trigger ball
 * and the plates' triggers are sized from the same constant, so the two stay matched when it
 * changes.
 */
#include "content/boss/BossContent.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "content/audio/SoundSynth.h"
#include "content/meshes/Meshes.h"
#include "content/mining/LevelScene.h"
#include "content/mining/MiningArt.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/WorldText.h"
#include "game/mining/BossFinish.h"
#include "game/mining/Tool.h"
#include "game/mining/MultiplierTrack.h"
#include "game/screens/PageBoss.h"

namespace content {

namespace {

using content::mining::VertexLitMaterial;

// The name is both the key of the mesh cache in MeshesOf and the end of the prefab name, so it
// must be unique among the looks. The size multiplies part offsets, meshes, colliders and joint
// pins, but not the trigger ball.
struct GolemLook {
    const char* name;
    glm::vec4 body;
    glm::vec4 accent;  // eyes, cracks and crystals
    float size;
};

constexpr std::array<GolemLook, 2> kEarlyGolems{{
    {"RockGolem", {0.52f, 0.50f, 0.48f, 1.0f}, {1.0f, 0.78f, 0.25f, 1.0f}, 1.0f},
    {"MossGolem", {0.38f, 0.46f, 0.32f, 1.0f}, {0.70f, 1.0f, 0.45f, 1.0f}, 1.05f},
}};
constexpr std::array<GolemLook, 2> kLateGolems{{
    {"LavaGolem", {0.30f, 0.22f, 0.20f, 1.0f}, {1.0f, 0.42f, 0.08f, 1.0f}, 1.15f},
    {"CrystalGolem", {0.36f, 0.42f, 0.58f, 1.0f}, {0.45f, 0.95f, 1.0f, 1.0f}, 1.2f},
}};
// Passed as StartSpawnLevel of the late group; the early group gets 0.
constexpr int kLateGolemLevel = 5;

std::string BossPrefabName(const GolemLook& look) { return std::string("Boss/") + look.name; }

// Turns a single mesh into a one-part model so that its colour and transform are baked into the
// result. With the colours held in the meshes, all golems can share the one BossMaterial.
std::shared_ptr<const engine::Mesh> Bake(const std::shared_ptr<const engine::Mesh>& mesh, glm::vec4 colour,
                                         const glm::mat4& transform = glm::mat4(1.0f)) {
    Model model;
    model.Add("Part", mesh, colour, transform);
    return std::make_shared<const engine::Mesh>(BakeModel(model));
}

const std::shared_ptr<engine::Material>& BossMaterial() {
    static const auto material = VertexLitMaterial("Boss");
    return material;
}

// The plates' trigger height and the boss's counting ball (see BuildGolem).
constexpr float kPlateTriggerHeight = 1.2f;
constexpr float kBossReachRadius = 0.2f;
constexpr float kBossReachMargin = 0.3f;

// One ragdoll part: a mesh on a kinematic body pinned to the root at `pin` (root space).
engine::Rigidbody* AddPart(engine::GameObject& root, game::BossEntity& boss, const char* name, glm::vec3 at, glm::vec3 pin,
                           std::shared_ptr<const engine::Mesh> mesh, glm::vec3 colliderSize) {
    // The part is a child of the root, so `at` is its local position and moves with the boss as
    // long as its body is kinematic.
    engine::GameObject* part = engine::GameObject::Create(name, &root);
    part->transform().SetLocalPosition(at);
    auto* renderer = part->AddComponent<engine::MeshRenderer>(std::move(mesh), BossMaterial());
    boss.meshRenderers.emplace_back(renderer);
    auto* box = part->AddComponent<engine::BoxCollider>();
    box->size = colliderSize;
    auto* body = part->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->mass = 2.0f;
    body->angularDrag = 0.5f;
    auto* joint = part->AddComponent<engine::Joint>();
    // The anchor is relative to the part, hence the subtraction. For the head at size 1: 2.3 -
    // 2.65 = -0.35, close to the underside of a skull 0.75 high, so the head hinges at the neck.
    joint->anchor = pin - at;
    // Renderer and body are appended once per call, so entry i of meshRenderers and entry i of rbs
    // belong to the same part, in the order BuildGolem adds them.
    boss.rbs.emplace_back(body);
    return body;
}

// A golem's baked parts depend on its look alone: made once per process and shared by every
// engine's template of that golem.
struct GolemMeshes {
    std::shared_ptr<const engine::Mesh> torso, head, arm, leg;
};

// Returns the kept meshes of a look, or bakes them on the first request. The reference stays valid
// while other golems are added, because a std::map does not move its elements.
const GolemMeshes& MeshesOf(const GolemLook& look) {
    static std::map<std::string, GolemMeshes> kept;
    if (auto it = kept.find(look.name); it != kept.end()) return it->second;
    const float s = look.size;
    // A unit box, so the scale given to each part is directly its size; every part of every golem
    // is a scaled copy of it.
    static const auto chunk = std::make_shared<const engine::Mesh>(CreateRoundedBox(glm::vec3(1.0f), 0.12f));
    auto scaled = [&](glm::vec3 size) { return PartTransform(glm::vec3(0.0f), glm::vec3(0.0f), size * s); };
    GolemMeshes m;

    // Torso with a glowing crack, head with two eyes.
    Model torso;
    torso.Add("Chest", chunk, look.body, scaled({1.7f, 1.3f, 1.1f}));
    // The front of a golem faces negative z. The chest's front is at -0.55 and the crack spans
    // -0.58 to -0.54, so it stands out by 0.03 instead of being buried in or flickering against
    // the surface. The eyes use the same trick: skull front at -0.425, eyes out to -0.45.
    torso.Add("Crack", chunk, look.accent, PartTransform(glm::vec3(0.2f, 0.1f, -0.56f) * s, {0, 0, 25}, glm::vec3(0.12f, 0.7f, 0.04f) * s));
    torso.Add("Belly", chunk, look.body * glm::vec4(0.85f, 0.85f, 0.85f, 1.0f),
              PartTransform(glm::vec3(0.0f, -0.75f, 0.0f) * s, {}, glm::vec3(1.3f, 0.5f, 0.9f) * s));
    m.torso = std::make_shared<const engine::Mesh>(BakeModel(torso));

    Model head;
    // The factors vary the shade from part to part so the parts stand apart; the fourth one is 1
    // to leave alpha alone.
    head.Add("Skull", chunk, look.body * glm::vec4(1.08f, 1.08f, 1.08f, 1.0f), scaled({0.9f, 0.75f, 0.85f}));
    head.Add("EyeL", chunk, look.accent, PartTransform(glm::vec3(-0.2f, 0.05f, -0.43f) * s, {}, glm::vec3(0.16f, 0.12f, 0.04f) * s));
    head.Add("EyeR", chunk, look.accent, PartTransform(glm::vec3(0.2f, 0.05f, -0.43f) * s, {}, glm::vec3(0.16f, 0.12f, 0.04f) * s));
    m.head = std::make_shared<const engine::Mesh>(BakeModel(head));

    m.arm = Bake(chunk, look.body * glm::vec4(0.92f, 0.92f, 0.92f, 1.0f), scaled({0.55f, 1.3f, 0.6f}));
    m.leg = Bake(chunk, look.body * glm::vec4(0.8f, 0.8f, 0.8f, 1.0f), scaled({0.6f, 0.75f, 0.7f}));
    return kept.emplace(look.name, std::move(m)).first->second;
}

// Assembles one golem under the root it is given. The BossEntity comes first because each AddPart
// call appends to its lists.
void BuildGolem(engine::GameObject& root, const GolemLook& look) {
    const SfxClips& clips = SoundSynth::Clips();
    auto* boss = root.AddComponent<game::BossEntity>();
    // Falls back to the ordinary block sounds if a boss clip is null.
    boss->hitClip = clips.BossHitClip ? clips.BossHitClip : clips.HitClip;
    boss->dieClip = clips.BossDieClip ? clips.BossDieClip : clips.BlockBreakClip;

    auto* body = root.AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    root.AddComponent<game::ToolRotate>();  // sways while it waits; the throw stops it
    auto* sphere = root.AddComponent<engine::SphereCollider>();
    sphere->isTrigger = true;
    // The part of the boss that counts on the track: a small ball whose top sits just short of the
    // plates' lower trigger face below the boss's pivot, so the boss passes a plate exactly when its
    // pivot — the point the throw aims at — reaches the plate's height (less a small margin, so
    // the touch comes before the throw's slow end). A throw then reaches the plate its strength
    // aims at and never the next one.
    sphere->radius = kBossReachRadius;
    // With the present constants the plate trigger's lower face is 0.6 below the plate's centre
    // and the ball's top is 0.3 below the pivot, which puts the ball's centre at -0.5. They touch
    // when the pivot is 0.3 under the plate: at 3.2 for the first plate at 3.5, while the next one
    // needs 6.2. The ball ignores look.size, so large and small golems count alike.
    sphere->center = {0.0f, -(0.5f * kPlateTriggerHeight - kBossReachMargin) - kBossReachRadius, 0.0f};

    const float s = look.size;
    const GolemMeshes& meshes = MeshesOf(look);
    // Position and pin are equal here, so the torso's anchor is zero and it turns about its own
    // centre.
    AddPart(root, *boss, "Torso", glm::vec3(0.0f, 1.55f, 0.0f) * s, glm::vec3(0.0f, 1.55f, 0.0f) * s, meshes.torso,
            glm::vec3(1.7f, 1.8f, 1.1f) * s);
    AddPart(root, *boss, "Head", glm::vec3(0.0f, 2.65f, 0.0f) * s, glm::vec3(0.0f, 2.3f, 0.0f) * s, meshes.head,
            glm::vec3(0.9f, 0.75f, 0.85f) * s);

    const auto& arm = meshes.arm;
    // The arms are pinned 0.6 above their centres, near the top of a 1.3 high box, and slightly
    // inward: they swing from the shoulder.
    AddPart(root, *boss, "ArmL", glm::vec3(-1.2f, 1.45f, 0.0f) * s, glm::vec3(-1.1f, 2.05f, 0.0f) * s, arm,
            glm::vec3(0.55f, 1.3f, 0.6f) * s);
    AddPart(root, *boss, "ArmR", glm::vec3(1.2f, 1.45f, 0.0f) * s, glm::vec3(1.1f, 2.05f, 0.0f) * s, arm,
            glm::vec3(0.55f, 1.3f, 0.6f) * s);
    const auto& leg = meshes.leg;
    // The legs are pinned near their tops, at the hip. Their undersides lie at 0.38 - 0.375 =
    // 0.005, so the root's pivot is practically at the golem's feet.
    AddPart(root, *boss, "LegL", glm::vec3(-0.45f, 0.38f, 0.0f) * s, glm::vec3(-0.45f, 0.75f, 0.0f) * s, leg,
            glm::vec3(0.6f, 0.75f, 0.7f) * s);
    AddPart(root, *boss, "LegR", glm::vec3(0.45f, 0.38f, 0.0f) * s, glm::vec3(0.45f, 0.75f, 0.0f) * s, leg,
            glm::vec3(0.6f, 0.75f, 0.7f) * s);

    engine::ParticleSettings burst;
    // Must not be below burstCount, or the burst could not fit whole.
    burst.maxParticles = 40;
    burst.duration = 0.2f;
    burst.burstCount = 36;
    burst.lifetime = {0.5f, 1.0f};
    burst.speed = {2.0f, 5.0f};
    burst.spreadAngle = 180.0f;
    burst.gravity = {0.0f, -6.0f, 0.0f};
    burst.startSize = {0.15f, 0.3f};
    burst.startColor = look.body;
    burst.startColorAlt = look.accent;
    burst.seed = 41u;
    engine::GameObject* die = engine::GameObject::Create("DieParticle", &root);
    die->transform().SetLocalPosition(glm::vec3(0.0f, 1.3f, 0.0f) * s);
    boss->diePArticle = die->AddComponent<engine::ParticleEmitter>(burst);
}

// Makes a short upward burst as a child object. The capacity follows the count with 8 to spare,
// for example 32 for the 24 sparkles of a plate. Callers pass different seeds (7, 8 and 100 to
// 104), so the effects do not share one random pattern.
engine::ParticleEmitter* AddEffect(engine::GameObject& parent, const char* name, glm::vec4 colour, glm::vec4 alt,
                                   int count, std::uint32_t seed) {
    engine::ParticleSettings s;
    s.maxParticles = count + 8;
    s.duration = 0.2f;
    s.burstCount = count;
    s.lifetime = {0.4f, 0.9f};
    s.speed = {2.0f, 5.0f};
    s.spreadAngle = 80.0f;
    s.direction = {0.0f, 1.0f, 0.0f};
    s.gravity = {0.0f, -5.0f, 0.0f};
    s.startSize = {0.1f, 0.25f};
    s.startColor = colour;
    s.startColorAlt = alt;
    s.blend = engine::ParticleBlend::Additive;
    s.seed = seed;
    engine::GameObject* object = engine::GameObject::Create(name, &parent);
    return object->AddComponent<engine::ParticleEmitter>(s);
}

struct PlateLook {
    float multiplier;
    const char* label;
    glm::vec4 colour;
};

// Listed from the bottom up. BuildBossFinish takes the first entry as the minimum and the last as
// the maximum, so the multipliers must stay in ascending order.
constexpr std::array<PlateLook, 5> kPlates{{
    {1.0f, "x1", {0.55f, 0.66f, 0.55f, 1.0f}},
    {2.0f, "x2", {0.35f, 0.70f, 0.85f, 1.0f}},
    {3.0f, "x3", {0.62f, 0.45f, 0.90f, 1.0f}},
    {4.0f, "x4", {0.95f, 0.45f, 0.35f, 1.0f}},
    {5.0f, "x5", {1.0f, 0.80f, 0.20f, 1.0f}},
}};
constexpr float kFirstPlateHeight = 3.5f;
// Plates stand at 3.5, 6.5, 9.5, 12.5 and 15.5. With triggers 1.2 high this leaves gaps of 1.8,
// far more than the boss's 0.4 ball, so it cannot touch two plates at once.
constexpr float kPlateSpacing = 3.0f;

game::FinishMultiplier* BuildPlate(engine::GameObject& track, const PlateLook& look, int index) {
    // Slab and material are shared by all plates; the plate's own colour is not baked in but
    // handed to its FinishMultiplier below.
    static const auto slab = std::make_shared<const engine::Mesh>(CreateRoundedBox({3.4f, 0.8f, 2.6f}, 0.12f));
    static const auto material = VertexLitMaterial("MultiplierPlate");
    engine::GameObject* plate = engine::GameObject::Create(std::string("Plate_") + look.label, &track);
    plate->transform().SetLocalPosition({0.0f, kFirstPlateHeight + kPlateSpacing * static_cast<float>(index), 0.0f});
    auto* renderer = plate->AddComponent<engine::MeshRenderer>(slab, material);
    auto* trigger = plate->AddComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    // Taller than the visible slab (0.8), so the trigger reaches 0.2 beyond it above and below.
    trigger->size = {3.4f, kPlateTriggerHeight, 2.6f};

    engine::GameObject* textObject = engine::GameObject::Create("Value", plate);
    // The slab's front face is at -1.3; the text floats 0.06 before it so that it is not hidden
    // inside.
    textObject->transform().SetLocalPosition({0.0f, 0.0f, -1.36f});
    auto* text = textObject->AddComponent<engine::WorldText>(look.label);
    text->style.size = 0.75f;
    text->style.color = glm::vec4(1.0f);
    text->style.outlineWidth = 0.08f;
    text->style.outlineColor = {0.1f, 0.08f, 0.12f, 1.0f};

    auto* multiplier = plate->AddComponent<game::FinishMultiplier>();
    multiplier->multiplier = look.multiplier;
    multiplier->color = look.colour;
    multiplier->multiplierDisplay = text;
    multiplier->meshRenderer = renderer;
    multiplier->collider = trigger;
    multiplier->particles.emplace_back(AddEffect(*plate, "Sparkles", look.colour, glm::vec4(1.0f), 24,
                                                 static_cast<std::uint32_t>(100 + index)));
    return multiplier;
}

}  // namespace

// The returned meshes are dropped on purpose: the calls matter for filling the cache in MeshesOf.
void BakeBossLooks() {
    for (const GolemLook& look : kEarlyGolems) MeshesOf(look);
    for (const GolemLook& look : kLateGolems) MeshesOf(look);
}

// Registration belongs to the process, not to a scene or an engine, so call_once lets every scene
// build call this freely. Each builder holds its own copy of the look.
void RegisterBossPrefabs() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const GolemLook& look : kEarlyGolems)
            engine::Engine::RegisterPrefabBuilder(BossPrefabName(look), [look](engine::GameObject& root) { BuildGolem(root, look); });
        for (const GolemLook& look : kLateGolems)
            engine::Engine::RegisterPrefabBuilder(BossPrefabName(look), [look](engine::GameObject& root) { BuildGolem(root, look); });
    });
}

game::FinishBoss* BuildBossFinish(LevelWorld&, game::PageBoss* pageBoss) {
    // Has to come before the GetPrefab calls below, which find the templates by the registered
    // names.
    RegisterBossPrefabs();
    engine::Engine& engine = engine::Engine::Current();
    engine::GameObject* object = engine::GameObject::Create("FinishBoss");
    auto* finish = object->AddComponent<game::FinishBoss>();
    finish->pageBoss = pageBoss;
    // Collects the BossEntity of each template, not of a placed copy. A look whose template is not
    // available is left out, so a group can be shorter than its array.
    auto group = [&engine](const auto& looks, int level) {
        game::BossInfo info;
        info.StartSpawnLevel = level;
        for (const GolemLook& look : looks)
            if (engine::GameObject* prefab = engine.GetPrefab(BossPrefabName(look)))
                info.Bosses.emplace_back(prefab->GetComponent<game::BossEntity>());
        return info;
    };
    finish->bossInfos.push_back(group(kEarlyGolems, 0));
    finish->bossInfos.push_back(group(kLateGolems, kLateGolemLevel));
    finish->spawnParticle = AddEffect(*object, "SpawnParticle", {0.8f, 0.7f, 0.55f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 30, 7u);
    finish->hitParticle = AddEffect(*object, "HitParticle", {1.0f, 0.85f, 0.3f, 1.0f}, {1.0f, 0.5f, 0.1f, 1.0f}, 30, 8u);

    engine::GameObject* track = engine::GameObject::Create("MultipliersGroup");
    game::FinishMultiplier* lowest = nullptr;
    game::FinishMultiplier* highest = nullptr;
    for (int i = 0; i < static_cast<int>(kPlates.size()); ++i) {
        game::FinishMultiplier* plate = BuildPlate(*track, kPlates[static_cast<std::size_t>(i)], i);
        // Plates are built from the bottom up, so the first one stays the lowest and the last
        // assignment leaves the highest.
        if (!lowest) lowest = plate;
        highest = plate;
    }
    // The track starts inactive, plates and triggers included; the finish receives the group
    // object and with it the means to switch it on.
    track->SetActive(false);
    finish->multipliersGroup = track;
    finish->minMultiplier = lowest;
    finish->maxMultiplier = highest;
    return finish;
}

}  // namespace content
