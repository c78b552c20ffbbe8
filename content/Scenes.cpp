/*
 * Connects the game's content to an engine: RegisterAll puts the named prefabs and the UI atlas in
 * place and ties scene names to builder functions. AssetWarmUp fills the same shared atlas and
 * sound memos ahead of time from worker threads.
 */
#include "content/Scenes.h"

#include "content/audio/SoundSynth.h"

#include "content/boot/BootScene.h"
#include "content/mining/LevelScene.h"
#include "content/screens/LevelScreens.h"
#include "content/village/VillageScene.h"
#include "content/gallery/GalleryScene.h"
#include "content/sprites/Sprites.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiResources.h"
#include "framework/boot/Initializer.h"
#include "framework/services/FrameworkPrefabs.h"
#include "game/liveops/LiveOpsPrefabs.h"
#include "sdk/mediation/MediationModules.h"
#include "sdk/modules/SdkModules.h"

namespace content {

namespace {

// The mining level: the 3D world of one level, then its screens around it.
void BuildLevel(engine::SceneBuild&) {
    RegisterMiningPrefabs();
    LevelWorld world = BuildLevelWorld();
    BuildLevelScreens(world);
}

}  // namespace

void RegisterAll(engine::Engine& engine) {
    framework::RegisterFrameworkPrefabs();
    sdk::RegisterSdkPrefabs();
    sdk::RegisterMediationPrefabs();
    game::RegisterLiveOpsPrefabs();
    engine::UiResources::SetAtlas(UiAtlas());
    engine.RegisterScene("InitScene", BuildInitScene);
    engine.RegisterScene("Level", BuildLevel);
    // Both village names share one builder.
    engine.RegisterScene("VillageLevel", BuildVillageScene);
    engine.RegisterScene("VillageLevel2", BuildVillageScene);
    engine.RegisterScene("Gallery", BuildGalleryScene);
}

AssetWarmUp::AssetWarmUp() {
    // The return values are dropped: each call is made only to fill the memo behind it.
    workers_.emplace_back([] { UiAtlas(); });
    workers_.emplace_back([] { SoundSynth::Clips(); });
    workers_.emplace_back([] { SoundSynth::MusicLoop(); });
}

AssetWarmUp::~AssetWarmUp() {
    // Destroying a std::thread that is still joinable ends the program, so each one is joined
    // before the vector goes.
    for (std::thread& worker : workers_) worker.join();
}

}  // namespace content
