/*
 * Drives the engine frame by frame and checks when component hooks run, and what becomes of
 * objects that are destroyed, copied, moved or carried between scenes. Recording components append
 * to a journal that the fixture owns, and tests compare it with the exact sequence they expect.
 * Where a fixed sequence is not enough, the engine is held against a simpler model: a list of tags
 * in enable order, a plain dynamic_cast search, or activity worked out without caches. The random
 * tests use fixed seeds, so a failing frame or edit number can be reached again.
 */
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Points at the running fixture's entries. The hooks use it without a null check, so a recording
// component must not run a hook outside that fixture's lifetime.
std::vector<std::string>* journal = nullptr;

// The tag is read when a hook runs, not when the component is added. A component tagged after
// AddComponent on a live object has therefore already written "r.Awake" and "r.OnEnable".
struct Recorder : Component {
    std::string tag = "r";
    void Awake() override { journal->push_back(tag + ".Awake"); }
    void OnEnable() override { journal->push_back(tag + ".OnEnable"); }
    void Start() override { journal->push_back(tag + ".Start"); }
    void Update() override { journal->push_back(tag + ".Update"); }
    void LateUpdate() override { journal->push_back(tag + ".LateUpdate"); }
    void OnDisable() override { journal->push_back(tag + ".OnDisable"); }
    void OnDestroy() override { journal->push_back(tag + ".OnDestroy"); }
};

// Holds a reference to an object, one to a component and a plain value, so a copy shows how each
// of them is carried over.
struct Linker : Component {
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    int value = 0;
};

class Lifecycle : public testsupport::EngineTest {
protected:
    Lifecycle() { journal = &entries; }
    // Members of this class die before those of its base, so entries would be gone by the time the
    // base let go of the engine. Resetting the engine here lets the hooks it runs on its way out
    // find both the journal and the vector.
    ~Lifecycle() override {
        eng.reset();  // the last hooks still write into this test's journal
        journal = nullptr;
    }
    std::vector<std::string> entries;
};

// Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first frame
// and comes once, ahead of that frame's Update.
TEST_F(Lifecycle, HooksRunInOrderAcrossFrames) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(entries, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frames(2);
    EXPECT_EQ(entries, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate",
                                                 "r.Update", "r.LateUpdate"}));
}

// Hooks a class leaves as they are are skipped after their first call; the ones it (or a class
// further down) overrides run every frame, also in a copy of a live object.
struct Counting : Component {
    int fixed = 0, updates = 0, lates = 0;
};
struct OnlyUpdates : Counting {
    void Update() override { ++updates; }
};
// Inherits the Update override and adds LateUpdate, so both must be found although they are
// declared at different levels.
struct LateToo : OnlyUpdates {
    void LateUpdate() override { ++lates; }
};
struct OnlyFixed : Counting {
    void FixedUpdate() override { ++fixed; }
};

TEST_F(Lifecycle, EachOverriddenPerFrameHookRunsEveryFrameWhateverTheOthersDo) {
    auto* go = GameObject::Create("a");
    auto* idle = go->AddComponent<Counting>();
    auto* updates = go->AddComponent<OnlyUpdates>();
    auto* late = go->AddComponent<LateToo>();
    auto* fixed = go->AddComponent<OnlyFixed>();
    Frames(30);  // 0.5 s of 60 frames a second: 25 fixed steps of 0.02 s
    struct Case {
        const Counting* c;
        int fixed, updates, lates;
    };
    // The columns are fixed, updates and lates. A hook that a class does not override must leave
    // its counter at 0 even though the other components on the object are busy.
    const Case before[] = {{idle, 0, 0, 0}, {updates, 0, 30, 0}, {late, 0, 30, 30}, {fixed, 25, 0, 0}};
    for (const Case& k : before) {
        EXPECT_EQ(k.c->fixed, k.fixed) << k.c->TypeName();
        EXPECT_EQ(k.c->updates, k.updates) << k.c->TypeName();
        EXPECT_EQ(k.c->lates, k.lates) << k.c->TypeName();
    }
    // A copy of the live object, made after its hooks ran, runs the same overrides as it.
    GameObject* copy = Instantiate(go);
    Frames(1);  // the copy's first frame
    const LateToo* lateCopy = copy->GetComponent<LateToo>();
    const OnlyFixed* fixedCopy = copy->GetComponent<OnlyFixed>();
    // Counts are taken after the copy's first frame and compared as differences, so whatever
    // values the copy started with do not matter.
    const int updatesThen = lateCopy->updates, latesThen = lateCopy->lates, fixedThen = fixedCopy->fixed;
    const int originalUpdates = late->updates, originalFixed = fixed->fixed;
    Frames(12);
    EXPECT_EQ(lateCopy->updates - updatesThen, 12);
    EXPECT_EQ(lateCopy->lates - latesThen, 12);
    EXPECT_EQ(late->updates - originalUpdates, 12);
    EXPECT_EQ(fixedCopy->fixed - fixedThen, fixed->fixed - originalFixed);
    EXPECT_EQ(fixed->fixed - originalFixed, 10) << "0.2 s of fixed steps";
    // All four classes derive from Counting, and the lookup returns the first match in component
    // order. That is the idle one, hence 0.
    EXPECT_EQ(copy->GetComponent<Counting>()->updates, 0);
}

