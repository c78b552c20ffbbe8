// game/mining/Effects.h — the mining scene's particle effects (strike sparks, slot markers, merge
// bursts) are engine particle emitters; these helpers play or stop one that may be missing.
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/ParticleEmitter.h"

namespace game {

using ParticleEffect = engine::ParticleEmitter;

inline void PlayEffect(const engine::Ref<ParticleEffect>& effect) {
    if (ParticleEffect* e = effect.Get()) e->Play();
}
inline void StopEffect(const engine::Ref<ParticleEffect>& effect) {
    if (ParticleEffect* e = effect.Get()) e->Stop();
}

}  // namespace game
