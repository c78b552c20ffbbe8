// The CPU particle system: bursts, rates, lifetime, pool limit, determinism, and looks and motion
// worked out on reading that are those worked out at every step.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"

namespace {

using namespace engine;

// Steps particle systems by hand and checks counts, motion and looks. Burst() gives a pool of 32
// and a fixed one-second life, and the tests change only the settings they need. The later tests
// replay the same random script with the frame caches on and off, and compare the recorded bytes
// read by read. That works only while both runs draw the same random numbers in the same order.
ParticleSettings Burst(int count) {
    ParticleSettings s;
    s.maxParticles = 32;
    s.burstCount = count;
    s.lifetime = {1.0f, 1.0f};
    return s;
}

TEST(ParticleSystem, BurstLivesForItsLifetime) {
    ParticleSystem p(Burst(10));
    EXPECT_FALSE(p.IsAlive());
    p.Play();
    EXPECT_EQ(p.Count(), 10);
    // Nine steps reach 0.9 s, just short of the one-second life; the 0.2 s step after them passes
    // it.
    for (int i = 0; i < 9; ++i) p.Update(0.1f);
    EXPECT_EQ(p.Count(), 10);
    EXPECT_TRUE(p.IsEmitting());  // the 1 s emission window is still open
    p.Update(0.2f);
    EXPECT_EQ(p.Count(), 0);
    EXPECT_FALSE(p.IsEmitting());
    EXPECT_FALSE(p.IsAlive());
}

TEST(ParticleSystem, PoolNeverGrows) {
    ParticleSystem p(Burst(100));
    p.Play();
    EXPECT_EQ(p.Count(), 32);
    // With the pool full, new particles are dropped and the count stays at 32.
    p.Emit(5);
    EXPECT_EQ(p.Count(), 32);
}

TEST(ParticleSystem, RateEmitsOverTimeAndStops) {
    ParticleSettings s = Burst(0);
    s.emissionRate = 10.0f;
    s.duration = 1.0f;
    ParticleSystem p(s);
    p.Play();
    // Ten a second over 0.1 s is one particle a step, so five steps give five.
    for (int i = 0; i < 5; ++i) p.Update(0.1f);
    EXPECT_EQ(p.Count(), 5);
    // A plain Stop ends emission but lets living particles go on; Stop(true) further down removes
    // them as well.
    p.Stop();
    p.Update(0.1f);
    EXPECT_EQ(p.Count(), 5);
    p.Stop(true);
    EXPECT_EQ(p.Count(), 0);
}

TEST(ParticleSystem, LoopingRepeatsTheBurst) {
    ParticleSettings s = Burst(3);
    s.looping = true;
    s.duration = 0.5f;
    // Particles outlive the 0.5 s loop, so the first burst is still counted when 0.3 + 0.3 s
    // crosses into the second: 3 + 3 = 6.
    s.lifetime = {2.0f, 2.0f};
    ParticleSystem p(s);
    p.Play();
    p.Update(0.3f);
    p.Update(0.3f);
    EXPECT_EQ(p.Count(), 6);
    EXPECT_TRUE(p.IsEmitting());
}

TEST(ParticleSystem, MovesWithGravityAndFadesOverLife) {
    ParticleSettings s = Burst(1);
    s.speed = {0.0f, 0.0f};
    s.gravity = {0.0f, -10.0f, 0.0f};
    s.startSize = {2.0f, 2.0f};
    s.sizeOverLife = {1.0f, 0.0f};
    // Equal start colours take the random choice between them out of the result.
    s.startColor = s.startColorAlt = {1, 0, 0, 1};
    s.endColor = {1, 1, 1, 0};
    ParticleSystem p(s);
    p.SetPosition({0, 5, 0});
    p.Play();
    // Half of the one-second life: size is 2 * 0.5 = 1 and alpha is halfway from 1 to 0, while red
    // is 1 at both ends.
    p.Update(0.5f);
    const Particle& q = p.Particles()[0];
    EXPECT_LT(q.position.y, 5.0f);
    EXPECT_NEAR(q.size, 1.0f, 1e-4f);
    EXPECT_NEAR(q.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(q.color.r, 1.0f, 1e-4f);
}

TEST(ParticleSystem, SameSeedSameParticles) {
    ParticleSettings s = Burst(8);
    s.spreadAngle = 180.0f;
    s.shapeRadius = 1.0f;
    s.speed = {1.0f, 4.0f};
    // Both are built before the seed changes, so they share one seed and only the third system
    // differs.
    ParticleSystem a(s), b(s);
    s.seed = 99;
    ParticleSystem c(s);
    for (ParticleSystem* p : {&a, &b, &c}) {
        p->Play();
        p->Update(0.05f);
    }
    bool differs = false;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a.Particles()[static_cast<std::size_t>(i)].position, b.Particles()[static_cast<std::size_t>(i)].position);
        differs |= a.Particles()[static_cast<std::size_t>(i)].position != c.Particles()[static_cast<std::size_t>(i)].position;
    }
    EXPECT_TRUE(differs);
}