// Components enabled, disabled or re-enabled during a frame's hooks: each hook still runs in the
// order the components were (last) enabled, a component enabled during a pass waits for the next
// pass, and one that leaves during a pass is not called again in it.
struct Scripted : Recorder {
    // Receives the number of the call, starting at 1. The number advances only while a callback is
    // set.
    std::function<void(int frame)> onUpdate;
    int frame = 0;
    void Update() override {
        // Journalled before the callback, so anything the callback sets off appears after this
        // component's own Update.
        Recorder::Update();
        if (onUpdate) onUpdate(++frame);
    }
};

// In frame 2, a's Update switches c off and on, which moves c behind d and out of the running
// Update pass. The LateUpdate pass has not begun, so c still gets that one. The new e gets neither
// hook until its Start in frame 3, and d, which disables itself, is missing from LateUpdate
// onwards.
TEST_F(Lifecycle, PerFrameHooksKeepTheirOrderWhileComponentsComeAndGoDuringAFrame) {
    auto* go = GameObject::Create("a");
    auto* a = go->AddComponent<Scripted>();
    go->AddComponent<Counting>();  // no hooks at all
    auto* c = go->AddComponent<Recorder>();
    auto* d = go->AddComponent<Scripted>();
    a->tag = "a", c->tag = "c", d->tag = "d";
    a->onUpdate = [&](int frame) {
        if (frame != 2) return;
        c->SetEnabled(false);
        c->SetEnabled(true);
        GameObject::Create("e")->AddComponent<Recorder>()->tag = "e";  // tagged after its Awake and OnEnable
    };
    d->onUpdate = [&](int frame) {
        if (frame == 2) d->SetEnabled(false);
    };
    // Uses up the Start calls and brings both callbacks' counters to 1, so the journal compared
    // below begins with the frame in which they act.
    Frames(1);
    entries.clear();
    Frames(2);
    EXPECT_EQ(entries, (std::vector<std::string>{
                           // the second frame
                           "a.Update", "c.OnDisable", "c.OnEnable", "r.Awake", "r.OnEnable", "d.Update", "d.OnDisable",
                           "a.LateUpdate", "c.LateUpdate",
                           // the third
                           "e.Start", "a.Update", "c.Update", "e.Update", "a.LateUpdate", "c.LateUpdate", "e.LateUpdate"}));
}

