// framework/helpers/ConvertExtensions.h — booleans as the integers the store keeps, and
// enumeration members from their names.
#pragma once

#include <optional>
#include <string_view>

#include "framework/helpers/EnumExtensions.h"

namespace framework {

constexpr int ToInt(bool value) { return value ? 1 : 0; }
constexpr bool ToBool(int value) { return value != 0; }

// The member with exactly that name; nullopt when there is none (needs EnumTraits<E>).
template <class E>
constexpr std::optional<E> StringToEnum(std::string_view name) {
    return EnumTraits<E>::Parse(name);
}

}  // namespace framework
