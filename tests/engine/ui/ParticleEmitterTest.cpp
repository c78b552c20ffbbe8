// A particle emitter follows its object: particles are born where the object is when they are
// born, however long the emitter sat idle while the object moved, and stepping an idle emitter
// lightly changes nothing any particle shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/ParticleEmitter.h"

namespace {

using namespace engine;

ParticleSettings Sparks() {
    ParticleSettings s;
    s.maxParticles = 64;
    s.burstCount = 6;
    s.emissionRate = 20.0f;
    s.duration = 0.3f;
    s.lifetime = {0.1f, 0.4f};
    s.shapeRadius = 0.2f;
    return s;
}

// The positions of the emitter's live particles, bit for bit.
std::string PositionBits(const ParticleEmitter& emitter) {
    std::string bits;
    for (const Particle& p : emitter.System().Particles())
        bits.append(reinterpret_cast<const char*>(&p.position), sizeof p.position);
    return bits;
}

// Every particle of every frame, bit for bit, plus what the emitter says of itself.
std::vector<std::string> Play(std::uint64_t seed) {
    auto clockOwner = std::make_unique<SimulatedClock>(1.0 / 30.0);
    Engine eng(std::move(clockOwner));
    GameObject* parent = GameObject::Create("Cart");
    GameObject* child = GameObject::Create("Spark", parent);
    child->transform().SetLocalPosition({0.5f, 1.0f, 0.0f});
    auto* emitter = child->AddComponent<ParticleEmitter>(Sparks());
    Random::Seed(seed);
    std::vector<std::string> frames;
    for (int frame = 0; frame < 400; ++frame) {
        parent->transform().Translate({Random::Range(-0.3f, 0.3f), Random::Range(-0.3f, 0.3f), 0.0f});
        switch (Random::Range(0, 12)) {
            case 0: emitter->Play(); break;
            case 1: emitter->Emit(Random::Range(1, 4)); break;
            case 2: emitter->Stop(); break;
            case 3: emitter->Stop(true); break;
            case 4: emitter->Configure(Sparks()); break;
            case 5: child->SetActive(!child->ActiveSelf()); break;
            default: break;  // most frames the effect idles or plays on while the cart moves
        }
        eng.RunFrames(1);
        frames.push_back(std::to_string(emitter->ParticleCount()) + (emitter->IsEmitting() ? " e" : " -") +
                         PositionBits(*emitter));
    }
    return frames;
}

TEST(ParticleEmitter, ParticlesAreBornAtTheObjectWhetherOrNotIdleEmittersAreSteppedInFull) {
    for (std::uint64_t seed : {3u, 17u, 99u}) {
        const std::vector<std::string> light = Play(seed);
        // Every emitter follows its object and steps every frame.
        const std::vector<std::string> full = WithoutFrameCaches([seed] { return Play(seed); });
        ASSERT_EQ(light.size(), full.size());
        int withParticles = 0, idle = 0;
        for (std::size_t i = 0; i < light.size(); ++i) {
            ASSERT_EQ(light[i], full[i]) << "seed " << seed << ", frame " << i;
            (light[i][0] == '0' ? idle : withParticles) += 1;
        }
        EXPECT_GT(withParticles, 50) << "seed " << seed;
        EXPECT_GT(idle, 50) << "seed " << seed;
    }
}

// Plays its emitter from its own Update on the frames it is told: before or after the emitter's
// own place in the frame, depending on which was added first.
class Trigger final : public Component {
public:
    Ref<ParticleEmitter> emitter;
    int frame = 0;

protected:
    void Update() override {
        ++frame;
        if (!emitter) return;
        // Plays with idle stretches between them, then a late wish to go once done.
        if (frame < 90 && frame % 30 == 3) emitter->Play();
        if (frame < 90 && frame % 23 == 5) emitter->Emit(2);
        if (frame == 120) emitter->SetDestroyWhenDone(true);
    }
};

std::vector<std::string> PlayedFromHooks() {
    Engine eng(std::make_unique<SimulatedClock>(1.0 / 30.0));
    GameObject* early = GameObject::Create("Early");
    auto* before = early->AddComponent<Trigger>();  // runs before the emitter each frame
    GameObject* spark = GameObject::Create("Spark");
    Ref<ParticleEmitter> emitter = spark->AddComponent<ParticleEmitter>(Sparks());
    GameObject* late = GameObject::Create("Late");
    auto* after = late->AddComponent<Trigger>();  // runs after it
    before->emitter = emitter;
    after->emitter = emitter;
    after->frame = 2;
    std::vector<std::string> frames;
    for (int frame = 0; frame < 200 && emitter; ++frame) {
        emitter->transform().Translate({0.1f, 0.0f, 0.0f});
        eng.RunFrames(1);
        if (!emitter) break;
        frames.push_back(std::to_string(emitter->ParticleCount()) + PositionBits(*emitter));
    }
    return frames;
}

TEST(ParticleEmitter, AnIdleEmitterPlayedByAnotherComponentStepsInTheSameFrameAsWhenSteppedInFull) {
    const std::vector<std::string> light = PlayedFromHooks();
    const std::vector<std::string> full = WithoutFrameCaches(PlayedFromHooks);
    EXPECT_EQ(light, full);
    EXPECT_GT(light.size(), 110u);
    EXPECT_LT(light.size(), 200u);  // destroyed once done after SetDestroyWhenDone
}

}  // namespace