// Many components leave and come back between frames, some of them twice in one frame, some
// destroyed: every frame the updates run in the order the live ones were last enabled. (The
// lists close their gaps at the end of each frame, and a later leave must find its own place.)
TEST_F(Lifecycle, PerFrameHooksFollowTheEnableOrderThroughManyComingsAndGoings) {
    struct Order : Component {
        int tag = 0;
        void Update() override { journal->push_back(std::to_string(tag)); }
    };
    // The standard fixes the output of std::mt19937, and the plain remainders below add nothing
    // that depends on the library, so each run makes the same edits.
    std::mt19937 rng(4242u);
    auto* go = GameObject::Create("a");
    // Indexed by tag. A destroyed component leaves a null slot instead of being erased, which
    // keeps every later tag equal to its index.
    std::vector<Order*> all;
    std::vector<int> expected;  // tags in enable order
    for (int i = 0; i < 40; ++i) {
        all.push_back(go->AddComponent<Order>());
        all.back()->tag = i;
        expected.push_back(i);
    }
    // The tag must be in the list, since erasing at end() is undefined. Callers check Enabled()
    // first, because only enabled components are listed.
    auto leave = [&](int tag) { expected.erase(std::find(expected.begin(), expected.end(), tag)); };
    for (int frame = 0; frame < 60; ++frame) {
        entries.clear();
        Frames(1);
        std::vector<std::string> want;
        for (int tag : expected) want.push_back(std::to_string(tag));
        // Compares the frame with the model as the previous round's edits left it. Stopping here
        // matters: once the orders differ, later frames would only repeat the failure.
        ASSERT_EQ(entries, want) << "frame " << frame;
        // Six picks with repetition, so one component can leave and return before the next frame.
        for (int edit = 0; edit < 6; ++edit) {
            Order* c = all[rng() % all.size()];
            if (!c) continue;
            const int tag = c->tag;
            switch (rng() % 5) {
                case 0: case 1:
                    if (c->Enabled()) leave(tag), c->SetEnabled(false);
                    break;
                case 2: case 3:
                    // Coming back puts the tag at the end of the model, not at its former place.
                    if (!c->Enabled()) expected.push_back(tag), c->SetEnabled(true);
                    break;
                default:
                    // A disabled component has already left the model, so only an enabled one is
                    // taken out here.
                    if (c->Enabled()) leave(tag);
                    Destroy(c);
                    all[static_cast<std::size_t>(tag)] = nullptr;
                    all.push_back(go->AddComponent<Order>());
                    // The new component takes its own index as tag: with 40 slots filled, the
                    // first replacement becomes 40.
                    all.back()->tag = static_cast<int>(all.size()) - 1;
                    expected.push_back(all.back()->tag);
                    break;
            }
        }
    }
}

// An inactive parent holds back even Awake on a child that is itself set active. Later activations
// repeat OnEnable but not Awake.
TEST_F(Lifecycle, InactiveObjectWakesAtFirstActivation) {
    auto* parent = GameObject::Create("p");
    parent->SetActive(false);
    auto* child = GameObject::Create("c", parent);
    auto* rec = child->AddComponent<Recorder>();
    Frames(1);
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(rec->IsActiveAndEnabled());
    parent->SetActive(true);
    EXPECT_EQ(entries, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(entries.back(), "r.OnEnable");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "r.Awake"), 1);
}

// Awake depends on the object being active, not on the component being enabled. The component is
// disabled while the object is inactive, so no hook has run before the activation.
TEST_F(Lifecycle, DisabledComponentAwakesButDoesNotEnable) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* rec = go->AddComponent<Recorder>();
    rec->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(entries, (std::vector<std::string>{"r.Awake"}));
    rec->SetEnabled(true);
    EXPECT_EQ(entries.back(), "r.OnEnable");
}

// Destroying the parent takes the child and its component along: their Refs read null and Find
// misses them at once, while the hooks and the drop in ObjectCount come with the next frame.
TEST_F(Lifecycle, DestroyReadsGoneAtOnceAndFreesAtFrameEnd) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("b", go);
    auto* rec = child->AddComponent<Recorder>();
    Ref<GameObject> goRef(go);
    Ref<Recorder> recRef(rec);
    Frames(1);
    entries.clear();
    Destroy(go);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(recRef);
    EXPECT_EQ(eng->Find("a"), nullptr);
    EXPECT_TRUE(entries.empty()) << "hooks wait for the end of the frame";
    Destroy(go);  // twice is harmless
    Frames(1);
    EXPECT_EQ(entries, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"})) << "no Update after Destroy";
    EXPECT_EQ(eng->ObjectCount(), 0u);
}

