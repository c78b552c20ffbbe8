#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/RoutineInternal.h"

namespace engine {

namespace {
Engine* current = nullptr;

// A hook that throws is logged and the frame goes on: one faulty component never stops the game.
template <class F>
void guarded(const Component& c, const char* hook, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::Errorf("{}.{} failed: {}", c.TypeName(), hook, e.what());
    } catch (...) {
        Log::Errorf("{}.{} failed.", c.TypeName(), hook);
    }
}
}

struct Engine::RoutineSlot : detail::RoutineRecord {};

Engine::Engine(std::unique_ptr<ClockSource> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SimulatedClock>()),
      activeScene_(std::make_unique<Scene>("Untitled")),
      persistentScene_(std::make_unique<Scene>("DontDestroyOnLoad")),
      prefabScene_(std::make_unique<Scene>("Prefabs")) {
    if (current) Log::Error("A second Engine was created; the newest one is now current.");
    current = this;
    activeScene_->live_ = true;
    persistentScene_->live_ = true;
    lastClockSeconds_ = clock_->RealSeconds();
}

Engine::~Engine() {
    // Tear down like a quit: every object gets its disable and destroy hooks, in one last pass.
    for (Scene* s : {activeScene_.get(), persistentScene_.get(), prefabScene_.get()})
        for (auto& root : s->roots_) QueueDestroy(*root);
    if (loadingScene_)
        for (auto& root : loadingScene_->roots_) QueueDestroy(*root);
    ProcessDestruction();
    retiredScenes_.clear();
    for (auto& slot : routines_)
        if (slot->used && slot->top) slot->top.destroy();
    routines_.clear();
    loadingScene_.reset();
    activeScene_.reset();
    persistentScene_.reset();
    prefabScene_.reset();
    if (current == this) current = nullptr;
}

Engine& Engine::Current() {
    if (!current) throw std::logic_error("No engine exists");
    return *current;
}
bool Engine::Exists() { return current != nullptr; }

void Engine::SetPhaseHook(Phase phase, std::function<void()> hook) { hooks_[static_cast<std::size_t>(phase)] = std::move(hook); }

