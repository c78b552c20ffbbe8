/*
 * Builds the miners out of simple shapes baked into one mesh per body part, and the animations
 * that swing their tools. SharedMeshes holds the parts that look alike at each level, and LookFor
 * those that carry the level's colour and gear; both are made on first use and then kept.
 * BuildMiner hangs them on a hierarchy of "Model", "Upper" and "ArmPivot", and the clips find
 * their targets by those names, so a rename on one side must be made on the other. The bonus miner
 * is a level 6 miner whose size and controller are replaced after the build.
 */
#include "content/mining/MinerTemplates.h"

#include <algorithm>
#include <vector>

#include "content/meshes/Meshes.h"
#include "content/mining/MiningArt.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "game/mining/Tool.h"

namespace content::mining {

namespace {

using Vec4 = glm::vec4;

const Vec4 kSkinTone{0.96f, 0.76f, 0.60f, 1.0f};
const Vec4 kTrousers{0.24f, 0.27f, 0.36f, 1.0f};
const Vec4 kBoots{0.22f, 0.15f, 0.10f, 1.0f};
const Vec4 kWood{0.55f, 0.36f, 0.18f, 1.0f};
const Vec4 kDark{0.06f, 0.06f, 0.08f, 1.0f};
const Vec4 kLeather{0.45f, 0.28f, 0.15f, 1.0f};

// The parts and materials that do not depend on the level, so miners of different levels can share
// them.
struct MinerMeshes {
    std::shared_ptr<const engine::Mesh> legs, torso, arms, lamp;
    std::shared_ptr<engine::Material> plainMaterial, skinDefault, lampMaterial;
};

const MinerMeshes& SharedMeshes() {
    static const MinerMeshes meshes = [] {
        MinerMeshes m;
        const auto box = Share(CreateRoundedBox(glm::vec3(1.0f), 0.12f));
        Model legs;
        for (float x : {-0.11f, 0.11f}) {
            // The boot soles rest at y = 0 and the legs end at 0.43, just above the 0.42 where
            // BuildMiner places "Upper", so no gap shows at the waist.
            legs.Add("Leg", box, kTrousers, PartTransform({x, 0.25f, 0.0f}, {}, {0.17f, 0.36f, 0.19f}));
            legs.Add("Boot", box, kBoots, PartTransform({x, 0.05f, 0.03f}, {}, {0.2f, 0.1f, 0.25f}));
        }
        m.legs = Share(BakeModel(legs));

        // The body is painted by the skin material: white here, so the skin's colour shows.
        Model torso;
        torso.Add("Chest", box, Vec4(1.0f), PartTransform({0.0f, 0.21f, 0.0f}, {}, {0.44f, 0.40f, 0.28f}));
        torso.Add("Belt", box, Vec4(0.35f, 0.3f, 0.3f, 1.0f), PartTransform({0.0f, 0.03f, 0.0f}, {}, {0.46f, 0.07f, 0.3f}));
        torso.Add("Strap", box, Vec4(0.75f, 0.75f, 0.78f, 1.0f), PartTransform({0.1f, 0.26f, 0.145f}, {}, {0.06f, 0.3f, 0.02f}));
        torso.Add("Strap", box, Vec4(0.75f, 0.75f, 0.78f, 1.0f), PartTransform({-0.1f, 0.26f, 0.145f}, {}, {0.06f, 0.3f, 0.02f}));
        m.torso = Share(BakeModel(torso));

        Model arms;
        for (float x : {-0.2f, 0.2f}) {
            arms.Add("Arm", box, kSkinTone, PartTransform({x * 0.8f, -0.06f, 0.16f}, {-70.0f, x > 0 ? -12.0f : 12.0f, 0.0f}, {0.12f, 0.36f, 0.12f}));
            // The hands come together near the middle, at x = 0.06 on either side and z = 0.34.
            // The pickaxe and the sword are modelled at that same z, so moving the hands means
            // moving both tools.
            arms.Add("Hand", box, kSkinTone * Vec4(0.92f, 0.92f, 0.92f, 1.0f), PartTransform({x * 0.3f, -0.1f, 0.34f}, {}, {0.11f, 0.11f, 0.11f}));
        }
        m.arms = Share(BakeModel(arms));
        m.lamp = Share(CreateCylinder(0.05f, 0.05f, 8));
        m.plainMaterial = VertexLitMaterial("Miner");
        m.skinDefault = VertexLitMaterial("MinerSkinDefault");
        m.lampMaterial = EmissiveMaterial("MinerLamp", Vec4(1.0f, 0.95f, 0.7f, 1.0f), glm::vec3(1.0f, 0.85f, 0.45f));
        return m;
    }();
    return meshes;
}

// Adds a child with a renderer at a position local to the parent, and returns it so the caller can
// turn it, hide it or reach its renderer.
engine::GameObject* AddPart(engine::GameObject& parent, const char* name, std::shared_ptr<const engine::Mesh> mesh,
                            std::shared_ptr<engine::Material> material, glm::vec3 position = glm::vec3(0.0f)) {
    engine::GameObject* part = engine::GameObject::Create(name, &parent);
    part->transform().SetLocalPosition(position);
    part->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
    return part;
}

// What changes with the level. The gear mesh stays null for levels too low to wear any, so test it
// before use.
struct LevelLook {
    std::shared_ptr<const engine::Mesh> head, pickaxe, sword, gear;
    std::shared_ptr<engine::Material> toolMaterial;
};

// The parts that carry the level's material.
LevelLook BuildLevelLook(int level) {
    // One colour per level marks the helmet, the tool heads and blades, the shoulder pads and the
    // glow of the tools.
    const Vec4 tier = MinerTierColor(level);
    const auto box = Share(CreateRoundedBox(glm::vec3(1.0f), 0.12f));
    const auto cone = Share(CreateCone(0.5f, 1.0f, 6));
    const auto cyl = Share(CreateCylinder(0.5f, 1.0f, 8));
    LevelLook look;

    Model head;
    head.Add("Face", box, kSkinTone, PartTransform({0.0f, 0.15f, 0.0f}, {}, {0.32f, 0.28f, 0.29f}));
    head.Add("EyeL", box, kDark, PartTransform({-0.07f, 0.17f, 0.146f}, {}, {0.045f, 0.06f, 0.01f}));
    head.Add("EyeR", box, kDark, PartTransform({0.07f, 0.17f, 0.146f}, {}, {0.045f, 0.06f, 0.01f}));
    head.Add("Nose", box, kSkinTone * Vec4(0.9f, 0.85f, 0.85f, 1.0f), PartTransform({0.0f, 0.12f, 0.155f}, {}, {0.05f, 0.05f, 0.03f}));
    head.Add("Helmet", cyl, tier, PartTransform({0.0f, 0.3f, 0.0f}, {}, {0.38f, 0.1f, 0.36f}));
    head.Add("Dome", Share(CreateSphere(0.5f, 1)), tier, PartTransform({0.0f, 0.33f, 0.0f}, {}, {0.34f, 0.2f, 0.32f}));
    head.Add("Brim", cyl, tier * Vec4(0.85f, 0.85f, 0.85f, 1.0f), PartTransform({0.0f, 0.26f, 0.03f}, {}, {0.42f, 0.03f, 0.42f}));
    if (level >= 9) {  // a crown of spikes on the top helmets
        for (int i = 0; i < 5; ++i) {
            // 1.2566 radians is a fifth of a full turn, which spaces the five spikes evenly around
            // the helmet.
            const float a = static_cast<float>(i) * 1.2566f;
            head.Add("Spike", cone, tier, PartTransform({0.12f * std::cos(a), 0.45f, 0.12f * std::sin(a)}, {}, {0.06f, 0.12f, 0.06f}));
        }
    }
    look.head = Share(BakeModel(head));

    // The pickaxe stands upright in the hands: handle along +Y, head across X at the top.
    Model pick;
    pick.Add("Handle", cyl, kWood, PartTransform({0.0f, 0.18f, 0.34f}, {}, {0.06f, 0.72f, 0.06f}));
    pick.Add("Head", box, tier, PartTransform({0.0f, 0.52f, 0.34f}, {}, {0.34f, 0.09f, 0.1f}));
    // Turned 100 degrees about Z, the cone points outward and a little down; the other tip mirrors
    // it.
    pick.Add("TipL", cone, tier, PartTransform({-0.23f, 0.5f, 0.34f}, {0.0f, 0.0f, 100.0f}, {0.09f, 0.16f, 0.09f}));
    pick.Add("TipR", cone, tier, PartTransform({0.23f, 0.5f, 0.34f}, {0.0f, 0.0f, -100.0f}, {0.09f, 0.16f, 0.09f}));
    look.pickaxe = Share(BakeModel(pick));

    Model sword;
    sword.Add("Grip", cyl, kLeather, PartTransform({0.0f, 0.0f, 0.34f}, {}, {0.05f, 0.2f, 0.05f}));
    sword.Add("Guard", box, Vec4(0.95f, 0.8f, 0.3f, 1.0f), PartTransform({0.0f, 0.11f, 0.34f}, {}, {0.24f, 0.04f, 0.07f}));
    // The blade runs from 0.13, the top of the guard, to 0.79, and the point starts at 0.78, so
    // the parts meet without a gap.
    sword.Add("Blade", box, tier, PartTransform({0.0f, 0.46f, 0.34f}, {}, {0.09f, 0.66f, 0.03f}));
    sword.Add("Point", cone, tier, PartTransform({0.0f, 0.84f, 0.34f}, {}, {0.09f, 0.12f, 0.03f}));
    look.sword = Share(BakeModel(sword));

    // Gear adds up with the level: pads from 3, a pack from 5 and a buckle from 7, so a level 7
    // miner wears all three.
    Model gear;
    if (level >= 3) {  // shoulder pads
        for (float x : {-0.25f, 0.25f}) gear.Add("Pad", box, tier, PartTransform({x, 0.38f, 0.0f}, {0.0f, 0.0f, x > 0 ? -15.0f : 15.0f}, {0.16f, 0.08f, 0.22f}));
    }
    if (level >= 5) gear.Add("Pack", box, kLeather, PartTransform({0.0f, 0.22f, -0.2f}, {}, {0.32f, 0.32f, 0.14f}));
    if (level >= 7) gear.Add("Buckle", box, Vec4(1.0f, 0.85f, 0.3f, 1.0f), PartTransform({0.0f, 0.03f, 0.155f}, {}, {0.1f, 0.08f, 0.02f}));
    // Levels 1 and 2 have no gear parts, so nothing is baked for them and the pointer stays null.
    if (!gear.parts.empty()) look.gear = Share(BakeModel(gear));

    // Higher tools glow in their own colour.
    const float glow = level >= 6 ? 0.12f * static_cast<float>(level - 5) : 0.0f;
    // The glow starts at 0.12 of the tier colour on level 6 and gains 0.12 per level, reaching 0.6
    // on level 10. The base colour is white because the tier colour is already baked into the tool
    // meshes.
    look.toolMaterial = EmissiveMaterial(engine::FormatComposite("MinerTool{0}", {level}), Vec4(1.0f), glm::vec3(tier) * glow);
    return look;
}

// The first call builds the looks of all levels, not just the one asked for. Levels outside the
// range are clamped to the nearest valid one, and the reference stays good because the list does
// not change afterwards.
const LevelLook& LookFor(int level) {
    static const std::vector<LevelLook> looks = [] {
        std::vector<LevelLook> all;
        for (int l = 1; l <= kMinerLevels; ++l) all.push_back(BuildLevelLook(l));
        return all;
    }();
    return looks[static_cast<std::size_t>(std::clamp(level, 1, kMinerLevels) - 1)];
}

// Makes the swing for both controllers: looping for steady mining, or a single strike. The arm's
// first and last keys are both -20 degrees, which is also its rest pose, so a loop or a return to
// idle starts without a jump.
std::shared_ptr<engine::AnimationClip> MineClip(bool loop, bool strikeEvent) {
    using engine::AnimationClip;
    auto clip = std::make_shared<AnimationClip>(loop ? "Mine" : "Strike", kMineSwingSeconds, loop);
    // Wind-up over the head, a snappy strike, a short recoil, back to the guard.
    clip->EulerAngles("Model/Upper/ArmPivot", {{0.00f, {-20, 0, 0}}, {0.22f, {-118, 0, 0}}, {0.30f, {70, 0, 0}},
                                         {0.36f, {48, 0, 0}}, {0.50f, {-20, 0, 0}}});
    // The body leans back and then forward with the arm, reaching its furthest point at the same
    // 0.30 seconds.
    clip->EulerAngles("Model/Upper", {{0.00f, {0, 0, 0}}, {0.22f, {-10, 0, 0}}, {0.30f, {14, 0, 0}}, {0.40f, {5, 0, 0}},
                                {0.50f, {0, 0, 0}}});
    // Keys are given in seconds but the event as a fraction of the clip, hence the division. 0.30
    // is the key where the arm is furthest down; if that key moves, this number has to move with
    // it.
    if (strikeEvent) clip->Event(0.30f / kMineSwingSeconds, "Hit");
    return clip;
}

// A slow breath: the upper body stretches by 3.5 percent and the arms lift by 4 degrees, then both
// return to their starting values so the loop is seamless.
std::shared_ptr<engine::AnimationClip> IdleClip() {
    auto clip = std::make_shared<engine::AnimationClip>("Idle", 1.2f, true);
    clip->Scale("Model/Upper", {{0.0f, {1, 1, 1}}, {0.6f, {1.0f, 1.035f, 1.0f}}, {1.2f, {1, 1, 1}}}, engine::Interpolation::Smooth);
    clip->EulerAngles("Model/Upper/ArmPivot", {{0.0f, {-20, 0, 0}}, {0.6f, {-24, 0, 0}}, {1.2f, {-20, 0, 0}}},
                      engine::Interpolation::Smooth);
    return clip;
}

}  // namespace

// Levels count from 1 here and are not padded, unlike the level prefab names.
std::string MinerPrefabName(int level) { return engine::FormatComposite("Mining/Miner{0}", {level}); }

// Switches between idling and mining on the "Play" bool: the miner swings for as long as it is
// set. The controller is made once, and BuildMiner gives the same one to each miner.
std::shared_ptr<const engine::AnimatorController> MinerController() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->AddBool("Play");
        c->AddTrigger("Hit");
        c->AddState("Idle", IdleClip());
        c->AddState("Mine", MineClip(true, true));
        c->AddTransition("Idle", "Mine").When("Play", engine::AnimatorConditionMode::If).Duration(0.08f);
        c->AddTransition("Mine", "Idle").When("Play", engine::AnimatorConditionMode::IfNot).Duration(0.15f);
        return c;
    }();
    return controller;
}