// The lookup skips the component at once, but ComponentCount is read only after a frame, when the
// component has really been removed.
TEST_F(Lifecycle, DestroyedComponentLeavesItsObject) {
    auto* go = GameObject::Create("a");
    auto* rec = go->AddComponent<Recorder>();
    Destroy(rec);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    Frames(1);
    EXPECT_EQ(go->ComponentCount(), 0u);
    EXPECT_EQ(entries.back(), "r.OnDestroy");
}

// References to objects inside the copied tree must lead to their counterparts in the copy, or the
// copy would act on its prefab. A reference to something outside has no counterpart and is kept.
TEST_F(Lifecycle, InstantiateCopiesDeepAndRemapsInternalReferences) {
    GameObject* prefab = eng->CreatePrefab("Miner");
    auto* body = GameObject::Create("Body", prefab);
    auto* rec = body->AddComponent<Recorder>();
    GameObject* outside = GameObject::Create("Outside");
    auto* link = prefab->AddComponent<Linker>();
    link->target = body;
    link->recorder = rec;
    link->value = 7;
    auto* far = prefab->AddComponent<Linker>();
    far->target = outside;
    EXPECT_TRUE(entries.empty()) << "prefabs never wake";

    GameObject* copy = Instantiate(prefab);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(entries, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    // GetComponents keeps the order of adding, so links[0] is the copy of link and links[1] the
    // copy of far.
    auto links = copy->GetComponents<Linker>();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->value, 7);
    EXPECT_EQ(links[0]->target.Get(), copy->FindChild("Body"));
    EXPECT_NE(links[0]->target.Get(), body);
    EXPECT_EQ(links[0]->recorder.Get(), copy->FindChild("Body")->GetComponent<Recorder>());
    EXPECT_EQ(links[1]->target.Get(), outside) << "references leaving the copy stay as they were";
    EXPECT_FALSE(copy->IsPrefab());

    // A live object copies too, under a parent.
    GameObject* second = Instantiate(copy, outside);
    // The source here is itself a copy, and the new link must lead to second's own Body rather
    // than to the one under copy.
    EXPECT_EQ(second->Parent(), outside);
    EXPECT_EQ(second->GetComponent<Linker>()->target.Get(), second->FindChild("Body"));
}

// A Ref hands back its target at the right address whatever the class's bases (another base
// first moves the component inside the object), as its class, a base class or an interface, and
// nothing once the target is gone; in a copy it points into the copy.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
struct Mixed : Tagged, Component {
    int value = 3;
    Ref<Mixed> self;
};

TEST_F(Lifecycle, RefsFindTheirTargetAsAnyOfItsClassesUntilItIsGone) {
    GameObject* prefab = eng->CreatePrefab("Mixed");
    auto* mixed = prefab->AddComponent<Mixed>();
    // A reference from a component to itself is the smallest case of remapping: in the copy it
    // must lead to the copied component, as checked further down.
    mixed->self = mixed;
    const Ref<Mixed> asItself(mixed);
    const Ref<Component> asComponent(asItself);
    const Ref<Tagged> asInterface(asItself);
    EXPECT_EQ(asItself.Get(), mixed);
    // The static_cast shifts the pointer to the Component part of the object. A Ref that handed
    // back the address of the whole object unshifted would not match it.
    EXPECT_EQ(asComponent.Get(), static_cast<Component*>(mixed));
    EXPECT_EQ(asInterface.Get(), static_cast<Tagged*>(mixed));
    EXPECT_EQ(asItself->value, 3);
    EXPECT_EQ(asInterface->tag, 7);

    GameObject* copy = Instantiate(prefab);
    auto* copied = copy->GetComponent<Mixed>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->self.Get(), copied);
    EXPECT_EQ(Ref<Component>(copied->self).Get(), static_cast<Component*>(copied));

    Destroy(copied);
    // Reads a member of a component that is already destroyed, which works only because its memory
    // stays until the frame ends. Do not put a Frames call before this line.
    EXPECT_EQ(Ref<Mixed>(copied->self).Get(), nullptr) << "gone at once, before its memory is freed";
    Destroy(prefab);
    Frames(1);
    // By now the frame has ended, and the three Refs, which outlived their target, must still
    // answer null.
    EXPECT_EQ(asItself.Get(), nullptr);
    EXPECT_EQ(asComponent.Get(), nullptr);
    EXPECT_EQ(asInterface.Get(), nullptr);
}

