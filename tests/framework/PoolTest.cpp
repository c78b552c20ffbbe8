// Pools: copies made in advance and on demand, last-in-first-out reuse, idempotent returns,
// removal, copies destroyed from outside; the registry's set-up checks and routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pools/Pool.h"
#include "framework/pools/PoolsManager.h"
#include "FrameworkTestSupport.h"

using namespace framework;

namespace {

// The manager tests derive from this fixture as well, so the template helper and the event counter
// serve both halves.
class Pools : public frameworktest::FrameworkTest {
protected:
    engine::GameObject* MakeTemplate(const char* name) { return eng->CreatePrefab(name); }

    // Counts the activation and deactivation events of a copy.
    struct Counts {
        int activated = 0, deactivated = 0;
    };
    // The handlers keep a reference to counts, so the Counts object has to live as long as the
    // copy can still raise events. Only events after this call are counted: watching a copy that
    // Get has just handed out misses its first activation.
    void Watch(engine::GameObject* copy, Counts& counts) {
        auto* poolable = copy->GetComponent<PoolableElement>();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(poolable, nullptr);
        poolable->OnActivatedEvent.Add([&counts] { ++counts.activated; });
        poolable->OnDeactivatedEvent.Add([&counts] { ++counts.deactivated; });
    }
};

TEST_F(Pools, CopiesMadeInAdvanceAreNumberedAndAnExtraGetMakesTheNext) {
    Pool* pool = Pool::Create(MakeTemplate("Coin"), 10, "CoinPool");
    EXPECT_EQ(pool->gameObject()->Name(), "CoinPool");
    ASSERT_EQ(pool->gameObject()->ChildCount(), 10u);
    // Copies made in advance sit under the pool's object in the order of their numbers, start
    // inactive and already know their pool.
    for (std::size_t i = 0; i < 10; ++i) {
        engine::GameObject* copy = pool->gameObject()->Child(i);
        EXPECT_EQ(copy->Name(), "Pooled_Coin_" + std::to_string(i));
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->GetComponent<PoolableElement>()->GetPool(), pool);
    }
    std::vector<engine::GameObject*> taken;
    // Ten calls use up the waiting copies 0 to 9. The eleventh finds none, so the pool makes one
    // more and continues the numbering with 10.
    for (int i = 0; i < 11; ++i) taken.push_back(pool->Get());
    EXPECT_EQ(taken.back()->Name(), "Pooled_Coin_10");
    for (auto* copy : taken) EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(pool->OwnedCount(), 11u);
    EXPECT_EQ(pool->ActiveCount(), 11u);
    EXPECT_EQ(pool->InactiveCount(), 0u);
}

TEST_F(Pools, TheLastReturnedCopyIsHandedOutFirst) {
    Pool* pool = Pool::Create(MakeTemplate("Text"), 0, "Pool");
    engine::GameObject* a = pool->Get();
    engine::GameObject* b = pool->Get();
    EXPECT_TRUE(pool->Return(a));
    EXPECT_TRUE(pool->Return(b));
    EXPECT_FALSE(a->ActiveSelf());
    // b went back last and so comes out first, then a. The owned count stays at 2, which shows
    // that neither call made a new copy.
    EXPECT_EQ(pool->Get(), b);
    EXPECT_EQ(pool->Get(), a);
    EXPECT_EQ(pool->OwnedCount(), 2u);
}

TEST_F(Pools, ReturningTwiceIsHarmless) {
    Pool* pool = Pool::Create(MakeTemplate("Text"), 1, "Pool");
    Counts counts;
    engine::GameObject* copy = pool->Get();
    Watch(copy, counts);
    EXPECT_TRUE(copy->GetComponent<PoolableElement>()->Return());
    // The copy is already waiting, so the second return is refused and raises no further
    // deactivation event.
    EXPECT_FALSE(pool->Return(copy));
    EXPECT_EQ(counts.deactivated, 1);
    EXPECT_FALSE(pool->Return(eng->CreatePrefab("Stranger")));  // not owned
    EXPECT_EQ(pool->Get(), copy);
    // The Get before Watch went uncounted, so this single activation belongs to the Get on the
    // line above.
    EXPECT_EQ(counts.activated, 1);
}