// ==== The frame =============================================================================
//
// Every phase of a frame, in order. Read this function to know when anything happens.
void Engine::Frame() {
    // Time first: every later phase reads this frame's clocks. Frames count from 1, so a wait
    // made between frames ends in the next one.
    ++frameCount_;
    AdvanceTime();

    // Input: latch what the window or the automation queued since the last frame, then let
    // device back ends (window events, game controllers) add theirs.
    input_.BeginFrame();
    RunHook(Phase::Input);

    // Results handed over by other threads (HTTP responses, SDK callbacks) arrive here, so
    // components see them before their own updates.
    MainThread::Drain();

    // Physics: fixed steps of scaled time; FixedUpdate hooks, then bodies and triggers.
    fixedAccumulator_ += deltaTime_;
    for (int steps = 0; fixedAccumulator_ >= kFixedDeltaTime && steps < 8; ++steps) {
        RunFixedUpdates();
        RunHook(Phase::PhysicsStep);
        fixedAccumulator_ -= kFixedDeltaTime;
    }
    if (fixedAccumulator_ > kFixedDeltaTime) fixedAccumulator_ = 0.0;  // fell too far behind

    // Pointer events: screen UI first, then 3D colliders, before behaviour reacts to input.
    RunHook(Phase::PointerEvents);

    // First-frame hooks, then per-frame hooks.
    RunStartAndUpdate();

    // Routines resume after updates, like waits that end "this frame".
    ResumeRoutines(false);

    // Motion: tweens, then animation (whose events may start more motion next frame).
    RunHook(Phase::Tweens);
    RunHook(Phase::Animation);

    // Late per-frame hooks see the frame's final positions (cameras follow here).
    RunLateUpdate();

    RunHook(Phase::Audio);
    RunHook(Phase::Render);

    // End-of-frame routines: after rendering, before the world changes shape.
    ResumeRoutines(true);

    // Scene building and swaps, then deferred destruction of everything destroyed this frame
    // (including the objects a swapped-out scene leaves behind).
    ProcessSceneLoad();
    ProcessDestruction();

    // Persist what this frame wrote.
    RunHook(Phase::FrameEnd);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Engine::RunFor(double seconds) {
    const double end = clock_->RealSeconds() + seconds - 1e-9;
    while (clock_->RealSeconds() < end && !quitRequested_) Frame();
}

void Engine::AdvanceTime() {
    clock_->Tick();
    const double now = clock_->RealSeconds();
    double dt = now - lastClockSeconds_;
    if (dt < 0) dt = 0;
    lastClockSeconds_ = now;
    unscaledDeltaTime_ = static_cast<float>(dt);
    realTime_ = now;
    deltaTime_ = covered_ ? 0.0f : std::min(unscaledDeltaTime_, kMaximumDeltaTime) * timeScale_;
    gameTime_ += deltaTime_;
}

void Engine::SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

// ==== Per-frame hooks =======================================================================

namespace {
constexpr int kFixedList = 0, kUpdateList = 1, kLateList = 2;
constexpr unsigned char kIdleBit[3] = {1, 2, 4};  // Component::kIdle*, by list

void Leave(std::vector<Component*>& list, int& slot, std::size_t& firstHole) {
    if (slot < 0) return;
    list[static_cast<std::size_t>(slot)] = nullptr;
    firstHole = std::min(firstHole, static_cast<std::size_t>(slot));
    slot = -1;
}

// Drops the holes of one list and renumbers the places that moved; the ones before the first
// hole neither moved nor changed number. (No hole: `firstHole` is past the end.)
template <class SlotOf>
void Compact(std::vector<Component*>& list, std::size_t& firstHole, SlotOf slotOf) {
    if (firstHole >= list.size()) return;
    const auto from = list.begin() + static_cast<std::ptrdiff_t>(firstHole);
    list.erase(std::remove(from, list.end(), nullptr), list.end());
    for (std::size_t i = firstHole; i < list.size(); ++i) slotOf(*list[i]) = static_cast<int>(i);
    firstHole = SIZE_MAX;
}
}  // namespace

void Engine::RegisterUpdate(Component& c) {
    static_assert(Component::kIdleFixedUpdate == kIdleBit[kFixedList] && Component::kIdleUpdate == kIdleBit[kUpdateList] &&
                  Component::kIdleLateUpdate == kIdleBit[kLateList]);
    if (c.registered_) return;
    c.registered_ = true;
    if (!c.started_) {
        c.startSlot_ = static_cast<int>(toStart_.size());
        toStart_.push_back(&c);
    }
    for (int list = 0; list < 3; ++list) {
        if (c.idleHooks_ & kIdleBit[list]) continue;
        c.hookSlots_[list] = static_cast<int>(hookLists_[list].size());
        hookLists_[list].push_back(&c);
    }
}

void Engine::UnregisterUpdate(Component& c) {
    if (!c.registered_) return;
    c.registered_ = false;
    Leave(toStart_, c.startSlot_, firstHole_[0]);
    for (int list = 0; list < 3; ++list) Leave(hookLists_[list], c.hookSlots_[list], firstHole_[list + 1]);
}

void Engine::CompactLists() {
    Compact(toStart_, firstHole_[0], [](Component& c) -> int& { return c.startSlot_; });
    for (int list = 0; list < 3; ++list)
        Compact(hookLists_[list], firstHole_[list + 1], [list](Component& c) -> int& { return c.hookSlots_[list]; });
}

template <class Call>
void Engine::RunStarted(const char* hook, int list, Call call) {
    // Components enabled during this phase wait for the next frame (the snapshot of the count).
    std::vector<Component*>& components = hookLists_[list];
    const std::size_t n = components.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        if (!c || !c->started_) continue;
        if ((c->asleepHooks_ & kIdleBit[list]) && FrameCaches::Enabled()) continue;
        guarded(*c, hook, [c, call] { call(*c); });
        // A component found without this hook leaves the list. (Still in its place means still
        // enabled and alive: a component destroyed or disabled in its hook left its places. It is
        // not freed before the frame ends, so its bits can be read first.)
        if ((c->idleHooks_ & kIdleBit[list]) && components[i] == c) Leave(components, c->hookSlots_[list], firstHole_[list + 1]);
    }
}

void Engine::RunFixedUpdates() { RunStarted("FixedUpdate", kFixedList, [](Component& c) { c.FixedUpdate(); }); }

