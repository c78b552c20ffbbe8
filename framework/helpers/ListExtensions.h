// framework/helpers/ListExtensions.h — random picks and removals on vectors. Every draw goes
// through engine::Random. On an empty list the pickers throw std::out_of_range("List is empty");
// GetAndRemove with a bad index throws the vector's own std::out_of_range.
#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace framework {

namespace list_detail {
template <class T>
void RequireNotEmpty(const std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("List is empty");
}
inline std::size_t DrawIndex(std::size_t count) {
    return static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(count)));
}
}  // namespace list_detail

template <class T>
const T& GetRandom(const std::vector<T>& list) {
    list_detail::RequireNotEmpty(list);
    return list[list_detail::DrawIndex(list.size())];
}

template <class T>
T GetAndRemove(std::vector<T>& list, std::size_t index) {
    T item = std::move(list.at(index));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return item;
}

template <class T>
T GetRandomAndRemove(std::vector<T>& list) {
    list_detail::RequireNotEmpty(list);
    return GetAndRemove(list, list_detail::DrawIndex(list.size()));
}

template <class T>
T GetFirstAndRemove(std::vector<T>& list) {
    list_detail::RequireNotEmpty(list);
    return GetAndRemove(list, 0);
}

template <class T>
T GetLastAndRemove(std::vector<T>& list) {
    list_detail::RequireNotEmpty(list);
    T item = std::move(list.back());
    list.pop_back();
    return item;
}

// In place: drawn one by one from the remaining elements onto the end.
template <class T>
void Shuffle(std::vector<T>& list) {
    std::vector<T> remaining = std::move(list);
    list.clear();
    list.reserve(remaining.size());
    while (!remaining.empty()) list.push_back(GetAndRemove(remaining, list_detail::DrawIndex(remaining.size())));
}

}  // namespace framework