TEST(ParticleSystem, ConeKeepsDirectionsWithinTheSpread) {
    ParticleSettings s = Burst(32);
    s.direction = {1, 0, 0};
    s.spreadAngle = 20.0f;
    s.speed = {1, 1};
    ParticleSystem p(s);
    p.Play();
    // At speed 1, velocity.x is the cosine of the angle to the axis, so it may not fall below cos
    // 20°, about 0.94. No update runs first, so the launch velocity is what gets checked.
    for (const Particle& q : p.Particles()) EXPECT_GT(q.velocity.x, std::cos(glm::radians(20.0f)) - 1e-4f);
}

// Seeded plays, bursts, steps, reads and edits of the looks' settings between them; every read
// gives every particle bit for bit (size and colour included).
std::vector<std::string> Reads(std::uint64_t seed) {
    ParticleSettings s = Burst(5);
    s.maxParticles = 48;
    s.emissionRate = 15.0f;
    s.duration = 0.4f;
    s.lifetime = {0.2f, 0.9f};
    s.startSize = {0.1f, 0.4f};
    s.startColorAlt = {0.2f, 0.5f, 1.0f, 0.8f};
    ParticleSystem p(s);
    // The seed fixes the whole script of steps, edits and reads, so calling again with the same
    // seed repeats it.
    Random::Seed(seed);
    std::vector<std::string> reads;
    for (int step = 0; step < 600; ++step) {
        if (Random::Range(0, 2) == 0) p.Update(Random::Range(0.01f, 0.05f));
        // Then a few changes, often several steps and edits before a read.
        for (int n = Random::Range(0, 3); n > 0; --n) {
            switch (Random::Range(0, 6)) {
                case 0: p.Play(); break;
                case 1: p.Emit(Random::Range(1, 5)); break;
                case 2: p.EditSettings().sizeOverLife = {Random::Range(0.0f, 2.0f), Random::Range(-1.0f, 2.0f)}; break;
                // Values in braces are evaluated left to right, which keeps the order of the
                // random draws fixed.
                case 3: p.EditSettings().endColor = {Random::Value(), Random::Value(), Random::Value(), Random::Value()}; break;
                case 4: p.Stop(Random::Range(0, 2) == 0); break;
                default: p.EditSettings().sizeOverLife.x = -0.0f; break;  // newborns -0 wide, mixed +0
            }
        }
        // Skipping reads lets steps and edits pile up, which is the case where work put off until
        // reading could go wrong.
        if (Random::Range(0, 3) != 0) continue;
        std::string line = std::to_string(p.Count());
        // Raw bytes are stricter than ==, which would take -0 and +0 as equal.
        for (const Particle& q : p.Particles()) line.append(reinterpret_cast<const char*>(&q), sizeof q);
        reads.push_back(std::move(line));
    }
    return reads;
}