TEST_F(Pools, RemovingAnActiveCopyDeactivatesThenDestroysIt) {
    Pool* pool = Pool::Create(MakeTemplate("Text"), 0, "Pool");
    engine::GameObject* copy = pool->Get();
    Counts counts;
    Watch(copy, counts);
    bool aliveWhenDeactivated = false;
    // The flag is taken inside the event, which is how the test sees the order: the copy must
    // still be alive while its deactivation handlers run and be destroyed afterwards.
    copy->GetComponent<PoolableElement>()->OnDeactivatedEvent.Add([&] { aliveWhenDeactivated = copy->IsAlive(); });
    EXPECT_TRUE(pool->Remove(copy));
    EXPECT_EQ(counts.deactivated, 1);
    EXPECT_TRUE(aliveWhenDeactivated);
    EXPECT_FALSE(copy->IsAlive());
    EXPECT_FALSE(pool->Remove(copy));
    EXPECT_EQ(pool->OwnedCount(), 0u);
    Frames(1);
    // Nothing is waiting after the removal, so this Get has to make a new copy instead of offering
    // the destroyed one again.
    engine::GameObject* next = pool->Get();
    EXPECT_TRUE(next->IsAlive());
    EXPECT_EQ(pool->OwnedCount(), 1u);
}

TEST_F(Pools, ReturnAllAndRemoveAllCoverEveryCopy) {
    Pool* pool = Pool::Create(MakeTemplate("Text"), 2, "Pool");
    pool->Get();
    pool->Get();
    // Only two copies were made in advance, so the third Get makes one on demand; ReturnAll must
    // cover that one too, giving 3 waiting.
    pool->Get();
    pool->ReturnAll();
    EXPECT_EQ(pool->ActiveCount(), 0u);
    EXPECT_EQ(pool->InactiveCount(), 3u);
    // Leaves one copy active and two waiting, so that RemoveAll meets both kinds.
    pool->Get();
    pool->RemoveAll();
    EXPECT_EQ(pool->OwnedCount(), 0u);
    EXPECT_EQ(pool->InactiveCount(), 0u);
    Frames(1);
    EXPECT_EQ(pool->gameObject()->ChildCount(), 0u);
}

TEST_F(Pools, AWaitingCopyDestroyedFromOutsideIsNeverHandedOut) {
    Pool* pool = Pool::Create(MakeTemplate("Text"), 2, "Pool");
    // With last-in-first-out reuse, the copy made last is the next one due, so destroying it makes
    // the following Get run into a dead entry. That Get passes over it and hands out the other
    // copy, leaving 1 owned.
    engine::GameObject* top = pool->gameObject()->Child(1);
    engine::Destroy(top);
    engine::GameObject* copy = pool->Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, top);
    EXPECT_TRUE(copy->IsAlive());
    EXPECT_EQ(pool->OwnedCount(), 1u);  // the dead entry was dropped
}

TEST_F(Pools, APoolPlacedInASceneFillsItselfAtCreation) {
    engine::GameObject* object = engine::GameObject::Create("Spawner");
    // The object stays inactive while the component is added and configured, because the pool
    // fills itself on activation. Activated earlier, it would have neither its template nor its
    // count.
    object->SetActive(false);
    auto* pool = object->AddComponent<Pool>();
    pool->SetTemplate(MakeTemplate("Float"));
    pool->SetInitialCount(3);
    EXPECT_EQ(object->ChildCount(), 0u);
    object->SetActive(true);
    EXPECT_EQ(pool->OwnedCount(), 3u);
}

// ---- Registry ------------------------------------------------------------------------------

enum class Effect { Spark, Smoke };
// Kept in the order of the enumerators: Get with Effect::Smoke has to arrive at the template whose
// type text is "Smoke".
constexpr std::string_view kEffectNames[] = {"Spark", "Smoke"};

// The type is free text and not an Effect, so a template can also carry a name outside the
// enumeration, such as "Gone".
struct EffectMarker : engine::Component, ITypedElement {
    std::string type;
    std::string TypeAsString() const override { return type; }
};

}  // namespace