// Looking a component up by class finds what a cast through the class tree finds, for final
// classes (matched by exact type), open ones and interfaces, with a final class beside its base
// and another class deriving from the same base, and skips removed components.
struct Shape : Component {};
struct Circle final : Shape {};
struct Square : Shape {};
struct Cube final : Square {};
struct Solid final : Tagged, Component {};

// The reference answer for the lookups: a walk in component order that tries each cast. Components
// destroyed in this frame still take up a place, so IsAlive has to filter them out.
template <class T>
std::vector<T*> ByCast(const GameObject& o) {
    std::vector<T*> out;
    for (std::size_t i = 0; i < o.ComponentCount(); ++i)
        if (Component* c = o.ComponentAt(i); c->IsAlive())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

// The object must have no children, because the search through children is compared with the
// object's own components alone. An object with no match must give null and empty lists.
template <class T>
void ExpectSameAsCast(const GameObject& o, const char* what) {
    const std::vector<T*> expected = ByCast<T>(o);
    EXPECT_EQ(o.GetComponents<T>(), expected) << what;
    EXPECT_EQ(o.GetComponent<T>(), expected.empty() ? nullptr : expected.front()) << what;
    std::vector<T*> inChildren;
    o.GetComponentsInChildren(inChildren, true);
    EXPECT_EQ(inChildren, expected) << what << " (no children)";
}

TEST_F(Lifecycle, ComponentsAreFoundByClassAsACastFindsThem) {
    // The numbers are the cases of the switch below. Layout {3, 2, 4, 0, 1} builds Solid, Cube,
    // Shape, Circle, Square; a search for Square finds the Cube and then the Square, and one for
    // Shape finds everything but the Solid. With index 1 removed, the Cube drops out of both
    // answers.
    const std::vector<std::vector<int>> layouts = {{}, {0}, {1, 0}, {2, 3, 1}, {3, 2, 4, 0, 1}, {4, 4, 2, 2}, {1, 1, 3, 0}};
    for (std::size_t n = 0; n < layouts.size(); ++n) {
        for (bool removeFirst : {false, true}) {
            GameObject* o = GameObject::Create("Shapes");
            for (int kind : layouts[n]) {
                switch (kind) {
                    case 0: o->AddComponent<Circle>(); break;
                    case 1: o->AddComponent<Square>(); break;
                    case 2: o->AddComponent<Cube>(); break;
                    case 3: o->AddComponent<Solid>(); break;
                    default: o->AddComponent<Shape>(); break;
                }
            }
            // Layouts with fewer than two components have nothing at index 1 and stay whole. The
            // lookups below run before a frame has cleared the destroyed component away.
            if (removeFirst && o->ComponentCount() > 1) Destroy(o->ComponentAt(1));
            const std::string what = "layout " + std::to_string(n) + (removeFirst ? ", one removed" : "");
            ExpectSameAsCast<Circle>(*o, what.c_str());
            ExpectSameAsCast<Square>(*o, what.c_str());
            ExpectSameAsCast<Cube>(*o, what.c_str());
            ExpectSameAsCast<Solid>(*o, what.c_str());
            ExpectSameAsCast<Shape>(*o, what.c_str());
            ExpectSameAsCast<Tagged>(*o, what.c_str());
            // A const-qualified class must find the same components as the plain one.
            ExpectSameAsCast<const Circle>(*o, what.c_str());
            Destroy(o);
            Frames(1);
        }
    }
}

// LoadScene finishes before it returns, while LoadSceneAsync works through its steps over frames
// and swaps the scenes at the end. Until then the old scene stays and the objects being built
// cannot be found.
TEST_F(Lifecycle, ScenesReplaceEverythingButPersistentObjects) {
    int builds = 0;
    eng->RegisterScene("One", [&](SceneBuild&) {
        ++builds;
        GameObject::Create("InOne")->AddComponent<Recorder>()->tag = "one";
    });
    eng->RegisterScene("Two", [&](SceneBuild& b) {
        GameObject::Create("InTwo");
        b.Then([] { GameObject::Create("InTwoLater"); });
    });
    auto* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    eng->LoadScene("One");
    EXPECT_EQ(eng->ActiveScene().Name(), "One");
    EXPECT_NE(eng->Find("InOne"), nullptr);

    // This scene has two steps, the builder and its Then. After one frame the progress is above
    // zero but the load is not done; the second frame completes it.
    auto load = eng->LoadSceneAsync("Two");
    EXPECT_FALSE(load->isDone);
    Frames(1);
    EXPECT_FALSE(load->isDone);
    EXPECT_GT(load->progress, 0.0f);
    EXPECT_EQ(eng->Find("InTwo"), nullptr) << "not live while building";
    Frames(1);
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_NE(eng->Find("InTwoLater"), nullptr);
    EXPECT_EQ(eng->Find("InOne"), nullptr);
    EXPECT_NE(eng->Find("Keeper"), nullptr);
    EXPECT_EQ(entries.back(), "one.OnDestroy");
    EXPECT_THROW(eng->LoadScene("Nowhere"), std::runtime_error);
}

// Scene A has three steps, the builder and two Then calls, so one frame leaves it unfinished when
// B is requested. An abandoned load sets cancelled but not isDone, so code that waits for isDone
// alone would wait forever.
TEST_F(Lifecycle, NewerAsyncLoadAbandonsTheOlder) {
    eng->RegisterScene("A", [](SceneBuild& b) { b.Then([] {}); b.Then([] {}); });
    eng->RegisterScene("B", [](SceneBuild&) {});
    auto a = eng->LoadSceneAsync("A");
    Frames(1);
    auto b = eng->LoadSceneAsync("B");
    Frames(3);
    EXPECT_TRUE(a->cancelled);
    EXPECT_FALSE(a->isDone);
    EXPECT_TRUE(b->isDone);
    EXPECT_EQ(eng->ActiveScene().Name(), "B");
}

// A path may start at any object, not just a root, but each further name must be a child of the
// one before.
TEST_F(Lifecycle, FindWalksPathsFromAnyObject) {
    auto* root = GameObject::Create("Canvas");
    auto* hud = GameObject::Create("Hud", root);
    auto* money = GameObject::Create("Money", hud);
    money->SetActive(false);
    EXPECT_EQ(eng->Find("Canvas/Hud/Money"), money);
    EXPECT_EQ(eng->Find("Hud/Money"), money);
    EXPECT_EQ(eng->Find("Money"), money) << "inactive objects are found too";
    EXPECT_EQ(eng->Find("Canvas/Nope"), nullptr);
    EXPECT_EQ(money->Path(), "Canvas/Hud/Money");
}

// The parent sits at x = 10 with scale 2, so world x = 12 becomes local (12 - 10) / 2 = 1. The
// local scale has to halve as well, so that the world scale stays 0.5 * 2 = 1.
TEST_F(Lifecycle, ReparentingKeepsWorldPosition) {
    auto* a = GameObject::Create("a");
    a->transform().SetLocalPosition({10, 0, 0});
    a->transform().SetLocalScale({2, 2, 2});
    auto* b = GameObject::Create("b");
    b->transform().SetPosition({12, 4, 0});
    b->SetParent(a);
    EXPECT_NEAR(b->transform().Position().x, 12.0f, 1e-5);
    EXPECT_NEAR(b->transform().LocalPosition().x, 1.0f, 1e-5);
    EXPECT_NEAR(b->transform().LossyScale().x, 1.0f, 1e-5);
}

// Sixty frames of 1/60 s make 1 s of real time and, at scale 0.5, 0.5 s of game time. At scale 0
// game time stands still while frames are still counted: 60 + 10 = 70.
TEST_F(Lifecycle, TimeScaleScalesGameTimeOnly) {
    eng->SetTimeScale(0.5f);
    Frames(60);
    EXPECT_NEAR(eng->RealTime(), 1.0, 1e-9);
    EXPECT_NEAR(eng->GameTime(), 0.5, 1e-4);
    eng->SetTimeScale(0.0f);
    Frames(10);
    EXPECT_NEAR(eng->GameTime(), 0.5, 1e-4);
    EXPECT_EQ(eng->FrameCount(), 70);
}

}  // namespace