void Engine::RunStartAndUpdate() {
    // Components enabled during this phase wait for the next frame (the snapshot of the count).
    const std::size_t n = toStart_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = toStart_[i];
        if (!c) continue;
        Leave(toStart_, c->startSlot_, firstHole_[0]);
        c->started_ = true;
        guarded(*c, "Start", [c] { c->Start(); });
    }
    RunStarted("Update", kUpdateList, [](Component& c) { c.Update(); });
}

void Engine::RunLateUpdate() { RunStarted("LateUpdate", kLateList, [](Component& c) { c.LateUpdate(); }); }

// ==== Activation ============================================================================

void Engine::WakeComponent(Component& c) {
    if (!c.IsAlive() || !c.owner_ || !c.owner_->ActiveInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(c, "Awake", [&c] { c.Awake(); });
    }
    if (c.IsAlive() && c.enabled_ && !c.enableCalled_ && c.owner_->ActiveInHierarchy()) {
        c.enableCalled_ = true;
        RegisterUpdate(c);
        guarded(c, "OnEnable", [&c] { c.OnEnable(); });
    }
}

void Engine::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled || !c.IsAlive()) return;
    c.enabled_ = enabled;
    if (c.owner_) c.owner_->MarkLayoutDirty();
    if (enabled) {
        WakeComponent(c);
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        UnregisterUpdate(c);
        guarded(c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

void Engine::EnableSubtree(GameObject& o) {
    // Parents before children, components in order; hooks may change the tree as we walk.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        if (!o.IsAlive() || !o.ActiveInHierarchy()) return;
        WakeComponent(*o.components_[i]);
    }
    for (std::size_t i = 0; i < o.children_.size();) {
        GameObject& child = *o.children_[i];
        if (child.IsAlive() && child.activeSelf_ && o.ActiveInHierarchy()) EnableSubtree(child);
        // A child that left during its own wake-up shifted the next one into its place.
        if (i < o.children_.size() && o.children_[i].get() == &child) ++i;
    }
}

void Engine::DisableSubtree(GameObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        StopRoutines(c);
        if (c.enableCalled_) {
            c.enableCalled_ = false;
            UnregisterUpdate(c);
            guarded(c, "OnDisable", [&c] { c.OnDisable(); });
        }
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) {
        GameObject& child = *o.children_[i];
        if (child.activeSelf_) DisableSubtree(child);
    }
}

void Engine::OnObjectActivated(GameObject& object) { EnableSubtree(object); }
void Engine::OnObjectDeactivated(GameObject& object) { DisableSubtree(object); }

// ==== Destruction ===========================================================================

void Engine::MarkDeadRecursive(GameObject& o) {
    o.destroyQueued_ = true;
    o.MarkDead();
    for (auto& c : o.components_) {
        c->destroyQueued_ = true;
        UnregisterUpdate(*c);
        c->MarkDead();
    }
    for (auto& child : o.children_) MarkDeadRecursive(*child);
}

void Engine::QueueDestroy(GameObject& object) {
    if (object.destroyQueued_) return;
    if (object.parent_) object.parent_->MarkLayoutDirty();
    object.ForgetActivity();
    MarkDeadRecursive(object);
    destroyObjects_.push_back(&object);
}

void Engine::QueueDestroy(Component& component) {
    if (component.destroyQueued_) return;
    component.destroyQueued_ = true;
    if (component.owner_) component.owner_->MarkLayoutDirty();
    UnregisterUpdate(component);
    component.MarkDead();
    destroyComponents_.push_back(&component);
}

