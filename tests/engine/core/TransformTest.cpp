// World values of transforms: what a cached read gives must be exactly what a walk up the parent
// chain gives, after every kind of change (local setters, world setters, new parents).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;

struct WorldRead {
    glm::mat4 matrix, inverse;
    glm::vec3 position, scale, point;
    glm::quat rotation;
};

WorldRead Read(const engine::Transform& t) {
    return WorldRead{t.LocalToWorldMatrix(), t.WorldToLocalMatrix(), t.Position(), t.LossyScale(),
                     t.TransformPoint({1.0f, 2.0f, 3.0f}), t.Rotation()};
}

bool SameBits(const WorldRead& a, const WorldRead& b) { return std::memcmp(&a, &b, sizeof(WorldRead)) == 0; }

class TransformCache : public testsupport::EngineTest {
protected:
    // Objects under random earlier ones (the first two are roots), drawn from the seeded generator,
    // and the seeded draws the edits below pick from.
    std::vector<GameObject*> RandomForest(int count, const std::string& prefix) {
        std::vector<GameObject*> objects;
        for (int i = 0; i < count; ++i) {
            GameObject* parent = i < 2 ? nullptr : objects[static_cast<std::size_t>(engine::Random::Range(0, i))];
            objects.push_back(GameObject::Create(prefix + std::to_string(i), parent));
        }
        return objects;
    }
    static glm::vec3 RandomVec() {
        return glm::vec3(engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-3.0f, 3.0f));
    }
    static GameObject* Pick(const std::vector<GameObject*>& objects) {
        return objects[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(objects.size())))];
    }
};

TEST_F(TransformCache, AMovedAncestorMovesWhatWasReadBelowIt) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root);
    GameObject* leaf = GameObject::Create("leaf", mid);
    leaf->transform().SetLocalPosition({1, 0, 0});
    EXPECT_EQ(leaf->transform().Position(), glm::vec3(1, 0, 0));

    root->transform().SetLocalPosition({0, 5, 0});
    EXPECT_EQ(leaf->transform().Position(), glm::vec3(1, 5, 0)) << "a read after the root moved";
    mid->transform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(leaf->transform().Position(), glm::vec3(2, 5, 0));
    EXPECT_EQ(leaf->transform().LossyScale(), glm::vec3(2, 2, 2));

    // A new parent (keeping the world place, then not) is a move too.
    GameObject* other = GameObject::Create("other");
    other->transform().SetLocalPosition({10, 0, 0});
    leaf->SetParent(other, true);
    EXPECT_EQ(leaf->transform().Position(), glm::vec3(2, 5, 0));
    leaf->transform().SetLocalPosition({1, 0, 0});
    leaf->SetParent(mid, false);
    EXPECT_EQ(leaf->transform().Position(), glm::vec3(2, 5, 0));
}

// Seeded random edits over a small forest; after each, every transform read with the caches
// must match, bit for bit, the same read worked out up the chain without them.
TEST_F(TransformCache, EveryReadMatchesTheUncachedWalkAfterRandomEdits) {
    engine::Random::Seed(1234);
    const std::vector<GameObject*> objects = RandomForest(12, "o");
    auto vec = RandomVec;
    auto pick = [&objects] { return Pick(objects); };

    for (int step = 0; step < 400; ++step) {
        GameObject* o = pick();
        engine::Transform& t = o->transform();
        switch (engine::Random::Range(0, 8)) {
            case 0: t.SetLocalPosition(vec()); break;
            case 1: t.SetLocalRotation(glm::normalize(glm::quat(glm::radians(vec() * 30.0f)))); break;
            case 2: t.SetLocalScale(glm::vec3(0.5f) + glm::abs(vec()) * 0.3f); break;
            case 3: t.SetPosition(vec()); break;
            case 4: t.SetRotation(glm::quat(glm::radians(vec() * 20.0f))); break;
            case 5: t.Rotate(vec() * 10.0f); break;
            case 6: o->SetParent(pick(), engine::Random::Range(0, 2) == 1); break;
            default: o->SetParent(nullptr, true); break;
        }
        // Read only some of them between edits, so stale and fresh caches mix.
        for (GameObject* r : objects) {
            if (engine::Random::Range(0, 3) == 0) continue;
            const WorldRead cached = Read(r->transform());
            const WorldRead walked = engine::WithoutFrameCaches([r] { return Read(r->transform()); });
            ASSERT_TRUE(SameBits(cached, walked)) << "step " << step << ", object " << r->Name();
        }
    }
}