namespace {

// Moves its own root to another scene from inside Awake, while the engine is still waking the
// roots of the scene it leaves.
struct Persister : engine::Component {
    void Awake() override { engine::DontDestroyOnLoad(gameObject()); }
};

// With roots A, B, C, a walk by index over the shrinking list would go wrong: once A leaves, B
// slides into slot 0 and slot 1 is already C. B would never wake, and the persistent scene would
// hold one root instead of two.
TEST_F(Lifecycle, RootsThatBecomePersistentWhileASceneWakesSkipNoOne) {
    eng->RegisterScene("Boot", [](SceneBuild&) {
        GameObject::Create("A")->AddComponent<Persister>();
        GameObject::Create("B")->AddComponent<Persister>();
        GameObject::Create("C")->AddComponent<Recorder>()->tag = "c";
    });
    eng->LoadScene("Boot");
    EXPECT_EQ(entries, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    EXPECT_EQ(eng->PersistentScene().RootCount(), 2u);
}

}  // namespace

namespace {

// Counts before throwing, so the counter shows that the hook was entered.
struct Faulty : engine::Component {
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("bad data");
    }
};

// A throw ends only that one call. The other object's Update still runs in the same frame, and the
// faulty component is called again in the next one.
TEST_F(Lifecycle, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    auto* faulty = GameObject::Create("f")->AddComponent<Faulty>();
    GameObject::Create("r")->AddComponent<Recorder>();
    Frames(2);
    EXPECT_EQ(faulty->updates, 2);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "r.Update"), 2);
    EXPECT_TRUE(log.Contains("Faulty.Update failed: bad data"));
}

}  // namespace