void Engine::TearDown(Component& c) {
    StopRoutines(c);
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "OnDisable", [&c] { c.OnDisable(); });
    }
    if (c.awoken_) {
        c.awoken_ = false;
        guarded(c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
}

void Engine::DestroyNow(GameObject& o) {
    // Hooks first for the whole subtree (children first), then free it in one go.
    struct Walk {
        static void Hooks(Engine& e, GameObject& g) {
            for (std::size_t i = 0; i < g.children_.size(); ++i) Hooks(e, *g.children_[i]);
            for (std::size_t i = 0; i < g.components_.size(); ++i) {
                Component& c = *g.components_[i];
                e.TearDown(c);
            }
        }
    };
    Walk::Hooks(*this, o);
    auto& owner = o.parent_ ? o.parent_->children_ : o.scene_->roots_;
    auto it = std::find_if(owner.begin(), owner.end(), [&](const auto& p) { return p.get() == &o; });
    if (it != owner.end()) owner.erase(it);  // frees the subtree
}

void Engine::ProcessDestruction() {
    // Objects and components destroyed by destroy hooks are handled in the same pass.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<HandleId> comps, objs;
        for (Component* c : destroyComponents_) comps.push_back(c->Handle());
        for (GameObject* g : destroyObjects_) objs.push_back(g->Handle());
        destroyComponents_.clear();
        destroyObjects_.clear();

        for (HandleId id : comps) {
            auto* c = static_cast<Component*>(HandleTable::ResolveIncludingDead(id));
            if (!c) continue;
            GameObject* owner = c->owner_;
            if (owner->destroyQueued_) continue;  // goes with its object
            TearDown(*c);
            auto it = std::find_if(owner->components_.begin(), owner->components_.end(),
                                   [&](const auto& p) { return p.get() == c; });
            if (it != owner->components_.end()) owner->components_.erase(it);
        }
        for (HandleId id : objs) {
            auto* g = static_cast<GameObject*>(HandleTable::ResolveIncludingDead(id));
            if (!g) continue;  // freed with an ancestor
            // An ancestor queued too will free this one; its hooks run then.
            bool ancestorQueued = false;
            for (GameObject* p = g->parent_; p; p = p->parent_)
                if (p->destroyQueued_) ancestorQueued = true;
            if (!ancestorQueued) DestroyNow(*g);
        }
    }
    std::erase_if(retiredScenes_, [](const auto& scene) { return scene->roots_.empty(); });
    CompactLists();
}

// ==== Scenes ================================================================================

void Engine::RegisterScene(std::string name, SceneBuilder builder) { sceneBuilders_[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return sceneBuilders_.count(std::string(name)) > 0; }

void Engine::SwapInScene(std::unique_ptr<Scene> scene) {
    for (auto& root : activeScene_->roots_) QueueDestroy(*root);
    // The old scene object must outlive the destruction of its roots at the end of the frame.
    if (activeScene_) retiredScenes_.push_back(std::move(activeScene_));
    activeScene_ = std::move(scene);
    activeScene_->live_ = true;
    for (const auto& root : activeScene_->roots_) root->ForgetActivity();  // built while not live
    // Waking a root may move others (to the persistent scene) or add new ones: walk a snapshot.
    std::vector<HandleId> roots;
    roots.reserve(activeScene_->roots_.size());
    for (const auto& root : activeScene_->roots_) roots.push_back(root->Handle());
    for (HandleId id : roots) {
        auto* root = static_cast<GameObject*>(HandleTable::Resolve(id));
        if (root && root->activeSelf_ && root->ActiveInHierarchy()) EnableSubtree(*root);
    }
}

void Engine::LoadScene(std::string_view name) {
    auto it = sceneBuilders_.find(std::string(name));
    if (it == sceneBuilders_.end()) throw std::runtime_error("Scene '" + std::string(name) + "' is not registered");
    if (loadingState_) {  // a newer request abandons the asynchronous one
        loadingState_->cancelled = true;
        loadingState_.reset();
        loadingScene_.reset();
    }
    auto scene = std::make_unique<Scene>(std::string(name));
    SceneBuild build;
    buildingScene_ = scene.get();
    it->second(build);
    for (std::size_t i = 0; i < build.stages_.size(); ++i) build.stages_[i]();
    buildingScene_ = nullptr;
    SwapInScene(std::move(scene));
}

std::shared_ptr<const SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
    auto it = sceneBuilders_.find(std::string(name));
    if (it == sceneBuilders_.end()) throw std::runtime_error("Scene '" + std::string(name) + "' is not registered");
    if (loadingState_) {
        loadingState_->cancelled = true;
        loadingScene_.reset();  // never woke: no hooks to run
    }
    loadingState_ = std::make_shared<SceneLoad>();
    loadingState_->sceneName = std::string(name);
    loadingScene_ = std::make_unique<Scene>(std::string(name));
    loadingStages_.clear();
    loadingStageIndex_ = 0;
    SceneBuilder builder = it->second;
    loadingStages_.push_back([this, builder] {
        SceneBuild build;
        builder(build);
        for (auto& stage : build.stages_) loadingStages_.push_back(std::move(stage));
    });
    return loadingState_;
}

