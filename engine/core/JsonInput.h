// engine/core/JsonInput.h — reading JSON that comes from outside the program (files in the data
// folder, web answers, automation lines, settings assets).
//
// The library parses any depth without trouble, but copying, printing or destroying a value
// walks it recursively, so a document of a hundred thousand nested brackets overflows the stack
// long after parsing succeeded. ParseJsonInput therefore refuses documents nested deeper than
// `maxDepth` (arrays and objects counted together) before the library sees them, and refuses
// invalid JSON, both with a reason in `error`. Nothing throws.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deeper than anything the game or its services write; shallow enough for any stack.
inline constexpr std::size_t kJsonInputMaxDepth = 64;

// The deepest nesting of arrays and objects in `text`, stopping early past `limit`. Brackets
// inside strings do not count. Malformed text gives some number; parsing will reject it anyway.
std::size_t JsonNestingDepth(std::string_view text, std::size_t limit);

template <class Json = nlohmann::json>
std::optional<Json> ParseJsonInput(std::string_view text, std::string& error,
                                   std::size_t maxDepth = kJsonInputMaxDepth) {
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    return value;
}

}  // namespace engine
