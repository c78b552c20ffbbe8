/*
 * Assembles the mining scene's pick-ups and the skin preview from code: objects, baked meshes,
 * touch colliders and particle emitters, wired into the game components that drive them. Most
 * meshes and materials are function-local statics, made on the first call and reused by later
 * ones. The gem, the TNT and the preview stage are returned switched off, for their users to
 * activate, while a key is live as soon as it is built. The preview reuses BuildMiner's miner and
 * depends on the names of its child objects.
 */
#include "content/mining/PickupContent.h"

#include "content/meshes/Meshes.h"
#include "content/mining/MinerTemplates.h"
#include "content/mining/MiningArt.h"
#include "content/mining/MiningVisuals.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Camera.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/RectTransform.h"
#include "game/mining/Pickups.h"

namespace content::mining {

namespace {

constexpr glm::vec4 kKeyGold{1.0f, 0.80f, 0.22f, 1.0f};

// Sparkles bursting out of a pick-up, in its colours.
engine::ParticleSettings Burst(glm::vec4 color, glm::vec4 alt, int count, std::uint32_t seed) {
    // The count is both the burst and the particle limit. Callers that pass 0 for a steady stream
    // must raise maxParticles and set looping and emissionRate themselves.
    return {.maxParticles = count,
            .duration = 0.2f,
            .burstCount = count,
            .lifetime = {0.4f, 0.8f},
            .speed = {1.5f, 3.5f},
            .spreadAngle = 180.0f,
            .gravity = {0.0f, -2.0f, 0.0f},
            .startSize = {0.08f, 0.16f},
            .startColor = color,
            .startColorAlt = alt,
            .blend = engine::ParticleBlend::Additive,
            .seed = seed};
}

const std::shared_ptr<const engine::Mesh>& KeyMesh() {
    static const auto mesh = [] {
        const auto disc = Share(CreateCylinder(0.5f, 1.0f, 16));
        const auto bar = Share(CreateRoundedBox(glm::vec3(1.0f), 0.02f));
        const glm::vec4 dark = kKeyGold * glm::vec4(0.7f, 0.6f, 0.4f, 1.0f);
        Model key;
        // The bow faces the camera (a disc turned on its side), with a dark eye through it.
        key.Add("Bow", disc, kKeyGold, PartTransform({-0.28f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, {0.42f, 0.1f, 0.42f}));
        // Slightly thicker than the bow (0.12 against 0.1), so the eye shows on both faces instead
        // of being buried in the disc.
        key.Add("Eye", disc, dark, PartTransform({-0.28f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, {0.18f, 0.12f, 0.18f}));
        key.Add("Shaft", bar, kKeyGold, PartTransform({0.12f, 0.0f, 0.0f}, {}, {0.5f, 0.09f, 0.09f}));
        key.Add("Tooth1", bar, kKeyGold, PartTransform({0.3f, -0.08f, 0.0f}, {}, {0.07f, 0.14f, 0.08f}));
        key.Add("Tooth2", bar, kKeyGold, PartTransform({0.18f, -0.07f, 0.0f}, {}, {0.06f, 0.1f, 0.08f}));
        return Share(BakeModel(key));
    }();
    return mesh;
}

// One six-sided cone serves twice: upright and flat for the crown, turned upside down and about
// twice as tall for the pavilion.
const std::shared_ptr<const engine::Mesh>& GemMesh() {
    static const auto mesh = [] {
        const auto cone = Share(CreateCone(0.5f, 1.0f, 6));
        Model gem;
        gem.Add("Crown", cone, {0.75f, 1.0f, 1.0f, 1.0f}, PartTransform({0.0f, 0.0f, 0.0f}, {}, {0.5f, 0.18f, 0.5f}));
        gem.Add("Pavilion", cone, {0.35f, 0.75f, 1.0f, 1.0f},
                PartTransform({0.0f, 0.0f, 0.0f}, {180.0f, 0.0f, 0.0f}, {0.5f, 0.38f, 0.5f}));
        return Share(BakeModel(gem));
    }();
    return mesh;
}

// Idle breathes in a loop, and the trigger "Spin" plays one turn with a small hop. The clips move
// the child named "Model" under the animator's object, so that name must match the hierarchy
// BuildMiner creates.
std::shared_ptr<const engine::AnimatorController> PreviewController() {
    static const auto controller = [] {
        auto idle = std::make_shared<engine::AnimationClip>("Idle", 1.6f, true);
        idle->Scale("Model", {{0.0f, {1, 1, 1}}, {0.8f, {1.0f, 1.03f, 1.0f}}, {1.6f, {1, 1, 1}}}, engine::Interpolation::Smooth);
        auto spin = std::make_shared<engine::AnimationClip>("Spin", 0.7f, false);
        // Ending on a full 360 degrees leaves the model facing as it began, so the return to Idle
        // shows no jump.
        spin->EulerAngles("Model", {{0.0f, {0, 0, 0}}, {0.7f, {0, 360, 0}}}, engine::Interpolation::Smooth);
        spin->Position("Model", {{0.0f, {0, 0, 0}}, {0.3f, {0, 0.25f, 0}}, {0.7f, {0, 0, 0}}}, engine::Interpolation::Smooth);
        auto c = std::make_shared<engine::AnimatorController>();
        c->AddTrigger("Spin");
        c->AddState("Idle", idle);
        c->AddState("Spin", spin);
        // Leaving from any state, including Spin itself, lets a new trigger restart the turn
        // before the last one has finished.
        c->AddAnyStateTransition("Spin").When("Spin", engine::AnimatorConditionMode::If).ToSelf().Duration(0.05f);
        c->AddTransition("Spin", "Idle").ExitTime(1.0f).Duration(0.1f);
        return c;
    }();
    return controller;
}

}  // namespace

void BuildKey(engine::GameObject& keys, const std::string& name, const KeyPlacement& placement) {
    static const auto material = EmissiveMaterial("Key", kKeyGold, {0.35f, 0.25f, 0.05f});
    engine::GameObject* key = engine::GameObject::Create(name, &keys);
    // In front of the block's face, beside the centre miner, where nothing else takes the tap.
    key->transform().SetLocalPosition({0.62f * placement.side, 0.1f - static_cast<float>(placement.block), -1.3f});
    key->transform().SetLocalEulerAngles({0.0f, 0.0f, 20.0f * placement.side});
    engine::GameObject* model = engine::GameObject::Create("Model", key);
    model->transform().SetLocalScale(glm::vec3(0.7f));
    model->AddComponent<engine::MeshRenderer>(KeyMesh(), material);
    // The collider sits on the key's root, not on the scaled model, so its size is in unscaled
    // units. It is somewhat larger than the visible key, which makes it easier to tap.
    auto* touch = key->AddComponent<engine::BoxCollider>();
    touch->size = {0.7f, 0.5f, 0.5f};
    engine::ParticleEmitter* sparkle =
        AddEffect(*key, "PickUp", {0.0f, 0.0f, 0.0f}, Burst(kKeyGold, {1, 1, 1, 1}, 24, 11u));
    auto* component = key->AddComponent<game::Key>();
    component->rotateSpeed = 60.0f;  // a visible turn; the template default is a slow drift
    component->pickUpParticle = sparkle;
}

game::GemsController* BuildGemsController(engine::Camera& camera) {
    static const auto material = EmissiveMaterial("Gem", {0.55f, 0.9f, 1.0f, 1.0f}, {0.10f, 0.35f, 0.55f});
    engine::GameObject* root = engine::GameObject::Create("GemsController");

    engine::GameObject* gem = engine::GameObject::Create("Gem", root);
    engine::GameObject* model = engine::GameObject::Create("Model", gem);
    model->transform().SetLocalScale(glm::vec3(0.75f));
    model->AddComponent<engine::MeshRenderer>(GemMesh(), material);
    auto* touch = gem->AddComponent<engine::SphereCollider>();
    touch->radius = 0.4f;
    // Starts from the burst settings with a count of 0, then turns them into a slow, endless drift
    // of 6 particles a second.
    engine::ParticleSettings idle = Burst({0.6f, 0.95f, 1.0f, 0.9f}, {1, 1, 1, 0.9f}, 0, 21u);
    idle.maxParticles = 16;
    idle.looping = true;
    idle.duration = 1.0f;
    idle.emissionRate = 6.0f;
    idle.speed = {0.1f, 0.3f};
    idle.gravity = {0.0f, 0.3f, 0.0f};
    idle.shapeRadius = 0.3f;
    idle.startSize = {0.04f, 0.08f};
    engine::ParticleEmitter* idleEffect = AddEffect(*gem, "Idle", {}, idle);
    idleEffect->playOnAwake = true;
    engine::ParticleEmitter* collect = AddEffect(*gem, "Collect", {}, Burst({0.5f, 0.9f, 1.0f, 1}, {1, 1, 1, 1}, 20, 22u));
    auto* component = gem->AddComponent<game::Gem>();
    component->gemModel = model;
    component->idleParticle = idleEffect;
    component->collectParticle = collect;
    // Switched off once wired, so no gem is on show at the start.
    gem->SetActive(false);

    // The fly-to points sit just in front of the camera at the HUD's gem counter (upper left);
    // their small scale shrinks the arriving gem.
    auto outPoint = [&camera](const char* name) {
        engine::GameObject* point = engine::GameObject::Create(name, camera.gameObject());
        const glm::vec3 world = camera.ViewportToWorldPoint({0.14f, 0.905f, 3.0f});
        point->transform().SetLocalPosition(camera.transform().InverseTransformPoint(world));
        point->transform().SetLocalScale(glm::vec3(0.0025f));
        return point;
    };
    auto* controller = root->AddComponent<game::GemsController>();
    controller->gemTemplate = component;
    // Normal and bonus levels get separate objects at the same spot, so either can be moved
    // without the other.
    controller->gemsOutPoint = outPoint("GemsOutPoint");
    controller->gemsOutPointBonusLevel = outPoint("GemsOutPointBonus");
    return controller;
}

game::Tnt* BuildTnt() {
    static const auto stickMesh = Share(CreateCylinder(0.5f, 1.0f, 10));
    static const auto sticks = [] {
        Model bundle;
        const glm::vec4 red{0.85f, 0.16f, 0.14f, 1.0f}, rope{0.86f, 0.74f, 0.50f, 1.0f}, fuse{0.2f, 0.18f, 0.16f, 1.0f};
        // Sticks 0.19 thick at a spacing of 0.2 stand side by side with a hair's gap between them.
        for (float x : {-0.2f, 0.0f, 0.2f})
            bundle.Add("Stick", stickMesh, red, PartTransform({x, 0.0f, 0.0f}, {}, {0.19f, 0.7f, 0.19f}));
        // Lying on its side, the rope is 0.62 long against the 0.59 the three sticks span, and
        // 0.22 deep against their 0.19, so it shows all round the bundle.
        bundle.Add("Rope", stickMesh, rope, PartTransform({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}, {0.16f, 0.62f, 0.22f}));
        bundle.Add("Fuse", stickMesh, fuse, PartTransform({0.05f, 0.45f, 0.0f}, {0.0f, 0.0f, -20.0f}, {0.04f, 0.3f, 0.04f}));
        return Share(BakeModel(bundle));
    }();
    // Stands 0.04 off the block's sides and 0.02 off its top and bottom, which also puts it
    // outside the crack shell's 0.015.
    static const auto flashMesh = Share(CreateRoundedBox({2.08f, 1.04f, 2.08f}, 0.1f));
    // Alpha 0 keeps the flash unseen until something raises it.
    static const auto flashMaterial = TransparentMaterial("TntFlash", glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));

    engine::GameObject* root = engine::GameObject::Create("Tnt");
    engine::GameObject* charge = engine::GameObject::Create("Sticks", root);
    // The block's front face is at z = -1, so the bundle hangs just in front of it.
    charge->transform().SetLocalPosition({0.0f, 0.05f, -1.25f});
    charge->transform().SetLocalEulerAngles({0.0f, 0.0f, 8.0f});
    charge->AddComponent<engine::MeshRenderer>(sticks, VertexLitMaterial("TntSticks"));
    engine::ParticleSettings sparks = Burst({1.0f, 0.85f, 0.3f, 1}, {1, 0.5f, 0.1f, 1}, 0, 31u);
    sparks.maxParticles = 40;
    sparks.looping = true;
    sparks.emissionRate = 30.0f;
    sparks.duration = 1.0f;
    sparks.speed = {0.5f, 1.5f};
    sparks.startSize = {0.04f, 0.08f};
    // Just past the upper end of the tilted fuse, which lies near (0.10, 0.59). The emitter is a
    // child of the sticks, so it keeps to the fuse when they move or turn.
    AddEffect(*charge, "Fuse", {0.12f, 0.62f, 0.0f}, sparks)->playOnAwake = true;

    engine::GameObject* flash = engine::GameObject::Create("WhiteBlock", root);
    auto* flashRenderer = flash->AddComponent<engine::MeshRenderer>(flashMesh, flashMaterial);
    // The shell is an overlay on a block, so it must not drop a shadow of its own.
    flashRenderer->castShadowDisc = false;

    engine::ParticleSettings blast = Burst({1.0f, 0.75f, 0.25f, 1}, {1.0f, 0.35f, 0.1f, 1}, 90, 32u);
    blast.lifetime = {0.5f, 1.1f};
    blast.speed = {3.0f, 8.0f};
    // Drag brakes the fast particles, so the blast starts violently and then hangs in the air
    // while it shrinks.
    blast.drag = 1.5f;
    blast.startSize = {0.25f, 0.6f};
    blast.sizeOverLife = {1.0f, 0.2f};
    engine::ParticleEmitter* explosion = AddEffect(*root, "Explosion", {0.0f, 0.0f, -1.0f}, blast);

    auto* tnt = root->AddComponent<game::Tnt>();
    tnt->whiteBlock = flashRenderer;
    tnt->explosionParticle = explosion;
    root->SetActive(false);
    return tnt;
}

SkinPreviewStage BuildSkinPreviewStage(engine::Camera& camera, engine::RectTransform* window) {
    static const auto backdropMesh = Share(CreateQuad({1.0f, 1.0f}));
    static const auto backdropMaterial = [] {
        auto m = std::make_shared<engine::Material>(engine::ShaderKind::Sprite, "PreviewBackdrop");
        m->SetColor(glm::vec4(0.30f, 0.24f, 0.42f, 1.0f));
        return m;
    }();
    static const auto floorMesh = Share(CreateCylinder(0.5f, 1.0f, 24));
    static const auto floorMaterial = EmissiveMaterial("PreviewPedestal", {0.45f, 0.36f, 0.62f, 1.0f}, {0.08f, 0.05f, 0.12f});

    SkinPreviewStage out;
    // The stage's origin is the window's centre, 4 units in front of the camera; the window is
    // 1.39 stage units tall (its height there on the reference phone), whatever the screen.
    engine::GameObject* stage = engine::GameObject::Create("SkinPreviewStage", camera.gameObject());
    // If the component is enabled before the fields below are set, Fit finds no camera and
    // returns, so this order does no harm. The fit is repeated each frame while the stage is on.
    auto* fit = stage->AddComponent<StageInWindow>();
    fit->camera = &camera;
    fit->window = window;
    fit->distance = 4.0f;
    fit->windowHeight = 1.39f;

    // Far wider and taller than any window: the page's opaque parts frame it.
    engine::GameObject* backdrop = engine::GameObject::Create("Backdrop", stage);
    // Behind the pedestal, whose radius is 0.65, so the two do not cut into each other.
    backdrop->transform().SetLocalPosition({0.0f, 0.0f, 1.2f});
    backdrop->transform().SetLocalScale({12.0f, 8.0f, 1.0f});
    backdrop->AddComponent<engine::MeshRenderer>(backdropMesh, backdropMaterial)->castShadowDisc = false;

    engine::GameObject* pedestal = engine::GameObject::Create("Pedestal", stage);
    // The pedestal is 0.12 thick, so its top is at -0.62 + 0.06 = -0.56, the height of the
    // turntable below. Change the two together or the miner floats or sinks.
    pedestal->transform().SetLocalPosition({0.0f, -0.62f, 0.0f});
    pedestal->transform().SetLocalScale({1.3f, 0.12f, 1.3f});
    pedestal->AddComponent<engine::MeshRenderer>(floorMesh, floorMaterial);

    // Three nested objects keep the motions apart: the turntable can be rotated from outside, the
    // miner holds the fixed pose, and the Spin clip moves the model inside it. None overwrites
    // another.
    engine::GameObject* turn = engine::GameObject::Create("Turntable", stage);
    turn->transform().SetLocalPosition({0.0f, -0.56f, 0.0f});
    engine::GameObject* miner = engine::GameObject::Create("Miner", turn);
    BuildMiner(*miner, 4);
    miner->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    miner->transform().SetLocalEulerAngles({-12.0f, 180.0f, 0.0f});  // facing the camera, leaning back a little
    miner->transform().SetLocalScale(glm::vec3(0.9f));
    auto* animator = miner->GetComponent<engine::Animator>();
    // Replaces the controller the miner was built with, so here it idles and spins instead of
    // mining.
    animator->SetController(PreviewController());
    animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;  // the page freezes the game
    // "Model" and "Upper" must exist in what BuildMiner makes. A missing "Torso" is tolerated and
    // leaves skinMesh null.
    const engine::GameObject* torso = miner->FindChild("Model")->FindChild("Upper")->FindChild("Torso");

    // Off until the page opens; StageInWindow fits itself again when it is enabled.
    stage->SetActive(false);
    out.stage = stage;
    out.model = turn;
    out.skinMesh = torso ? torso->GetComponent<engine::MeshRenderer>() : nullptr;
    out.animator = animator;
    return out;
}

}  // namespace content::mining
