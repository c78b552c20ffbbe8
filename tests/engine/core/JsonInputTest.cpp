// Outside JSON: nesting is bounded before the library builds (and later copies) a value.
#include "engine/core/JsonInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Nested(2) gives "[[]]": the openers all come first, so the nesting depth equals the argument.
std::string Nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonInput, NestingIsCountedOutsideStringsOnly) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t depth;
    };
    const Case cases[] = {
        {"scalar", "42", 0},
        {"flat object", R"({"a":1,"b":[1,2]})", 2},
        {"brackets in a string", R"({"a":"[[[[{{{{"})", 1},
        {"escaped quote in a string", R"(["\"[[[["])", 1},
        {"escaped backslash ends the string", R"(["\\",[[]]])", 3},
        {"siblings do not add up", "[[],[],[[]]]", 3},
        {"unbalanced closers", "]]]][", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::JsonNestingDepth(c.text, 100), c.depth) << c.name;
    // The result is the limit plus one, not the true depth, so a caller can only tell that the
    // text is too deep.
    EXPECT_EQ(engine::JsonNestingDepth(Nested(1'000'000), 64), 65u) << "stops once past the limit";
}

TEST(JsonInput, TooDeepOrInvalidIsRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        const char* error;
    };
    // Arrays and objects share one count: 63 arrays around one object make exactly 64 levels and
    // still pass.
    const Case cases[] = {
        {"at the limit", Nested(64), true, ""},
        {"objects at the limit", std::string(63, '[') + R"({"a":1})" + std::string(63, ']'), true, ""},
        {"one past the limit", Nested(65), false, "nested deeper than 64 levels"},
        {"200 KB of arrays", Nested(100'000), false, "nested deeper than 64 levels"},
        {"deep objects", [] {
             std::string t;
             for (int i = 0; i < 1000; ++i) t += R"({"a":)";
             return t + "1" + std::string(1000, '}');
         }(), false, "nested deeper than 64 levels"},
        {"truncated", R"({"a":[1,2)", false, "not valid JSON"},
        {"empty", "", false, "not valid JSON"},
        {"broken UTF-8", "\"\xff\"", false, "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto value = engine::ParseJsonInput(c.text, error);
        EXPECT_EQ(value.has_value(), c.ok);
        EXPECT_EQ(error, c.error);
        if (value) {
            EXPECT_FALSE(value->dump().empty());  // a value that passed can be printed
        }
    }
    // The limit holds for the ordered JSON type too, and the last argument replaces the default of
    // 64. It is inclusive: ten levels pass a limit of 10.
    std::string error;
    EXPECT_FALSE(engine::ParseJsonInput<nlohmann::ordered_json>(Nested(100'000), error));
    EXPECT_TRUE(engine::ParseJsonInput(Nested(10), error, 10));
}

}  // namespace
