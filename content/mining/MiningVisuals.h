// content/mining/MiningVisuals.h — small visual components of the mining scene's content.
//
// Contents
//   CrackStages          shows a block's crack overlay in stages from the float "_DestroyAmount"
//                        its material carries (the block tweens it), the way a crack shader would
//   ShowWhileEmitting    keeps an object (a slot's glowing ring) visible exactly while a particle
//                        emitter plays
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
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

}  // namespace content::mining
