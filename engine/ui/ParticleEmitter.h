// engine/ui/ParticleEmitter.h — a particle effect in the scene: an engine::ParticleSystem that
// follows its object (new particles are born at the object; live ones fly on in world space),
// stepped every frame and drawn by the render system.
//
// The pool is sized by the settings' maxParticles when the emitter is made (or Configure()d), so
// a playing effect never allocates. `SetDestroyWhenDone` removes the object once a non-looping play
// has finished and its last particle died (one-shot bursts made by Instantiate).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

class ParticleEmitter final : public Component {
public:
    explicit ParticleEmitter(const ParticleSettings& settings = {}) : system_(settings) {}
    ParticleEmitter(const ParticleEmitter& other);

    bool playOnAwake = false;
    bool useUnscaledTime = false;
    // Set before playing or emitting (an idle emitter is not called each frame until it plays).
    bool DestroyWhenDone() const { return destroyWhenDone_; }
    void SetDestroyWhenDone(bool destroy) {
        destroyWhenDone_ = destroy;
        WakeUpdate();
    }

    // Replaces the settings and the pool (drops live particles).
    void Configure(const ParticleSettings& settings);
    const ParticleSettings& Settings() const { return system_.Settings(); }
    // Changes that keep the pool size (colours, speeds, rates).
    ParticleSettings& EditSettings() { return system_.EditSettings(); }

    void Play();
    void Stop(bool clear = false) { system_.Stop(clear); }
    void Emit(int count);
    void Clear() { system_.Clear(); }
    bool IsEmitting() const { return system_.IsEmitting(); }
    bool IsAlive() const { return system_.IsAlive(); }
    int ParticleCount() const { return system_.Count(); }
    // While idle the system is not moved with the object each frame (see Update), so its
    // Position() is where it last played until it plays again.
    const ParticleSystem& System() const { return system_; }

    static const std::vector<ParticleEmitter*>& AllEmitters();

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void FollowTransform();

    ParticleSystem system_;
    bool destroyWhenDone_ = false;
    bool played_ = false;
};

}  // namespace engine
