#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/FrameCaches.h"

namespace engine {

namespace {
glm::quat RotationFromTo(glm::vec3 from, glm::vec3 to) {
    const float d = glm::dot(from, to);
    if (d < -0.999999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

// A stepped particle's size and colour at its age.
void Look(Particle& p, glm::vec2 sizeOverLife, glm::vec4 endColor) {
    const float t = p.age / p.lifetime;
    p.size = p.startSize * glm::mix(sizeOverLife.x, sizeOverLife.y, t);
    p.color = p.startColor * glm::mix(glm::vec4(1.0f), endColor, t);
}
}  // namespace

ParticleSystem::ParticleSystem(const ParticleSettings& settings)
    : settings_(settings), rng_(settings.seed != 0 ? settings.seed : 0x9E3779B9u) {
    particles_.resize(static_cast<std::size_t>(std::clamp(settings.maxParticles, 1, 100000)));
    movedTo_.resize(particles_.size());
    steps_.resize(kKeptSteps);
}

float ParticleSystem::Random01() {
    // xorshift32: tiny, deterministic and good enough for visual spread.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777215.0f);
}

void ParticleSystem::Play() {
    emitting_ = true;
    emitTime_ = 0.0f;
    emitAccumulator_ = 0.0f;
    if (settings_.burstCount > 0) Emit(settings_.burstCount);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { count_ = 0; }

void ParticleSystem::Emit(int count) {
    if (count <= 0 || count_ >= static_cast<int>(particles_.size())) return;
    const Cone cone = BirthCone();  // once per burst: neither the settings nor the place change during one
    for (int i = 0; i < count && count_ < static_cast<int>(particles_.size()); ++i) Spawn(cone);
}

ParticleSystem::Cone ParticleSystem::BirthCone() const {
    const ParticleSettings& s = settings_;
    const float spread = glm::radians(std::clamp(s.spreadAngle, 0.0f, 180.0f));
    const glm::vec3 axis = glm::length(s.direction) > 1e-6f ? glm::normalize(s.direction) : glm::vec3(0, 1, 0);
    // Rotates the +Y-based sample onto the axis.
    return Cone{1.0f - std::cos(spread), RotationFromTo(glm::vec3(0.0f, 1.0f, 0.0f), axis),
                position_ + rotation_ * glm::vec3(0.0f)};
}

void ParticleSystem::Spawn(const Cone& cone) {
    movedTo_[static_cast<std::size_t>(count_)] = stepCount_;  // moves from the next step on
    Particle& p = particles_[static_cast<std::size_t>(count_++)];
    const ParticleSettings& s = settings_;
    // Direction: uniform over the spherical cap of the cone around the axis.
    const float cosTheta = 1.0f - Random01() * cone.capHeight;
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = Random01() * glm::two_pi<float>();
    const glm::vec3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    const glm::vec3 dir = rotation_ * (cone.toAxis * local);

    if (s.shapeRadius > 0.0f) {
        const float u = Random01() * 2.0f - 1.0f, a = Random01() * glm::two_pi<float>();
        const float r = s.shapeRadius * std::cbrt(Random01());
        const float ring = std::sqrt(std::max(0.0f, 1.0f - u * u));
        const glm::vec3 offset = glm::vec3(ring * std::cos(a), u, ring * std::sin(a)) * r;
        p.position = position_ + rotation_ * offset;
    } else {
        p.position = cone.centre;  // the same sum for every particle of the burst
    }
    p.velocity = dir * RandomRange(s.speed);
    p.startColor = glm::mix(s.startColor, s.startColorAlt, Random01());
    p.color = p.startColor;
    p.startSize = RandomRange(s.startSize);
    p.size = p.startSize * s.sizeOverLife.x;
    p.rotation = RandomRange(s.startRotation);
    p.angularVelocity = RandomRange(s.angularVelocity);
    p.age = 0.0f;
    p.lifetime = std::max(1e-3f, RandomRange(s.lifetime));
}

void ParticleSystem::Update(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const ParticleSettings& s = settings_;
    if (emitting_) {
        emitTime_ += dt;
        if (s.emissionRate > 0.0f) {
            emitAccumulator_ += s.emissionRate * dt;
            const int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= static_cast<float>(n);
            Emit(n);
        }
        if (emitTime_ >= s.duration) {
            if (s.looping) {
                emitTime_ = std::fmod(emitTime_, std::max(s.duration, 1e-3f));
                if (s.burstCount > 0) Emit(s.burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    const float dragFactor = std::max(0.0f, 1.0f - s.drag * dt);
    const glm::vec3 fall = s.gravity * dt;  // the same for every particle
    const bool eager = !FrameCaches::Enabled();
    if (eager) {
        if (motionPending_) CatchUpAll();  // the caches were on until now
        for (int i = 0; i < count_;) {
            Particle& p = particles_[static_cast<std::size_t>(i)];
            p.age += dt;
            if (p.age >= p.lifetime) {
                // Swap-remove keeps the pool dense; order among particles does not matter.
                p = particles_[static_cast<std::size_t>(--count_)];
                movedTo_[static_cast<std::size_t>(i)] = movedTo_[static_cast<std::size_t>(count_)];
                continue;
            }
            p.velocity = (p.velocity + fall) * dragFactor;
            p.position += p.velocity * dt;
            p.rotation += p.angularVelocity * dt;
            Look(p, s.sizeOverLife, s.endColor);
            ++i;
        }
    } else {
        // Only the age here; the motion is kept as this step and applied when read.
        const std::uint32_t now = stepCount_;
        for (int i = 0; i < count_;) {
            const std::size_t at = static_cast<std::size_t>(i);
            Particle& p = particles_[at];
            p.age += dt;
            if (p.age >= p.lifetime) {
                p = particles_[static_cast<std::size_t>(--count_)];
                movedTo_[at] = movedTo_[static_cast<std::size_t>(count_)];
                continue;
            }
            // This step takes the ring place of the oldest kept one: whoever still needs that
            // moves on now.
            if (now - movedTo_[at] >= kKeptSteps) CatchUp(at);
            ++i;
        }
        if (count_ > 0) {
            steps_[now % kKeptSteps] = Step{dt, fall, dragFactor};
            stepCount_ = now + 1;
            motionPending_ = true;
        }
    }
    // Every live particle was stepped just now, so one pair of settings serves them all.
    looksPending_ = !eager;
    pendingSizeOverLife_ = s.sizeOverLife;
    pendingEndColor_ = s.endColor;
}

void ParticleSystem::CatchUp(std::size_t index) const {
    Particle& p = particles_[index];
    for (std::uint32_t n = movedTo_[index]; n != stepCount_; ++n) {
        const Step& step = steps_[n % kKeptSteps];
        p.velocity = (p.velocity + step.fall) * step.dragFactor;
        p.position += p.velocity * step.dt;
        p.rotation += p.angularVelocity * step.dt;
    }
    movedTo_[index] = stepCount_;
}

void ParticleSystem::CatchUpAll() const {
    for (int i = 0; i < count_; ++i) CatchUp(static_cast<std::size_t>(i));
    motionPending_ = false;
}

std::span<const Particle> ParticleSystem::Particles() const {
    if (motionPending_) CatchUpAll();
    if (looksPending_) WorkOutLooks();
    return {particles_.data(), static_cast<std::size_t>(count_)};
}

void ParticleSystem::WorkOutLooks() const {
    // A particle born since the last Update (age still exactly 0: every step adds a positive
    // time) has the looks Spawn gave it; the rest look as that Update would have made them.
    for (int i = 0; i < count_; ++i) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        if (p.age > 0.0f) Look(p, pendingSizeOverLife_, pendingEndColor_);
    }
    looksPending_ = false;
}

}  // namespace engine