// Strikes once per "Hit" trigger instead of looping, and its clip raises no event of its own.
std::shared_ptr<const engine::AnimatorController> BonusMinerController() {
    static const auto controller = [] {
        auto c = std::make_shared<engine::AnimatorController>();
        c->AddBool("Play");
        c->AddTrigger("Hit");
        c->AddState("Idle", IdleClip());
        c->AddState("Strike", MineClip(false, false));
        // Leaving from any state, and to itself as well, lets a new hit restart a strike that is
        // still playing.
        c->AddAnyStateTransition("Strike").When("Hit", engine::AnimatorConditionMode::If).ToSelf().Duration(0.02f);
        // Waits for the strike to play to its end before blending back to idle.
        c->AddTransition("Strike", "Idle").ExitTime(1.0f).Duration(0.1f);
        return c;
    }();
    return controller;
}

// Assembles a miner under root. The level is clamped first, so everything below can rely on it:
// size grows evenly from 0.85 at level 1 to 1.15 at the top level.
void BuildMiner(engine::GameObject& root, int level) {
    level = std::clamp(level, 1, kMinerLevels);
    const MinerMeshes& shared = SharedMeshes();
    const LevelLook& look = LookFor(level);
    // They grow with their level, but a full row of the biggest still stands apart on the ledge.
    const float scale = 0.85f + 0.30f * static_cast<float>(level - 1) / static_cast<float>(kMinerLevels - 1);
    // The soles are at the root's origin, so this drop puts the parent's origin kMinerHoldHeight
    // above them.
    root.transform().SetLocalPosition({0.0f, -kMinerHoldHeight, 0.0f});
    // The size sits one level down: spawning scales the template's root from 0 to 1.
    engine::GameObject* body = engine::GameObject::Create("Model", &root);
    body->transform().SetLocalScale(glm::vec3(scale));

    engine::GameObject* legs = AddPart(*body, "Legs", shared.legs, shared.plainMaterial);
    auto* legsRenderer = legs->GetComponent<engine::MeshRenderer>();
    // Set on the legs alone, so a miner casts one disc and not one for each part.
    legsRenderer->castShadowDisc = true;
    legsRenderer->shadowRadius = 0.38f;

    // The waist joint: what hangs below it leans and breathes with the clips, while the legs stay
    // still.
    engine::GameObject* upper = engine::GameObject::Create("Upper", body);
    upper->transform().SetLocalPosition({0.0f, 0.42f, 0.0f});
    engine::GameObject* torso = AddPart(*upper, "Torso", shared.torso, shared.skinDefault);
    AddPart(*upper, "Head", look.head, shared.plainMaterial, {0.0f, 0.42f, 0.0f});
    // Sits at the height of the helmet band, just in front of it. The quarter turn about X points
    // the cylinder's flat end forward.
    AddPart(*upper, "Lamp", shared.lamp, shared.lampMaterial, {0.0f, 0.72f, 0.19f})
        ->transform()
        .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    if (look.gear) AddPart(*upper, "Gear", look.gear, shared.plainMaterial);

    engine::GameObject* armPivot = engine::GameObject::Create("ArmPivot", upper);
    armPivot->transform().SetLocalPosition({0.0f, 0.34f, 0.0f});
    // Matches the first key of the clips, so the arms do not jump when the animator takes over.
    armPivot->transform().SetLocalEulerAngles({-20.0f, 0.0f, 0.0f});
    AddPart(*armPivot, "Arms", shared.arms, shared.plainMaterial);
    engine::GameObject* pickaxe = AddPart(*armPivot, "Pickaxe", look.pickaxe, look.toolMaterial, {0.0f, -0.12f, 0.0f});
    // Both tools are built at the same spot in the hands and the sword starts hidden. The skin
    // controller receives pointers to the two of them.
    engine::GameObject* sword = AddPart(*armPivot, "Sword", look.sword, look.toolMaterial, {0.0f, -0.12f, 0.0f});
    sword->SetActive(false);

    if (level >= 8) {
        engine::ParticleSettings sparkle;
        sparkle.maxParticles = 24;
        sparkle.looping = true;
        // Level 8 emits 6 sparkles a second and level 10 emits 10. As each lives one second at
        // most, the limit of 24 leaves room to spare.
        sparkle.emissionRate = 6.0f + 2.0f * static_cast<float>(level - 8);
        sparkle.lifetime = {0.6f, 1.0f};
        sparkle.speed = {0.2f, 0.5f};
        sparkle.spreadAngle = 180.0f;
        sparkle.shapeRadius = 0.45f;
        sparkle.gravity = {0.0f, 0.3f, 0.0f};
        sparkle.startSize = {0.05f, 0.1f};
        sparkle.startColor = MinerTierColor(level);
        sparkle.startColorAlt = glm::vec4(1.0f);
        sparkle.blend = engine::ParticleBlend::Additive;
        sparkle.seed = static_cast<std::uint32_t>(level);
        engine::GameObject* glow = engine::GameObject::Create("Sparkles", body);
        glow->transform().SetLocalPosition({0.0f, 0.7f, 0.0f});
        glow->AddComponent<engine::ParticleEmitter>(sparkle)->playOnAwake = true;
    }

    // The animator belongs on the root because the clip paths start at its child "Model".
    root.AddComponent<engine::Animator>()->SetController(MinerController());
    root.AddComponent<game::AnimEventsReceiver>();
    auto* skin = root.AddComponent<game::SkinController>();
    // Hands over the torso's renderer, the one part built with the default skin material.
    skin->skinMesh = torso->GetComponent<engine::MeshRenderer>();
    skin->pickaxe = pickaxe;
    skin->sword = sword;
}

// Bakes the shared parts and the looks of all levels ahead of time; asking for level 1 is enough
// because LookFor fills its whole list at once.
void BakeMinerLooks() {
    SharedMeshes();
    LookFor(1);
}

void RegisterMinerPrefabs() {
    for (int level = 1; level <= kMinerLevels; ++level)
        engine::Engine::RegisterPrefabBuilder(MinerPrefabName(level), [level](engine::GameObject& root) { BuildMiner(root, level); });
    engine::Engine::RegisterPrefabBuilder(kBonusMinerPrefab, [](engine::GameObject& root) {
        // Level 6 brings the pads, the pack and a faint tool glow, but no sparkles, which begin at
        // level 8.
        BuildMiner(root, 6);
        // Replaces the size of about 1.02 that BuildMiner gave the body. The root's own scale is
        // left alone, since spawning animates it.
        root.FindChild("Model")->transform().SetLocalScale(glm::vec3(1.4f));
        // Takes the place of the looping controller set by BuildMiner, so this miner strikes on
        // demand.
        root.GetComponent<engine::Animator>()->SetController(BonusMinerController());
    });
}

}  // namespace content::mining
