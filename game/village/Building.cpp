/*
 * Raises village buildings from the player's mined blocks and keeps their looks in step with the
 * progress. While the player interacts with the zone, a routine takes one block at a time from the
 * wallet, shows the next model, saves the new count and raises the progress event. The saved count
 * is the single source for progress: it decides which models are active at start, which block
 * comes next and whether the building is complete. The ghost look, badge, hidden objects and
 * particles subscribe to the building's events, and do so only if it is still unfinished when they
 * start.
 */
#include "game/village/Building.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/WorldText.h"
#include "framework/prefs/StoredNumbers.h"
#include "game/mining/MiningServices.h"
#include "game/mining/PrefsValueManager.h"

namespace game {

namespace {

// Calls the method on each listed component that still exists; expired references are skipped.
template <class T>
void Each(const std::vector<engine::Ref<T>>& list, void (T::*method)()) {
    for (const auto& ref : list)
        if (T* item = ref.Get()) (item->*method)();
}

}  // namespace

// ---- BuildingBlock -----------------------------------------------------------------------------

void BuildingBlock::SpawnAnimation() {
    // The grow and the drop run one after the other, 0.25 + 0.3 = 0.55 s with the default
    // scaleDuration. Blocks are laid 0.03 s apart, so the animations of neighbouring blocks
    // overlap, each on its own sequence.
    spawnSequence.Stop();
    engine::GameObject* self = gameObject();
    engine::Ref<engine::GameObject> ref(self);
    // The current local position is the landing place, so it must be read before the tween moves
    // the block. A block resting at (2, 0, 5) drops from (2, 1, 5).
    const glm::vec3 rest = transform().LocalPosition();
    auto setScale = [ref](glm::vec3 s) {
        if (engine::GameObject* o = ref.Get()) o->transform().SetLocalScale(s);
    };
    auto setPosition = [ref](glm::vec3 p) {
        if (engine::GameObject* o = ref.Get()) o->transform().SetLocalPosition(p);
    };
    engine::Sequence sequence = engine::tween::NewSequence();
    sequence.Append(engine::tween::FromTo(setScale, glm::vec3(0.0f), glm::vec3(1.0f), scaleDuration));
    sequence.Append(engine::tween::FromTo(setPosition, rest + glm::vec3(0.0f, 1.0f, 0.0f), rest, 0.3f)
                        .SetEase(isFloor ? engine::Ease::Linear : engine::Ease::OutBack));
    sequence.SetLink(self);
    spawnSequence = sequence;
}

void BuildingBlock::ScaleTo(glm::vec3 end) {
    // Hide and show share one tween, so a quick reversal stops the first instead of letting both
    // write the scale.
    scaleTweener.Stop();
    scaleTweener = uikit::ScaleTo(*gameObject(), end, 0.2f);
}

void BuildingBlock::HideAnimation() { ScaleTo(glm::vec3(0.0f)); }
void BuildingBlock::ShowAnimation() { ScaleTo(glm::vec3(1.0f)); }

void BuildingBlock::OnDestroy() {
    spawnSequence.Stop();
    scaleTweener.Stop();
}

// ---- Building ----------------------------------------------------------------------------------

std::string Building::BuiltBlocksKey() const { return gameObject()->Name() + "_currentBlockIndex"; }

// A saved count outside the building (a damaged or edited save) would show a negative need or
// overflow it; the building's own range is what the game sees.
int Building::BuiltBlocksCount() const {
    const std::string key = BuiltBlocksKey();
    return framework::ClampStored(key, engine::KeyValueStore::Current().GetInt(key, 0), 0, TotalBlocksCount());
}

// Writes the value as given; the range is enforced on reading, in BuiltBlocksCount.
void Building::SetBuiltBlocksCount(int value) { engine::KeyValueStore::Current().SetInt(BuiltBlocksKey(), value); }

BuildingBlock* Building::GetCurrentBlock() const {
    const int built = BuiltBlocksCount();
    // The count laid is also the index of the next block: with 3 laid, blocks[3] is next. A
    // complete or empty building has no next block and gives null, as does an expired reference.
    if (built < 0 || built >= TotalBlocksCount()) return nullptr;
    return blocks[static_cast<std::size_t>(built)].Get();
}

bool Building::IsBuilding() const { return engine::Engine::Current().IsRoutineRunning(buildingRoutine); }

void Building::GetBlocksInChildren() {
    std::vector<BuildingBlock*> found;
    gameObject()->GetComponentsInChildren(found, true);
    // Replaces the whole list, and the order found becomes the laying order. Reordering the
    // hierarchy therefore changes which models a saved count stands for.
    blocks.assign(found.begin(), found.end());
}

void Building::Start() {
    const int built = BuiltBlocksCount();
    // Restores the saved progress without animation: with 3 of 10 laid, blocks 0 to 2 are active
    // and the rest wait hidden for StartBuilding.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (BuildingBlock* block = blocks[i].Get()) block->gameObject()->SetActive(static_cast<int>(i) < built);
}

void Building::StartInteract(VillagePlayer&) {
    // A complete building starts no routine, so coming back to it does not raise
    // OnBuildingCompleted again.
    if (BuiltBlocksCount() >= TotalBlocksCount()) return;
    // Stops a routine that may still be running, since two at once would lay blocks at double
    // pace.
    StopRoutine(buildingRoutine);
    buildingRoutine = StartRoutine(StartBuilding());
}

// The routine can be stopped only at one of its waits. Taking a block from the wallet and saving
// the new count happen between waits, so stopping does not separate them.
void Building::StopInteract(VillagePlayer&) { StopRoutine(buildingRoutine); }

engine::Routine Building::StartBuilding() {
    while (true) {
        PrefsValueManager* wallet = PrefsValueManager::Instance();
        if (!wallet) co_return;
        // Tested before the wallet, so a finished building takes no further block and an empty
        // wallet cannot delay the completion event.
        if (BuildingCompleted()) {
            PlaySfx(&framework::SFXManager::Confetti, 0.6f, 1.0f);
            OnBuildingCompleted.Raise();
            co_return;
        }
        // Only an empty wallet waits a frame: with blocks in hand the next one follows 0.03 s on.
        if (wallet->BlocksCount() <= 0) co_await engine::WaitUntil{[wallet] { return wallet->BlocksCount() > 0; }};
        // The block must be fetched before the count goes up, because the count is its index. An
        // expired reference shows nothing but still uses up a block and advances the count.
        if (BuildingBlock* block = GetCurrentBlock()) {
            block->gameObject()->SetActive(true);
            block->SpawnAnimation();
        }
        wallet->AddBlocksCount(-1);
        // Saved before the event, because listeners such as the progress badge read the count
        // back. With 10 blocks and 3 laid, they see 4 laid and 6 needed.
        SetBuiltBlocksCount(BuiltBlocksCount() + 1);
        OnBuildingProgressChanged.Raise();
        PlaySfx(&framework::SFXManager::PutBlock, 0.2f, engine::Random::Range(0.6f, 1.3f));
        Haptic(framework::TapticType::ImpactLight);
        co_await engine::WaitSeconds{kBlockInterval};
    }
}

void Building::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["totalBlocks"] = TotalBlocksCount();
    out["builtBlocks"] = BuiltBlocksCount();
    out["needBlocks"] = NeedBlocksCount();
    out["completed"] = BuildingCompleted();
    out["building"] = IsBuilding();
}

