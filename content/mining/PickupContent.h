// content/mining/PickupContent.h — the pick-ups of the block stack and the TNT charge, as the
// editor would have placed them.
//
// Contents
//   KeyPlacement, BuildKey   a spinning golden key in front of a block's face, tappable, with its
//                            pick-up sparkle
//   BuildGemsController      the gems' controller with its (inactive) gem template and the two
//                            fly-to points under the camera, at the HUD's gem counter
//   BuildTnt                 the TNT charge: red sticks, a white flash block the size of a block
//                            and its explosion; inactive until a reward sets it off
//   BuildSkinPreviewStage    the skins page's preview: a miner on a lit backdrop under the camera,
//                            seen through the page's window; inactive until the page opens
#pragma once

#include <string>

#include <glm/vec3.hpp>

namespace engine {
class Animator;
class Camera;
class GameObject;
class MeshRenderer;
class RectTransform;
}  // namespace engine

namespace game {
class GemsController;
class Tnt;
}  // namespace game

namespace content::mining {

struct KeyPlacement {
    int block = 0;      // the block whose face holds the key
    float side = 1.0f;  // right (+1) or left (-1) of the centre miner
};

void BuildKey(engine::GameObject& keys, const std::string& name, const KeyPlacement& placement);
game::GemsController* BuildGemsController(engine::Camera& camera);
game::Tnt* BuildTnt();

struct SkinPreviewStage {
    engine::GameObject* stage = nullptr;
    engine::GameObject* model = nullptr;  // turned by dragging
    engine::MeshRenderer* skinMesh = nullptr;
    engine::Animator* animator = nullptr;  // trigger "Spin"
};
// The stage stays centred in `window` (the page's hole) and sized to it (StageInWindow).
SkinPreviewStage BuildSkinPreviewStage(engine::Camera& camera, engine::RectTransform* window);

}  // namespace content::mining
