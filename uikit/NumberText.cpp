/*
 * Converts between integers and the text a counter shows. Parsing accepts only text that is a
 * number from its first to its last character.
 */
#include "uikit/NumberText.h"

#include <charconv>

#include "engine/core/Format.h"

namespace uikit {

std::optional<int> ParsePlainInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes '-' but not '+', so the plus is stripped by hand; without this check
        // "+-5" would read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow sets error, and trailing characters leave end short of the text, so "12a" gives
    // none rather than 12.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string AbbreviateNumber(int number) {
    // Largest unit first, because 2,100,000,000 passes all three tests and must become "2.1B".
    if (number >= 1'000'000'000) return engine::FormatComposite("{0:F1}B", {static_cast<float>(number) / 1e9f});
    if (number >= 1'000'000) return engine::FormatComposite("{0:F1}M", {static_cast<float>(number) / 1e6f});
    if (number >= 1'000) return engine::FormatComposite("{0:F1}K", {static_cast<float>(number) / 1e3f});
    return std::to_string(number);
}

}  // namespace uikit
