// engine/render/ParticleSystem.h — a small CPU particle system drawn as camera-facing billboards.
//
// Particles are born at the emitter (inside `shapeRadius`), fly in a cone around `direction`,
// fall with `gravity`, slow with `drag`, and blend size and colour over their life. Bursts
// (`Emit`, or `burstCount` on Play) and a steady `emissionRate` may be combined. The pool is
// allocated once at construction: a full pool drops new particles instead of growing, so a
// running system never allocates. Randomness comes from the system's own seeded generator, so
// the same seed and the same steps give the same particles.
//
// Usage: construct with settings, SetPosition/SetRotation as the emitter moves, Play(),
// Update(dt) once per frame, then Renderer::DrawParticles(system).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct Sprite;

enum class ParticleBlend { Alpha, Additive };

struct ParticleSettings {
    int maxParticles = 64;
    float duration = 1.0f;       // seconds of emission per play
    bool looping = false;        // restart emission after `duration`
    int burstCount = 0;          // particles emitted at once on Play
    float emissionRate = 0.0f;   // particles per second while emitting
    glm::vec2 lifetime{0.6f, 1.0f};     // seconds, random in range
    glm::vec2 speed{1.0f, 3.0f};        // units per second
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // cone axis, in the emitter's local space
    float spreadAngle = 30.0f;          // cone half-angle, degrees (180 = every direction)
    float shapeRadius = 0.0f;           // birth sphere radius
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    float drag = 0.0f;                  // fraction of velocity lost per second
    glm::vec2 startSize{0.2f, 0.3f};
    glm::vec2 sizeOverLife{1.0f, 0.0f}; // multiplier at birth and at death
    glm::vec4 startColor{1.0f};
    glm::vec4 startColorAlt{1.0f};      // each particle starts at a random mix of the two
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};  // multiplier at death (fade out by default)
    glm::vec2 startRotation{0.0f, 0.0f};   // degrees
    glm::vec2 angularVelocity{0.0f, 0.0f}; // degrees per second
    ParticleBlend blend = ParticleBlend::Alpha;
    const Sprite* sprite = nullptr;     // soft round dot when null
    std::uint32_t seed = 1;
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 startColor{1.0f};
    glm::vec4 color{1.0f};  // current
    float startSize = 0.0f;
    float size = 0.0f;      // current, world units (full width)
    float rotation = 0.0f;  // degrees
    float angularVelocity = 0.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleSystem {
public:
    explicit ParticleSystem(const ParticleSettings& settings = {});

    const ParticleSettings& Settings() const { return settings_; }
    // Changing maxParticles later has no effect on the pool size.
    ParticleSettings& EditSettings() { return settings_; }

    void SetPosition(glm::vec3 position) { position_ = position; }
    glm::vec3 Position() const { return position_; }
    void SetRotation(glm::quat rotation) { rotation_ = rotation; }
    glm::quat Rotation() const { return rotation_; }

    void Play();                       // restart emission (and the burst)
    void Stop(bool clear = false);     // stop emitting; live particles finish unless cleared
    void Clear();                      // remove every live particle
    void Emit(int count);              // a burst now, whether playing or not
    void Update(float dt);             // seconds; non-positive or non-finite dt does nothing

    bool IsEmitting() const { return emitting_; }
    bool IsAlive() const { return emitting_ || count_ > 0; }
    int Count() const { return count_; }
    // The live particles. Update only ages them (their age decides when they die); where they
    // are and how they look is worked out by the first read after it (headless, nobody reads
    // them, and most particles die unread). The frame caches off, Update works out everything.
    std::span<const Particle> Particles() const;

private:
    // What every particle of one burst is born with that follows from the settings and the
    // emitter's place alone.
    struct Cone {
        float capHeight;     // 1 - cos(spread)
        glm::quat toAxis;    // from +Y onto the normalised direction
        glm::vec3 centre;    // the emitter's place plus its turned zero offset: birth place without a shape
    };
    Cone BirthCone() const;
    float Random01();
    float RandomRange(glm::vec2 range) { return range.x + (range.y - range.x) * Random01(); }
    void Spawn(const Cone& cone);
    void WorkOutLooks() const;
    // Applies the kept steps a particle has not moved by yet, each as Update would have.
    void CatchUp(std::size_t index) const;
    void CatchUpAll() const;

    ParticleSettings settings_;
    mutable std::vector<Particle> particles_;
    int count_ = 0;
    // Size and colour of the particles Update stepped are not worked out yet; they will be from
    // the settings that Update had (the settings may be edited since).
    mutable bool looksPending_ = false;
    glm::vec2 pendingSizeOverLife_{1.0f, 0.0f};
    glm::vec4 pendingEndColor_{1.0f};
    // The motion of the last steps, kept until every live particle has moved by them: a step
    // moves each particle by the same time, fall and drag, the way Update moves them with the
    // frame caches off. A particle that falls kKeptSteps behind is moved on by Update.
    struct Step {
        float dt;
        glm::vec3 fall;
        float dragFactor;
    };
    static constexpr std::uint32_t kKeptSteps = 64;  // more than most particles live
    std::vector<Step> steps_;                   // ring: step n at n % kKeptSteps
    mutable std::vector<std::uint32_t> movedTo_;  // by pool place: steps taken when last moved
    std::uint32_t stepCount_ = 0;               // steps kept so far (wraps; only differences count)
    mutable bool motionPending_ = false;
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool emitting_ = false;
    float emitTime_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    std::uint32_t rng_;
};

}  // namespace engine