TEST(ParticleSystem, LooksWorkedOutOnReadingAreTheLooksOfEveryStep) {
    // Padding bytes have no defined value and could make equal particles compare as different.
    static_assert(sizeof(Particle) == 20 * sizeof(float), "no padding: particles compare as bytes");
    for (std::uint64_t seed : {5u, 23u, 71u}) {
        const std::vector<std::string> onReading = Reads(seed);
        const std::vector<std::string> everyStep = WithoutFrameCaches([seed] { return Reads(seed); });
        ASSERT_EQ(onReading.size(), everyStep.size());
        int withParticles = 0;
        for (std::size_t i = 0; i < onReading.size(); ++i) {
            ASSERT_EQ(onReading[i], everyStep[i]) << "seed " << seed << ", read " << i;
            // The line starts with the count, so a leading '0' means an empty read. The total
            // guards against the test passing on empty reads alone.
            withParticles += onReading[i][0] != '0';
        }
        EXPECT_GT(withParticles, 40) << "seed " << seed;
    }
}

// Long-lived particles stepped many times between reads, with the fall and drag edited and
// bursts between steps, and the frame caches turned off for a stretch in the middle: every read
// gives the particles bit for bit as stepping them in full does.
std::vector<std::string> LongReads(int stepsPerRead, bool offInTheMiddle, bool allOff) {
    ParticleSettings s = Burst(6);
    s.maxParticles = 40;
    s.lifetime = {5.0f, 9.0f};
    s.spreadAngle = 90.0f;
    s.drag = 0.3f;
    s.angularVelocity = {-90.0f, 90.0f};
    ParticleSystem p(s);
    // The seed depends on the read spacing alone, so runs that differ only in the cache flags
    // follow the same script.
    Random::Seed(static_cast<std::uint64_t>(stepsPerRead) * 7 + 1);
    std::vector<std::string> reads;
    p.Play();
    for (int step = 1; step <= 420; ++step) {
        std::unique_ptr<ScopedFrameCachesOff> off;
        // The guard lasts for one round of the loop, so the update and any read in it run with the
        // caches off. The middle stretch covers steps 151 to 170 and tests switching in both
        // directions.
        if (allOff || (offInTheMiddle && step > 150 && step <= 170)) off = std::make_unique<ScopedFrameCachesOff>();
        p.Update(Random::Range(0.005f, 0.05f));
        // Edits follow the update, so a step already taken must keep the old gravity and drag even
        // if its motion is worked out later.
        if (Random::Range(0, 8) == 0) p.EditSettings().gravity.y = Random::Range(-12.0f, 2.0f);
        if (Random::Range(0, 8) == 0) p.EditSettings().drag = Random::Range(0.0f, 2.0f);
        if (Random::Range(0, 20) == 0) p.Emit(Random::Range(1, 4));
        // Counting from 1 puts a read after each full group of steps: a spacing of 140 gives three
        // reads, 420 just one at the end.
        if (step % stepsPerRead != 0) continue;
        std::string line = std::to_string(p.Count());
        for (const Particle& q : p.Particles()) line.append(reinterpret_cast<const char*>(&q), sizeof q);
        reads.push_back(std::move(line));
    }
    return reads;
}

TEST(ParticleSystem, MotionWorkedOutOnReadingIsTheMotionOfEveryStep) {
    // Around the number of steps kept between reads, and far past it.
    for (const int stepsPerRead : {1, 5, 63, 64, 65, 140, 420}) {
        for (const bool offInTheMiddle : {false, true}) {
            const std::vector<std::string> onReading = LongReads(stepsPerRead, offInTheMiddle, false);
            const std::vector<std::string> everyStep = LongReads(stepsPerRead, false, true);
            ASSERT_EQ(onReading.size(), everyStep.size());
            for (std::size_t i = 0; i < onReading.size(); ++i)
                ASSERT_EQ(onReading[i], everyStep[i]) << stepsPerRead << " steps a read, read " << i;
            // Six particles take the count's digit plus six records, just over this limit, so the
            // last read must hold at least six.
            EXPECT_GT(onReading.back().size(), sizeof(Particle) * 6) << stepsPerRead;
        }
    }
}

TEST(ParticleSystem, IgnoresBadTimeSteps) {
    ParticleSystem p(Burst(4));
    p.Play();
    p.Update(-1.0f);
    p.Update(std::nanf(""));
    p.Update(0.0f);
    EXPECT_EQ(p.Count(), 4);
    // Age is checked too, because a NaN step could spoil it without changing the count.
    EXPECT_FLOAT_EQ(p.Particles()[0].age, 0.0f);
}

}  // namespace
