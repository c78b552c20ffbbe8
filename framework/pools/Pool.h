// framework/pools/Pool.h — reusable copies of one template object.
//
// Contents
//   IPool, Pool        the pool: copies are children of the pool's object
//   IPoolable, PoolableElement   added to every copy: knows its pool, hears take-out and put-back
//   ITypedElement      the type text under which PoolsManager files a template (PoolsManager.h)
//
// Invariant: every owned copy is in the all-list and in exactly one of the active list (handed
// out, active) and the inactive list (waiting, deactivated; a stack, last in first out). Pools
// never shrink on their own and have no upper bound. A waiting copy destroyed from outside is
// dropped from the lists the next time Get finds it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace framework {

class IPool {
public:
    virtual ~IPool() = default;
    // A waiting copy, or a new one; active.
    virtual engine::GameObject* Get() = 0;
    template <class T>
    T* Get() {
        engine::GameObject* copy = Get();
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    // False (and no change) for an object that is not handed out.
    virtual bool Return(engine::GameObject* object) = 0;
    virtual void ReturnAll() = 0;
    // Returns and destroys an owned copy; false for an object the pool does not own.
    virtual bool Remove(engine::GameObject* object) = 0;
    virtual void RemoveAll() = 0;
};

class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual bool Return() = 0;
    virtual bool Remove() = 0;
    virtual void _OnActivated() = 0;
    virtual void _OnDeactivated() = 0;
};

class ITypedElement {
public:
    virtual ~ITypedElement() = default;
    virtual std::string TypeAsString() const = 0;
};

class Pool : public engine::Component, public IPool {
public:
    // A new object named `objectName` (a root, or under `parent`) with a pool of `initialCount`
    // waiting copies of `templateObject`.
    static Pool* Create(engine::GameObject* templateObject, int initialCount, std::string objectName,
                        engine::GameObject* parent = nullptr);

    engine::GameObject* Template() const { return _template.Get(); }
    // Editor-style set-up of a pool placed in a scene: set before the object is activated, or
    // call PrepareInstances afterwards.
    void SetTemplate(engine::GameObject* templateObject) { _template = templateObject; }
    void SetInitialCount(int count) { _initialCount = count; }
    int InitialCount() const { return _initialCount; }
    // Makes waiting copies until the pool owns at least the initial count.
    void PrepareInstances();

    using IPool::Get;
    engine::GameObject* Get() override;
    bool Return(engine::GameObject* object) override;
    void ReturnAll() override;
    bool Remove(engine::GameObject* object) override;
    void RemoveAll() override;

    std::size_t OwnedCount() const { return _allItemsList.size(); }
    std::size_t ActiveCount() const { return _activeItemsList.size(); }
    std::size_t InactiveCount() const { return _inactiveItemsList.size(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    engine::GameObject* GetTemplateInstance(bool activeAfterAdding);
    void DropDeadCopies();

    engine::Ref<engine::GameObject> _template;
    int _initialCount = 0;
    std::vector<engine::Ref<engine::GameObject>> _allItemsList;
    std::vector<engine::Ref<engine::GameObject>> _activeItemsList;
    std::vector<engine::Ref<engine::GameObject>> _inactiveItemsList;
};

class PoolableElement final : public engine::Component, public IPoolable {
public:
    IPool* GetPool() const { return pool_.Get(); }
    void SetPool(Pool* pool) { pool_ = pool; }

    bool Return() override;
    bool Remove() override;
    void _OnActivated() override { OnActivatedEvent.Raise(); }
    void _OnDeactivated() override { OnDeactivatedEvent.Raise(); }

    engine::Event<> OnActivatedEvent;
    engine::Event<> OnDeactivatedEvent;

private:
    engine::Ref<Pool> pool_;
};

}  // namespace framework
