// content/mining/MiningVisuals.h — small visual components of the mining scene's content.
//
// Contents
//   CrackStages          shows a block's crack overlay in stages from the float "_DestroyAmount"
//                        its material carries (the block tweens it), the way a crack shader would
//   ShowWhileEmitting    keeps an object (a slot's glowing ring) visible exactly while a particle
//                        emitter plays
//   StageInWindow        keeps a 3D stage under the camera centred in a page's window (a hole in
//                        an opaque page) and sized to it, at any screen size
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Camera;
class GameObject;
class RectTransform;
class MeshRenderer;
class ParticleEmitter;
}  // namespace engine

namespace content::mining {

class CrackStages final : public engine::Component {
public:
    // Stage k of 0..4 shows from this destroyed fraction on.
    static int StageFor(float destroyAmount);
    int Stage() const { return stage_; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::MeshRenderer> renderer_;
    const void* material_ = nullptr;
    std::uint32_t version_ = 0;
    int stage_ = -1;
};

class ShowWhileEmitting final : public engine::Component {
public:
    engine::Ref<engine::ParticleEmitter> emitter;
    engine::Ref<engine::GameObject> target;

protected:
    void LateUpdate() override;
};

// The window's centre on the screen gives the stage's place at `distance` in front of the camera;
// the window's height there, in world units, over `windowHeight` gives its scale (1 where the
// window is `windowHeight` world units tall). Refitted every frame, so a resized window or a
// rotated device keeps the stage in its hole.
class StageInWindow final : public engine::Component {
public:
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::RectTransform> window;
    float distance = 4.0f;      // world units in front of the camera
    float windowHeight = 1.0f;  // stage units that fill the window's height

    void Fit();

protected:
    void OnEnable() override { Fit(); }
    void LateUpdate() override { Fit(); }
};

}  // namespace content::mining