namespace {

// Every tracked object's activity, kept and worked out afresh, compared (also from inside the
// hooks that activation, deactivation and scene loads run, while the world is half changed).
struct ActivityCheck {
    std::vector<Ref<GameObject>> tracked;
    int checks = 0;
    std::string firstMismatch;
    // Keeps the first mismatch instead of failing on the spot, since it also runs inside engine
    // hooks; the test asserts on it after each edit. Refs to destroyed objects read null and are
    // skipped.
    void Run(const char* where) {
        for (const Ref<GameObject>& ref : tracked) {
            const GameObject* g = ref.Get();
            if (!g) continue;
            const bool kept = g->ActiveInHierarchy();
            // The kept answer is read first, then the same question is asked with the caches
            // bypassed, so the two differ only if the kept one is stale.
            const bool fresh = WithoutFrameCaches([g] { return g->ActiveInHierarchy(); });
            ++checks;
            if (kept != fresh && firstMismatch.empty())
                firstMismatch = g->Path() + " (" + where + "): kept " + (kept ? "active" : "inactive");
        }
    }
};
// Null except while the activity test runs; probes look before using it.
ActivityCheck* activityCheck = nullptr;

struct ActivityProbe : Component {
    static void Check(const char* where) {
        if (activityCheck) activityCheck->Run(where);
    }
    void Awake() override { Check("Awake"); }
    void OnEnable() override { Check("OnEnable"); }
    void OnDisable() override { Check("OnDisable"); }
};

TEST_F(Lifecycle, KeptActivityIsTheActivityWorkedOutAfresh) {
    ActivityCheck check;
    activityCheck = &check;
    // Declared after check and therefore destroyed before it, also when an ASSERT returns early.
    // Otherwise hooks run during the fixture's teardown would use a dead object.
    struct Unhook {
        ~Unhook() { activityCheck = nullptr; }  // the engine's last hooks come after the check
    } unhook;
    std::mt19937 rng(20261226u);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // About one object in three gets a probe. The object is tracked only after that, so hooks run
    // by AddComponent itself check the objects made earlier.
    auto make = [&](const std::string& name, GameObject* parent) {
        GameObject* g = GameObject::Create(name, parent);
        if (rng() % 3 == 0) g->AddComponent<ActivityProbe>();
        check.tracked.emplace_back(g);
        return g;
    };
    // A scene whose builder reads the activity of its objects while the scene is not live yet.
    eng->RegisterScene("Next", [&](SceneBuild& b) {
        GameObject* root = make("NextRoot", nullptr);
        make("NextChild", root)->SetActive(rng() % 2 == 0);
        // Runs after the builder has returned, so root is captured by value; a reference to that
        // local would dangle.
        b.Then([&, root] {
            make("NextLater", root);
            check.Run("build");
            // Kept here while not live, then live at once.
            DontDestroyOnLoad(make("NextKept", nullptr));
            check.Run("build");
        });
    });
    GameObject* prefab = eng->CreatePrefab("Prefab");
    GameObject::Create("PrefabChild", prefab)->AddComponent<ActivityProbe>();
    check.tracked.emplace_back(prefab);
    for (int i = 0; i < 24; ++i) {
        // The first three objects are roots. Later ones hang under a random tracked object, or
        // become roots if the pick is the prefab.
        GameObject* parent = i < 3 || check.tracked.empty() ? nullptr : check.tracked[pick(check.tracked.size())].Get();
        if (parent && parent->IsPrefab()) parent = nullptr;
        make("o" + std::to_string(i), parent);
    }
    // The list also holds Refs to destroyed objects, so this gives up after eight tries. Callers
    // must cope with null, which as a parent means no parent.
    auto anyLive = [&]() -> GameObject* {
        for (int tries = 0; tries < 8; ++tries)
            if (GameObject* g = check.tracked[pick(check.tracked.size())].Get(); g && !g->IsPrefab()) return g;
        return nullptr;
    };
    for (int edit = 0; edit < 1500; ++edit) {
        GameObject* g = anyLive();
        GameObject* other = rng() % 4 == 0 ? nullptr : anyLive();
        // Of the 20 values, six toggle activity, three reparent, one destroys, two copy, one makes
        // an object persistent, two create, one may load a scene and four run a frame. Most edits
        // therefore follow another with no frame between them, when a kept answer is most likely
        // to be out of date.
        switch (rng() % 20) {
            case 0: case 1: case 2: case 3: case 4: case 5:
                if (g) g->SetActive(rng() % 2 == 0);
                break;
            case 6: case 7: case 8:
                // The new parent may be g itself or something below it. Whatever SetParent makes
                // of that, the kept and fresh answers must still agree.
                if (g) g->SetParent(other, rng() % 2 == 0);
                break;
            case 9:
                if (g) {
                    Destroy(g);
                    // Gone for every Ref at once, but still there (and read by hooks) until the frame ends.
                    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
                        const bool fresh = WithoutFrameCaches([&o] { return o.ActiveInHierarchy(); });
                        ASSERT_EQ(o.ActiveInHierarchy(), fresh) << "destroyed " << o.Path();
                        for (std::size_t i = 0; i < o.ChildCount(); ++i) walk(*o.Child(i));
                    };
                    // Uses the raw pointer because check.Run can no longer reach g through its
                    // Ref. This must stay ahead of the next frame, which frees the object.
                    walk(*g);
                }
                break;
            case 10: case 11: {
                GameObject* copy = Instantiate(rng() % 3 == 0 ? prefab : g, other);
                // Only the root of the copy is tracked, not its children.
                if (copy) check.tracked.emplace_back(copy);
                break;
            }
            case 12:
                if (g) DontDestroyOnLoad(g);
                break;
            case 13: case 14:
                make("n" + std::to_string(edit), other);
                break;
            case 15:
                // One edit in 20 gets here and one in eight of those loads, so 1500 edits give
                // roughly nine scene changes.
                if (rng() % 8 == 0) {
                    if (rng() % 2 == 0) eng->LoadScene("Next");
                    else eng->LoadSceneAsync("Next");
                }
                break;
            default:
                Frames(1);
                break;
        }
        check.Run("after an edit");
        ASSERT_TRUE(check.firstMismatch.empty()) << "edit " << edit << ": " << check.firstMismatch;
        // Drops dead Refs once the list is long, since every check walks all of it. Live ones
        // stay, so 400 is not a hard cap.
        if (check.tracked.size() > 400) std::erase_if(check.tracked, [](const Ref<GameObject>& r) { return !r.Get(); });
    }
    // Guards against a run that passes because it compared next to nothing.
    EXPECT_GT(check.checks, 20000);
}

}  // namespace