void Engine::ProcessSceneLoad() {
    if (!loadingState_) return;
    if (loadingStageIndex_ < loadingStages_.size()) {
        buildingScene_ = loadingScene_.get();
        auto stage = std::move(loadingStages_[loadingStageIndex_]);
        stage();  // may append stages
        buildingScene_ = nullptr;
        ++loadingStageIndex_;
        loadingState_->progress = 0.9f * static_cast<float>(loadingStageIndex_) / static_cast<float>(loadingStages_.size());
    }
    if (loadingStageIndex_ >= loadingStages_.size()) {
        auto state = std::move(loadingState_);
        SwapInScene(std::move(loadingScene_));
        state->progress = 1.0f;
        state->isDone = true;
    }
}

// ==== Objects ===============================================================================

GameObject* Engine::CreatePrefab(std::string name) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), prefabScene_.get()));
    GameObject* raw = owned.get();
    prefabScene_->roots_.push_back(std::move(owned));
    return raw;
}

namespace {
std::unordered_map<std::string, Engine::PrefabBuilder>& prefabBuilders() {
    static std::unordered_map<std::string, Engine::PrefabBuilder> builders;
    return builders;
}
}  // namespace

void Engine::RegisterPrefabBuilder(std::string name, PrefabBuilder builder) {
    prefabBuilders()[std::move(name)] = std::move(builder);
}

bool Engine::HasPrefabBuilder(std::string_view name) { return prefabBuilders().count(std::string(name)) > 0; }

GameObject* Engine::GetPrefab(std::string_view name) {
    const std::string key(name);
    if (auto it = builtPrefabs_.find(key); it != builtPrefabs_.end())
        if (auto* built = static_cast<GameObject*>(HandleTable::Resolve(it->second))) return built;
    auto builder = prefabBuilders().find(key);
    if (builder == prefabBuilders().end()) {
        Log::Errorf("No prefab named '{}'.", name);
        return nullptr;
    }
    GameObject* prefab = CreatePrefab(key);
    builder->second(*prefab);
    builtPrefabs_[key] = prefab->Handle();
    return prefab;
}

GameObject* Engine::InstantiateCopy(const GameObject& original, GameObject* parent) {
    // Reserve a handle for every object and component first, so that references between them
    // can be remapped to the copies while the copies are made.
    RefRemap::Table remap;
    struct Reserve {
        static void Walk(const GameObject& g, RefRemap::Table& m) {
            m.push_back({RefRemap::Key(g.Handle()), HandleTable::Reserve()});
            for (const auto& c : g.components_)
                if (c->IsAlive()) m.push_back({RefRemap::Key(c->Handle()), HandleTable::Reserve()});
            for (const auto& ch : g.children_)
                if (ch->IsAlive()) Walk(*ch, m);
        }
    };
    Reserve::Walk(original, remap);
    // The copy walks the tree in the order of the reservation, so it reads its own handles from
    // this list in turn; each is checked against its original and searched for only if the walk
    // ever met something else.
    struct InOrder {
        const RefRemap::Table& sorted;
        std::vector<RefRemap::Entry> walk;
        std::size_t next = 0;
        HandleId Take(HandleId original) {
            if (next < walk.size() && walk[next].key == RefRemap::Key(original)) return walk[next++].copy;
            return RefRemap::Find(sorted, original, {});
        }
    };
    InOrder inOrder{remap, remap};
    std::sort(remap.begin(), remap.end(), [](const RefRemap::Entry& a, const RefRemap::Entry& b) { return a.key < b.key; });

    Scene* scene = parent ? parent->scene_ : &TargetScene();
    struct Copy {
        static std::unique_ptr<GameObject> Make(const GameObject& src, Scene* s, GameObject* newParent, InOrder& m) {
            HandleTable::PushReservedForCopy(m.Take(src.Handle()));
            std::unique_ptr<GameObject> dst(new GameObject(src, GameObject::CopyTag{}));
            dst->scene_ = s;
            dst->parent_ = newParent;
            for (const auto& c : src.components_) {
                if (!c->IsAlive()) continue;
                HandleId reserved = m.Take(c->Handle());
                if (!c->clone_) {
                    Log::Errorf("Instantiate: component {} of '{}' cannot be copied; the copy goes without it.",
                                c->TypeName(), src.Name());
                    HandleTable::Release(reserved);
                    continue;
                }
                HandleTable::PushReservedForCopy(reserved);
                Component* copy = c->clone_(*c);
                copy->owner_ = dst.get();
                copy->typeName_ = c->typeName_;
                copy->clone_ = c->clone_;
                dst->screenUi_ = dst->screenUi_ || copy->screenUi_;
                dst->components_.emplace_back(copy);
            }
            for (const auto& ch : src.children_)
                if (ch->IsAlive()) dst->children_.push_back(Make(*ch, s, dst.get(), m));
            return dst;
        }
    };
    RefRemap::active = &remap;
    std::unique_ptr<GameObject> copy = Copy::Make(original, scene, parent, inOrder);
    RefRemap::active = nullptr;

    GameObject* raw = copy.get();
    (parent ? parent->children_ : scene->roots_).push_back(std::move(copy));
    if (parent) parent->MarkLayoutDirty();
    if (raw->ActiveInHierarchy()) EnableSubtree(*raw);
    return raw;
}