// C++ wants this specialization in a namespace that encloses framework, so the unnamed namespace
// is closed before it and reopened after it.
template <>
struct framework::EnumTraits<Effect> : framework::SequentialEnumTraits<Effect, kEffectNames> {};

namespace {

class Registry : public Pools {
protected:
    engine::GameObject* MakeTyped(const char* name, const char* type) {
        engine::GameObject* t = MakeTemplate(name);
        t->AddComponent<EffectMarker>()->type = type;
        return t;
    }
    // Everything is set while the object is inactive, since the manager builds its pools on
    // activation. The optional child must also be there by then, as its presence is what the
    // manager checks.
    PoolsManager* MakeManager(std::vector<engine::GameObject*> templates, bool withChild = false) {
        engine::GameObject* object = engine::GameObject::Create("PoolsManager");
        object->SetActive(false);
        if (withChild) engine::GameObject::Create("Leftover", object);
        auto* manager = object->AddComponent<PoolsManager>();
        manager->SetTemplatesForPooling(std::move(templates));
        manager->SetInitialCountPerType(2);
        object->SetActive(true);
        return manager;
    }
};

TEST_F(Registry, TemplatesAreFiledByTypeText) {
    PoolsManager* manager = MakeManager({MakeTyped("SparkFx", "Spark"), MakeTyped("SmokeFx", "Smoke")});
    EXPECT_EQ(manager->AvailableTypes(), (std::vector<std::string>{"Spark", "Smoke"}));
    EXPECT_EQ(manager->GetTemplate("Smoke")->Name(), "SmokeFx");
    // Each type starts with two waiting copies, numbered 0 and 1, and the one filed last is handed
    // out first, hence the name ending in 1 below.
    EffectMarker* smoke = manager->Get<EffectMarker>(Effect::Smoke);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->gameObject()->Name(), "Pooled_SmokeFx_1");  // the last waiting copy
    EXPECT_EQ(smoke->gameObject()->Parent()->Name(), "Pool");
    EXPECT_EQ(smoke->gameObject()->Parent()->Parent(), manager->gameObject());

    EXPECT_TRUE(manager->Return(smoke->gameObject()));
    EXPECT_FALSE(manager->Return(smoke->gameObject()));
    // This prefab carries no type, so the manager finds no pool to give it back to and answers
    // false.
    EXPECT_FALSE(manager->Return(eng->CreatePrefab("Untyped")));
    EXPECT_TRUE(manager->Remove(manager->Get("Spark")));
    EXPECT_EQ(manager->Get("Fire"), nullptr);
    EXPECT_TRUE(log.Contains("no pool for the type 'Fire'")) << log.All();
}

TEST_F(Registry, BadTemplatesAreReportedAndSkipped) {
    engine::GameObject* gone = MakeTyped("GoneFx", "Gone");
    engine::Destroy(gone);
    // One of the four templates survives. The first "Spark" keeps the type, the second is a
    // duplicate, PlainFx has no type, and the destroyed one is reported as '(missing)' in place of
    // a name.
    PoolsManager* manager = MakeManager({MakeTyped("SparkFx", "Spark"), MakeTyped("SparkFx2", "Spark"),
                                         MakeTemplate("PlainFx"), gone});
    EXPECT_EQ(manager->AvailableTypes(), (std::vector<std::string>{"Spark"}));
    EXPECT_TRUE(log.Contains("duplicate object 'SparkFx2'")) << log.All();
    EXPECT_TRUE(log.Contains("no type found for 'PlainFx'")) << log.All();
    EXPECT_TRUE(log.Contains("duplicate object '(missing)'")) << log.All();
}

TEST_F(Registry, AManagerWithChildrenRegistersNothing) {
    PoolsManager* manager = MakeManager({MakeTyped("SparkFx", "Spark")}, true);
    EXPECT_TRUE(manager->AvailableTypes().empty());
    EXPECT_FALSE(manager->Enabled());
    // The one child is the leftover itself, so no pool object was added before the manager
    // disabled itself.
    EXPECT_EQ(manager->gameObject()->ChildCount(), 1u);
    EXPECT_TRUE(log.Contains("remove all children of the object PoolsManager")) << log.All();
}

}  // namespace
