// framework/helpers/EnumExtensions.h — member counts and names of enumerations.
//
// C++ cannot list an enumeration's members, so an enumeration that needs them says so once by
// specialising EnumTraits:
//   template <> struct EnumTraits<MyEnum> : SequentialEnumTraits<MyEnum, kMyEnumNames> {};
// (for members numbered 0..N-1 in the order of a names table), or with its own
// `count`, `Name(E)` and `Parse(std::string_view)`.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

namespace framework {

template <class E>
struct EnumTraits;

template <class E, const auto& Names>
struct SequentialEnumTraits {
    static constexpr int count = static_cast<int>(std::size(Names));
    static constexpr std::string_view Name(E value) {
        const auto i = static_cast<std::size_t>(value);
        return i < std::size(Names) ? std::string_view(Names[i]) : std::string_view{};
    }
    static constexpr std::optional<E> Parse(std::string_view name) {
        for (std::size_t i = 0; i < std::size(Names); ++i)
            if (std::string_view(Names[i]) == name) return static_cast<E>(i);
        return std::nullopt;
    }
};

template <class E>
constexpr int GetEnumElementsCount() {
    return EnumTraits<E>::count;
}
template <class E>
constexpr int GetEnumElementsCount(E) {
    return EnumTraits<E>::count;
}

// The member's name; "" for a value that names no member.
template <class E>
constexpr std::string_view EnumToString(E value) {
    return EnumTraits<E>::Name(value);
}

}  // namespace framework
