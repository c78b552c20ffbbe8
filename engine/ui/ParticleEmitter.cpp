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
      system_(other.system_.Settings()), destroyWhenDone_(other.destroyWhenDone_) {}

void ParticleEmitter::Configure(const ParticleSettings& settings) { system_ = ParticleSystem(settings); }

void ParticleEmitter::FollowTransform() {
    system_.SetPosition(transform().Position());
    system_.SetRotation(transform().Rotation());
}

void ParticleEmitter::Play() {
    FollowTransform();
    system_.Play();
    played_ = true;
    WakeUpdate();
}

void ParticleEmitter::Emit(int count) {
    FollowTransform();
    system_.Emit(count);
    played_ = true;
    WakeUpdate();
}

void ParticleEmitter::Awake() {
    if (playOnAwake) Play();
}

void ParticleEmitter::OnEnable() { Emitters().Add(this); }
void ParticleEmitter::OnDisable() { Emitters().Remove(this); }

void ParticleEmitter::Update() {
    // An idle system (not emitting, no particle) has nothing to step, and its position is read
    // only as the birth place of new particles, which Play and Emit bring up to date first.
    // Such a system stays idle until Play, Emit or SetDestroyWhenDone, which wake it: until then
    // its Update is not called.
    const bool step = system_.IsAlive() || !FrameCaches::Enabled();
    if (!step && !(destroyWhenDone_ && played_)) {  // most emitters, most frames
        SleepUpdate();
        return;
    }
    if (!Engine::Exists()) return;
    if (step) {
        Engine& e = Engine::Current();
        FollowTransform();
        system_.Update(useUnscaledTime ? e.UnscaledDeltaTime() : e.DeltaTime());
    }
    if (destroyWhenDone_ && played_ && !system_.IsAlive()) Destroy(gameObject());
}

const std::vector<ParticleEmitter*>& ParticleEmitter::AllEmitters() { return Emitters().Items(); }

void ParticleEmitter::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["emitting"] = system_.IsEmitting();
    out["particles"] = system_.Count();
}

}  // namespace engine
