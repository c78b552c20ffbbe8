// sdk/modules/LMSubscriptions.h — a module's listeners on static facade events, removed together.
//
// Facades live for the process and modules may not (a test engine ends, a duplicate goes), so
// every facade listener a module adds goes through one of these and is removed when the module is
// destroyed. Copying gives an empty set: a copied module subscribes on its own.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace sdk {

class LMSubscriptions {
public:
    LMSubscriptions() = default;
    LMSubscriptions(const LMSubscriptions&) {}
    LMSubscriptions& operator=(const LMSubscriptions&) { return *this; }
    ~LMSubscriptions() { Clear(); }

    template <class... A, class F>
    void Add(engine::Event<A...>& event, F&& handler) {
        const engine::ListenerId id = event.Add(typename engine::Event<A...>::Handler(std::forward<F>(handler)));
        removers_.push_back([&event, id] { event.Remove(id); });
    }
    // For registrations that are not events (single handlers set by assignment).
    void AddRemover(std::function<void()> remove) { removers_.push_back(std::move(remove)); }

    void Clear() {
        auto removers = std::move(removers_);
        removers_.clear();
        for (auto& remove : removers)
            if (remove) remove();
    }
    bool Empty() const { return removers_.empty(); }

private:
    std::vector<std::function<void()>> removers_;
};

}  // namespace sdk
