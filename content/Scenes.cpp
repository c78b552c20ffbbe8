#include "content/Scenes.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/boot/Initializer.h"
#include "framework/services/FrameworkPrefabs.h"

namespace content {

namespace {

// The first scene: the boot component and whatever the boot shows while services start.
void BuildInitScene(engine::SceneBuild&) {
    engine::GameObject::Create("Initializer")->AddComponent<framework::Initializer>();
}

// The mining level; its content comes with the mining game.
void BuildLevel(engine::SceneBuild&) {}

void BuildVillage(engine::SceneBuild&) {}

}  // namespace

void RegisterAll(engine::Engine& engine) {
    framework::RegisterFrameworkPrefabs();
    engine.RegisterScene("InitScene", BuildInitScene);
    engine.RegisterScene("Level", BuildLevel);
    engine.RegisterScene("VillageLevel", BuildVillage);
    engine.RegisterScene("VillageLevel2", BuildVillage);
}

}  // namespace content