void Engine::MakePersistent(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistentScene_.get() || root->scene_ == prefabScene_.get()) return;
    auto& from = root->scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == root; });
    if (it == from.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    struct Walk {
        static void SetScene(GameObject& g, Scene* s) {
            g.scene_ = s;
            for (auto& c : g.children_) SetScene(*c, s);
        }
    };
    const bool was = root->ActiveInHierarchy();
    Walk::SetScene(*root, persistentScene_.get());
    root->ForgetActivity();
    persistentScene_->roots_.push_back(std::move(owned));
    if (!was && root->ActiveInHierarchy()) EnableSubtree(*root);  // made during a scene build
}

GameObject* Engine::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    struct Search {
        static GameObject* Walk(GameObject& g, std::string_view first, std::string_view rest) {
            if (!g.IsAlive()) return nullptr;
            if (g.Name() == first) {
                GameObject* hit = rest.empty() ? &g : g.FindPath(rest);
                if (hit) return hit;
            }
            for (std::size_t i = 0; i < g.ChildCount(); ++i)
                if (GameObject* hit = Walk(*g.Child(i), first, rest)) return hit;
            return nullptr;
        }
    };
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (const auto& root : s->roots_)
            if (GameObject* hit = Search::Walk(*root, first, rest)) return hit;
    return nullptr;
}

std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out;
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (const auto& root : s->roots_)
            if (root->IsAlive()) out.push_back(root.get());
    return out;
}

std::size_t Engine::ObjectCount() const {
    struct Count {
        static std::size_t Of(const GameObject& g) {
            std::size_t n = g.IsAlive() ? 1 : 0;
            for (std::size_t i = 0; i < g.ChildCount(); ++i) n += Of(*g.Child(i));
            return n;
        }
    };
    std::size_t n = 0;
    for (const Scene* s : {activeScene_.get(), persistentScene_.get()})
        for (const auto& root : s->roots_) n += Count::Of(*root);
    return n;
}

// ==== Application events ====================================================================

template <class F>
void Engine::ForEachLiveComponent(F&& f) {
    std::vector<Component*> all;
    struct Walk {
        static void Collect(GameObject& g, std::vector<Component*>& out) {
            if (!g.ActiveInHierarchy()) return;
            for (auto& c : g.components_)
                if (c->IsAlive() && c->enabled_ && c->awoken_) out.push_back(c.get());
            for (auto& ch : g.children_) Collect(*ch, out);
        }
    };
    for (GameObject* root : Roots()) Walk::Collect(*root, all);
    std::vector<HandleId> ids;
    for (Component* c : all) ids.push_back(c->Handle());
    for (HandleId id : ids)
        if (auto* c = static_cast<Component*>(HandleTable::Resolve(id))) f(*c);
}

void Engine::SendApplicationPause(bool paused) {
    ForEachLiveComponent([&](Component& c) { c.OnApplicationPause(paused); });
    if (paused && leaveHook_) leaveHook_();
}
void Engine::SendApplicationFocus(bool focused) {
    ForEachLiveComponent([&](Component& c) { c.OnApplicationFocus(focused); });
    if (!focused && leaveHook_) leaveHook_();
}
void Engine::SendApplicationQuit() { ForEachLiveComponent([](Component& c) { c.OnApplicationQuit(); }); }

void Engine::SetCovered(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    SendApplicationFocus(!covered);
}

