// framework/helpers/RandomList.h — picks random items while avoiding the most recent picks.
//
// Up to `dontRepeatLastItems` of the latest picks are excluded from the next draw, newest first,
// but one candidate always stays: with 2 items and 3 non-repeats the picks alternate, with 1 item
// it is always that one. Draws go through engine::Random.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/Random.h"

namespace framework {

template <class T>
class RandomList {
public:
    RandomList(std::vector<T> allItems, int dontRepeatLastItems)
        : allItems_(std::move(allItems)), dontRepeatLastItems_(std::max(dontRepeatLastItems, 0)) {}

    // Throws std::out_of_range("List is empty") when there are no items.
    const T& GetRandomItem() {
        if (allItems_.empty()) throw std::out_of_range("List is empty");
        std::vector<int> candidates(allItems_.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i] = static_cast<int>(i);

        int skipped = 0;
        for (auto it = recent_.rbegin(); it != recent_.rend() && skipped < dontRepeatLastItems_ && candidates.size() > 1; ++it, ++skipped)
            std::erase(candidates, *it);

        const int picked = candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
        recent_.push_back(picked);
        while (recent_.size() > static_cast<std::size_t>(dontRepeatLastItems_)) recent_.erase(recent_.begin());
        return allItems_[static_cast<std::size_t>(picked)];
    }

    std::size_t Count() const { return allItems_.size(); }
    int DontRepeatLastItems() const { return dontRepeatLastItems_; }

private:
    std::vector<T> allItems_;
    std::vector<int> recent_;  // indexes of recent picks, oldest first
    int dontRepeatLastItems_ = 3;
};

}  // namespace framework