// ---- BuildingRoom ------------------------------------------------------------------------------

void BuildingRoom::HideAll() { Each(blocks, &BuildingBlock::HideAnimation); }
void BuildingRoom::ShowAll() { Each(blocks, &BuildingBlock::ShowAnimation); }
void BuildingRoom::HideForwardBlocks() { Each(forwardBlocks, &BuildingBlock::HideAnimation); }
void BuildingRoom::ShowForwardBlocks() { Each(forwardBlocks, &BuildingBlock::ShowAnimation); }

// ---- BuildingRoomTrigger -----------------------------------------------------------------------

void BuildingRoomTrigger::OnTriggerEnter(engine::Collider& other) {
    // Other colliders entering or leaving are ignored; only one that belongs to the village player
    // raises the events.
    if (FindVillagePlayer(other)) OnPlayerEnter.Raise();
}

void BuildingRoomTrigger::OnTriggerExit(engine::Collider& other) {
    if (FindVillagePlayer(other)) OnPlayerExit.Raise();
}

// ---- BlockFade ---------------------------------------------------------------------------------

void BlockFade::SetFadeState(const std::shared_ptr<engine::Material>& fadeMaterial) {
    // Without a ghost material the block keeps its look and its colliders, and the lists stay as
    // they were.
    if (!fadeMaterial) return;
    std::vector<engine::MeshRenderer*> renderers;
    gameObject()->GetComponentsInChildren(renderers);
    std::vector<engine::Collider*> found;
    gameObject()->GetComponentsInChildren(found);
    // The lists are rebuilt from what is on the renderers now. Call SetDefaultState before fading
    // again, or the ghosts would be recorded as the default materials and the disabled colliders
    // would drop off the list.
    meshRenderers.clear();
    defaultMaterials.clear();
    colliders.clear();
    for (engine::MeshRenderer* renderer : renderers) {
        if (!renderer->Enabled()) continue;
        // Both lists grow together, so the same index gives a renderer and its own material. The
        // material must be recorded before the ghost replaces it below.
        meshRenderers.emplace_back(renderer);
        defaultMaterials.push_back(renderer->SharedMaterial());
        // A copy of the ghost for each renderer, carrying the renderer's own picture.
        auto ghost = std::make_shared<engine::Material>(*fadeMaterial);
        if (const auto& own = renderer->SharedMaterial(); own && own->MainTexture()) ghost->SetMainTexture(own->MainTexture());
        renderer->SetSharedMaterial(std::move(ghost));
    }
    for (engine::Collider* collider : found) {
        // A collider that was already off is not recorded, so SetDefaultState does not switch it
        // on.
        if (!collider->Enabled()) continue;
        colliders.emplace_back(collider);
        collider->SetEnabled(false);
    }
    faded = true;
}