// ==== Routines ==============================================================================

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner.IsAlive() || !owner.gameObject() || !owner.gameObject()->ActiveInHierarchy()) {
        Log::Errorf("Routine not started: its owner {} is inactive or destroyed.", owner.TypeName());
        return {};
    }
    std::uint32_t index;
    if (!freeRoutineSlots_.empty()) {
        index = freeRoutineSlots_.back();
        freeRoutineSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(routines_.size());
        routines_.push_back(std::make_unique<RoutineSlot>());
    }
    RoutineSlot& slot = *routines_[index];
    slot.used = true;
    slot.finished = false;
    slot.stopRequested = false;
    slot.top = routine.Release();
    slot.top.promise().record = &slot;
    slot.resumePoint = slot.top;
    slot.owner = owner.Handle();
    owner.startedRoutines_ = true;
    slot.wait = WaitKind::None;
    RoutineHandle handle{index + 1, slot.generation};

    RunRoutineStep(slot, handle, owner);  // at once, up to the first wait
    return handle;
}

void Engine::RunRoutineStep(RoutineSlot& slot, RoutineHandle handle, const Component& owner) {
    detail::RoutineRecord* previous = detail::currentRecord;
    detail::currentRecord = &slot;
    slot.running = true;
    slot.resumePoint.resume();
    slot.running = false;
    detail::currentRecord = previous;
    if (slot.finished || slot.stopRequested) {
        if (slot.top.promise().error) {
            try {
                std::rethrow_exception(slot.top.promise().error);
            } catch (const std::exception& ex) {
                Log::Errorf("Routine of {} failed: {}", owner.TypeName(), ex.what());
            } catch (...) {
                Log::Errorf("Routine of {} failed.", owner.TypeName());
            }
        }
        StopRoutine(handle);
    }
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
    if (!handle || handle.index > routines_.size()) return false;
    const RoutineSlot& slot = *routines_[handle.index - 1];
    return slot.used && slot.generation == handle.generation && !slot.finished;
}

void Engine::StopRoutine(RoutineHandle handle) {
    if (!handle || handle.index > routines_.size()) return;
    RoutineSlot& slot = *routines_[handle.index - 1];
    if (!slot.used || slot.generation != handle.generation) return;
    if (slot.running) {  // stopping itself: finish once it suspends
        slot.stopRequested = true;
        return;
    }
    Routine::Handle top = slot.top;
    slot.top = {};
    slot.used = false;
    slot.predicate = nullptr;
    slot.resumePoint = {};
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    freeRoutineSlots_.push_back(handle.index - 1);
    if (top) top.destroy();  // destroys nested routines held in its frame too
}

void Engine::StopRoutines(const Component& owner) {
    if (!owner.startedRoutines_) return;  // it owns no slot (most components never start a routine)
    const HandleId id = owner.Handle();
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot& slot = *routines_[i];
        if (slot.used && slot.owner == id) StopRoutine({static_cast<std::uint32_t>(i + 1), slot.generation});
    }
}

void Engine::ResumeRoutines(bool endOfFrame) {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineSlot& slot = *routines_[i];
        if (!slot.used || slot.finished) continue;
        const RoutineHandle handle{static_cast<std::uint32_t>(i + 1), slot.generation};
        auto* owner = static_cast<Component*>(HandleTable::Resolve(slot.owner));
        if (!owner || !owner->gameObject()->ActiveInHierarchy()) {
            StopRoutine(handle);
            continue;
        }
        bool ready = false;
        switch (slot.wait) {
            case WaitKind::EndOfFrame: ready = endOfFrame; break;
            case WaitKind::NextFrame: ready = !endOfFrame && frameCount_ > slot.frame; break;
            case WaitKind::GameSeconds: ready = !endOfFrame && gameTime_ >= slot.until; break;
            case WaitKind::RealSeconds: ready = !endOfFrame && realTime_ >= slot.until; break;
            case WaitKind::Until: ready = !endOfFrame && (!slot.predicate || slot.predicate()); break;
            case WaitKind::While: ready = !endOfFrame && (!slot.predicate || !slot.predicate()); break;
            case WaitKind::None: ready = false; break;
        }
        if (!ready || !slot.used || slot.generation != handle.generation) continue;
        slot.wait = WaitKind::None;
        slot.predicate = nullptr;
        RunRoutineStep(slot, handle, *owner);
    }
}

}  // namespace engine