// A read of the pose alone (position, rotation, lossy scale, the stamp) leaves the matrix to a
// later read: seeded edits with single reads of one kind, so transforms whose pose is known and
// matrix not mix with stale and fresh ones; each read must be, bit for bit, the uncached one, and
// the stamp must move with every change of the world values.
TEST_F(TransformCache, PoseReadsThenMatrixReadsMatchTheUncachedWalk) {
    engine::Random::Seed(99);
    const std::vector<GameObject*> objects = RandomForest(10, "p");
    auto vec = RandomVec;
    auto pick = [&objects] { return Pick(objects); };
    // One read of a kind; 16 floats are enough for any of them.
    auto readKind = [](const engine::Transform& t, int kind) {
        std::array<float, 16> out{};
        auto put = [&out](const auto& v) { std::memcpy(out.data(), &v, sizeof(v)); };
        switch (kind) {
            case 0: put(t.Position()); break;
            case 1: put(t.Rotation()); break;
            case 2: put(t.LossyScale()); break;
            case 3: put(t.LocalToWorldMatrix()); break;
            case 4: put(t.WorldToLocalMatrix()); break;
            case 5: put(t.TransformPoint({1.0f, -2.0f, 0.5f})); break;
            default: put(t.InverseTransformPoint({0.25f, 2.0f, -1.0f})); break;
        }
        return out;
    };
    std::vector<std::uint64_t> stamps(objects.size(), 0);
    std::vector<WorldRead> seen(objects.size());
    for (int step = 0; step < 1500; ++step) {
        GameObject* o = pick();
        engine::Transform& t = o->transform();
        switch (engine::Random::Range(0, 7)) {
            case 0: t.SetLocalPosition(vec()); break;
            case 1: t.SetLocalRotation(glm::normalize(glm::quat(glm::radians(vec() * 30.0f)))); break;
            case 2: t.SetLocalScale(glm::vec3(0.5f) + glm::abs(vec()) * 0.3f); break;
            case 3: t.SetPosition(vec()); break;
            case 4: t.SetRotation(glm::quat(glm::radians(vec() * 20.0f))); break;
            case 5: o->SetParent(pick(), engine::Random::Range(0, 2) == 1); break;
            default: break;  // reads only
        }
        for (int n = 0; n < 4; ++n) {
            const std::size_t i = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(objects.size())));
            const engine::Transform& r = objects[i]->transform();
            const int kind = engine::Random::Range(0, 7);
            const std::uint64_t stamp = r.WorldStamp();
            const auto cached = readKind(r, kind);
            std::array<float, 16> walked;
            WorldRead all;
            {
                engine::ScopedFrameCachesOff off;
                walked = readKind(r, kind);
                all = Read(r);
            }
            ASSERT_EQ(std::memcmp(cached.data(), walked.data(), sizeof(walked)), 0)
                << "step " << step << ", object " << objects[i]->Name() << ", read " << kind;
            // A kept stamp promises the same world values as when it was handed out.
            if (stamp == stamps[i]) {
                ASSERT_TRUE(SameBits(seen[i], all)) << "step " << step << ": same stamp, other values";
            }
            // The reads without caches worked the values out again; take the stamp they left.
            stamps[i] = r.WorldStamp();
            seen[i] = all;
        }
    }
}

// Setting the world position and rotation in one call leaves the same local values, bit for bit,
// as the two setters in turn, under a parent that is turned and scaled and without one; what is
// read below afterwards moved with it.
TEST_F(TransformCache, PositionAndRotationAtOnceMatchTheTwoSetters) {
    GameObject* root = GameObject::Create("root");
    root->transform().SetLocalPosition({1.5f, -2.0f, 0.25f});
    root->transform().SetLocalRotation(glm::normalize(glm::quat(glm::radians(glm::vec3(20.0f, -35.0f, 10.0f)))));
    root->transform().SetLocalScale({1.3f, 0.7f, 2.1f});
    struct Case {
        GameObject* parent;
        glm::vec3 position;
        glm::vec3 degrees;
    };
    const Case cases[] = {
        {nullptr, {0.3f, 4.0f, -1.0f}, {0.0f, 90.0f, 0.0f}},
        {root, {0.3f, 4.0f, -1.0f}, {0.0f, 90.0f, 0.0f}},
        {root, {-7.25f, 0.0f, 3.5f}, {33.0f, -12.0f, 71.0f}},
    };
    for (const Case& c : cases) {
        GameObject* a = GameObject::Create("a", c.parent);
        GameObject* b = GameObject::Create("b", c.parent);
        GameObject* below = GameObject::Create("below", b);
        below->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        const glm::vec3 before = below->transform().Position();
        const glm::quat rotation = glm::normalize(glm::quat(glm::radians(c.degrees)));
        a->transform().SetPosition(c.position);
        a->transform().SetRotation(rotation);
        b->transform().SetPositionAndRotation(c.position, rotation);
        const glm::vec3 pa = a->transform().LocalPosition(), pb = b->transform().LocalPosition();
        const glm::quat qa = a->transform().LocalRotation(), qb = b->transform().LocalRotation();
        EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0);
        EXPECT_EQ(std::memcmp(&qa, &qb, sizeof qa), 0);
        EXPECT_TRUE(SameBits(Read(a->transform()), Read(b->transform())));
        EXPECT_NE(below->transform().Position(), before);
    }
}

}  // namespace
