#include "engine/ui/ParticleEmitter.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {
ui_detail::ComponentList<ParticleEmitter>& Emitters() {
    static ui_detail::ComponentList<ParticleEmitter> list;
    return list;
}
}  // namespace

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Component(other), playOnAwake(other.playOnAwake), useUnscaledTime(other.useUnscaledTime),
      destroyWhenDone(other.destroyWhenDone), system_(other.system_.Settings()) {}

void ParticleEmitter::Configure(const ParticleSettings& settings) { system_ = ParticleSystem(settings); }

void ParticleEmitter::FollowTransform() {
    system_.SetPosition(transform().Position());
    system_.SetRotation(transform().Rotation());
}

void ParticleEmitter::Play() {
    FollowTransform();
    system_.Play();
    played_ = true;
}

void ParticleEmitter::Emit(int count) {
    FollowTransform();
    system_.Emit(count);
    played_ = true;
}

void ParticleEmitter::Awake() {
    if (playOnAwake) Play();
}

void ParticleEmitter::OnEnable() { Emitters().Add(this); }
void ParticleEmitter::OnDisable() { Emitters().Remove(this); }

void ParticleEmitter::Update() {
    // An idle system (not emitting, no particle) has nothing to step, and its position is read
    // only as the birth place of new particles, which Play and Emit bring up to date first.
    const bool step = system_.IsAlive() || !FrameCaches::Enabled();
    if (!step && !(destroyWhenDone && played_)) return;  // most emitters, most frames
    if (!Engine::Exists()) return;
    if (step) {
        Engine& e = Engine::Current();
        FollowTransform();
        system_.Update(useUnscaledTime ? e.UnscaledDeltaTime() : e.DeltaTime());
    }
    if (destroyWhenDone && played_ && !system_.IsAlive()) Destroy(gameObject());
}

const std::vector<ParticleEmitter*>& ParticleEmitter::AllEmitters() { return Emitters().Items(); }

void ParticleEmitter::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["emitting"] = system_.IsEmitting();
    out["particles"] = system_.Count();
}

}  // namespace engine
