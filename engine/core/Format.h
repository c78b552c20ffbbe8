// engine/core/Format.h — composite formatting of the game's texts ("{0:F1}K", "{0:00}:{1:00}").
//
// Composite format: literal text with items "{index[,alignment][:format]}"; "{{" and "}}" are
// literal braces. A positive alignment pads on the left to that width, a negative one on the right.
//
// Number formats, invariant culture (dot decimal separator, "," groups of three):
//   G/g or none  general. float: 7 significant digits, double: 15, integers: all of them; the
//                shorter of fixed and scientific ("1234567", "1.234568E+07", "1E-05").
//   Fn  fixed with n decimals (default 2)     Nn  like F with group separators ("1,234.50")
//   Dn  integers, at least n digits ("007")   Xn/xn integers in hexadecimal, at least n digits
//   En  scientific ("1.234568E+003")          Pn  percent, value × 100 ("12.50 %")
//   Cn  currency with the invariant sign ("¤1,234.00")  R  float/double, shortest round trip
//   custom patterns: 0 # . , % ‰ E+0 'literal' \c and sections "pos;neg;zero" ("00", "#,##0", "0.#")
// Rounding works on the exact decimal value of the number, halves away from zero
// ("{0:F1}" of 0.05f → "0.1", of 0.25f → "0.3"). Custom patterns on floats first round to 7
// (double: 15) significant digits, then to the pattern. A negative value that rounds to zero keeps
// its sign for floats ("-0.0"), never for integers. Strings and booleans ("True"/"False") ignore
// the format part.
//
// A malformed format (unbalanced brace, bad index, missing argument, a format the argument's type
// does not have) yields the format text itself and an error in the log; nothing throws.
// The functions are thread-safe (no shared state).
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class FormatArg {
public:
    enum class Kind { Int32, Int64, Float, Double, String };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
                 !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t> &&
                 !std::same_as<T, unsigned long long> && !std::same_as<T, unsigned long>)
    FormatArg(T value) {  // NOLINT: implicit on purpose, so callers write FormatComposite(f, {a, b})
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
            kind_ = Kind::Int32;
            int32_ = static_cast<std::int32_t>(value);
        } else {
            kind_ = Kind::Int64;
            int64_ = static_cast<std::int64_t>(value);
        }
    }
    FormatArg(float value) : kind_(Kind::Float), float_(value) {}
    FormatArg(double value) : kind_(Kind::Double), double_(value) {}
    FormatArg(bool value) : kind_(Kind::String), string_(value ? "True" : "False") {}
    // Strings are viewed, not copied: an argument must outlive the call it is passed to.
    FormatArg(std::string_view value) : kind_(Kind::String), string_(value) {}
    FormatArg(const char* value) : kind_(Kind::String), string_(value ? value : "") {}
    FormatArg(const std::string& value) : kind_(Kind::String), string_(value) {}

    Kind GetKind() const { return kind_; }
    std::int32_t Int32() const { return int32_; }
    std::int64_t Int64() const { return int64_; }
    float Float() const { return float_; }
    double Double() const { return double_; }
    std::string_view String() const { return string_; }

private:
    Kind kind_;
    union {
        std::int64_t int64_ = 0;
        std::int32_t int32_;
        float float_;
        double double_;
    };
    std::string_view string_;
};

std::string FormatComposite(std::string_view format, std::initializer_list<FormatArg> args);
// Appends to `out` (reusing its capacity); returns false when the format was malformed, in which
// case the format text itself was appended.
bool AppendComposite(std::string& out, std::string_view format, std::span<const FormatArg> args);

// One value with one format, like the value's own ToString(format): FormatValue(0.5f, "P0") is
// "50 %". A bad format yields the format text and an error in the log.
std::string FormatValue(const FormatArg& value, std::string_view format = {});

}  // namespace engine