void BlockFade::SetDefaultState() {
    // Restores just what SetFadeState recorded. The lists are kept, so a repeated call sets the
    // same materials again.
    for (std::size_t i = 0; i < meshRenderers.size(); ++i)
        if (engine::MeshRenderer* renderer = meshRenderers[i].Get()) renderer->SetSharedMaterial(defaultMaterials[i]);
    for (const auto& ref : colliders)
        if (engine::Collider* collider = ref.Get()) collider->SetEnabled(true);
    faded = false;
}

// ---- BuildingMaterialController ----------------------------------------------------------------

void BuildingMaterialController::GetFadeBlocksInChildren() {
    std::vector<BlockFade*> found;
    // Inactive ones too: a building is authored (built in code) before its scene is live.
    gameObject()->GetComponentsInChildren(found, true);
    blocksFade.assign(found.begin(), found.end());
}

void BuildingMaterialController::Awake() {
    building = gameObject()->GetComponent<Building>();
    Building* b = building.Get();
    // A building already complete on load keeps its normal materials and needs no subscription.
    if (!b || b->BuildingCompleted()) return;
    for (const auto& ref : blocksFade)
        if (BlockFade* fade = ref.Get()) fade->SetFadeState(material);
    completed = engine::Subscription(*b, b->OnBuildingCompleted, [this] { SetBlocksDefault(); });
}

void BuildingMaterialController::SetBlocksDefault() { Each(blocksFade, &BlockFade::SetDefaultState); }

// ---- BuildingBuildProgressView -----------------------------------------------------------------

void BuildingBuildProgressView::Start() {
    Building* b = building.Get();
    if (!b || b->BuildingCompleted()) {
        gameObject()->SetActive(false);
        return;
    }
    scaleTweener.Stop();
    // Only the width starts at 0, so the badge unfolds sideways from (0, 1, 1) to full size.
    transform().SetLocalScale({0.0f, 1.0f, 1.0f});
    scaleTweener = uikit::ScaleTo(*gameObject(), glm::vec3(1.0f), 0.5f).SetEase(engine::Ease::OutBack);
    // Fills in the loaded progress at once; the event comes only with the next block laid.
    UpdateView();
    progress = engine::Subscription(*b, b->OnBuildingProgressChanged, [this] { UpdateView(); });
    completed = engine::Subscription(*b, b->OnBuildingCompleted, [this] { Hide(); });
}

void BuildingBuildProgressView::UpdateView() {
    const Building* b = building.Get();
    if (!b) return;
    if (engine::WorldText* text = blocksCountDisplay.Get()) text->text = std::to_string(b->NeedBlocksCount());
    const int total = b->TotalBlocksCount();
    // With 3 of 12 blocks laid the bar is at 0.25 and the text reads 9. The test on total avoids
    // dividing by zero for a building without blocks.
    const float fill = total > 0 ? std::clamp(static_cast<float>(b->BuiltBlocksCount()) / static_cast<float>(total), 0.0f, 1.0f) : 0.0f;
    if (WorldFillBar* bar = fillImage.Get()) bar->SetFillAmount(fill);
}

void BuildingBuildProgressView::Hide() {
    // The opening tween may still be running, and both would write the same scale.
    scaleTweener.Stop();
    engine::Ref<engine::GameObject> self(gameObject());
    // The object is deactivated only when the shrink ends, so that the animation can be seen. The
    // Ref covers an object destroyed before then.
    scaleTweener = uikit::ScaleTo(*gameObject(), glm::vec3(0.0f), 0.5f).SetEase(engine::Ease::InBack).SetOnComplete([self] {
        if (engine::GameObject* o = self.Get()) o->SetActive(false);
    });
}

void BuildingBuildProgressView::OnDestroy() { scaleTweener.Stop(); }

// ---- HideIfBuildingNotComplete -----------------------------------------------------------------

void HideIfBuildingNotComplete::Start() {
    Building* b = building.Get();
    if (!b || b->BuildingCompleted()) return;
    // Subscribes before hiding the object, since this event is what shows it again. The call goes
    // through a virtual method, so a subclass can change what completion does.
    completed = engine::Subscription(*b, b->OnBuildingCompleted, [this] { OnBuildingCompleted(); });
    gameObject()->SetActive(false);
}

void HideIfBuildingNotComplete::OnBuildingCompleted() { gameObject()->SetActive(true); }

// ---- PlayParticleOnBuildingComplete ------------------------------------------------------------

void PlayParticleOnBuildingComplete::Start() {
    Building* b = building.Get();
    // A building that was complete on load gets no burst; only a completion during play triggers
    // it.
    if (!b || b->BuildingCompleted()) return;
    completed = engine::Subscription(*b, b->OnBuildingCompleted, [this] { Play(); });
}

void PlayParticleOnBuildingComplete::Play() {
    // The emitter is looked up on this object at each call, and without one nothing happens.
    if (auto* particles = gameObject()->GetComponent<engine::ParticleEmitter>()) particles->Play();
}

}  // namespace game
