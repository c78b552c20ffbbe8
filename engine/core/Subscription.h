// engine/core/Subscription.h — a listener that removes itself from its event when it dies.
//
//   wallet_ = engine::Subscription(*wallet, wallet->OnMoneyCountChanged, [this] { Refresh(); });
//
// The event's owner (any engine Object: a component, a game object) is held weakly: when the
// owner died first there is nothing to remove and the subscription just forgets it. Move-only;
// a copy (a component copied by Instantiate) starts empty, so a copy never removes its
// original's listener. Main thread only, like the events it serves.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {

class Subscription {
public:
    Subscription() = default;
    template <class... A, class F>
    Subscription(const Object& owner, Event<A...>& event, F&& handler)
        : owner_(owner.Handle()), id_(event.Add(typename Event<A...>::Handler(std::forward<F>(handler)))) {
        remove_ = [e = &event](ListenerId id) { e->Remove(id); };
    }
    Subscription(const Subscription&) {}
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept { Take(other); }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    ~Subscription() { Reset(); }

    bool IsSet() const { return id_ != 0; }
    // Removes the listener now (if its event's owner still lives).
    void Reset() {
        if (id_ != 0 && remove_ && HandleTable::Resolve(owner_)) remove_(id_);
        id_ = 0;
        remove_ = nullptr;
        owner_ = {};
    }

private:
    void Take(Subscription& other) {
        owner_ = std::exchange(other.owner_, {});
        id_ = std::exchange(other.id_, 0);
        remove_ = std::move(other.remove_);
        other.remove_ = nullptr;
    }

    HandleId owner_;
    ListenerId id_ = 0;
    std::function<void(ListenerId)> remove_;
};

}  // namespace engine
