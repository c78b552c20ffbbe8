// Settings assets as a broken install could ship them: unreadable files and numbers no field can
// hold give defaults with an error, never undefined conversions.
#include "engine/core/Assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

// These initial values are the defaults that the tests below expect back when a field or the whole
// asset is rejected.
struct Tuning {
    int cost = 10;
    float speed = 1.5f;
    double timeout = 5.0;
    std::vector<int> levels{1, 2};
};

// Each field falls back to the value already in t, so a missing key keeps its default. The
// function sits in Tuning's namespace so that the JSON library finds it by argument-dependent
// lookup.
void from_json(const nlohmann::json& j, Tuning& t) {
    t.cost = j.value("cost", t.cost);
    t.speed = j.value("speed", t.speed);
    t.timeout = j.value("timeout", t.timeout);
    t.levels = j.value("levels", t.levels);
}

class SettingsInput : public ::testing::Test {
protected:
    // The old root is saved in the initialiser list, before the body replaces it. The destructor
    // puts it back while the temporary directory still exists, as members are destroyed after its
    // body.
    SettingsInput() : previous_(engine::Assets::Root()) { engine::Assets::SetRoot(dir.Path()); }
    ~SettingsInput() override { engine::Assets::SetRoot(previous_); }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before a load can read it.
    void Write(const std::string& text) { std::ofstream(dir.Path() / "Tuning.json", std::ios::trunc) << text; }

    testsupport::LogCapture log;
    testsupport::TempDir dir;

private:
    std::filesystem::path previous_;
};

TEST_F(SettingsInput, NumbersBeyondThirtyTwoBitsKeepTheirDefaults) {
    struct Case {
        const char* name;
        const char* text;
        int cost;
        float speed;
        double timeout;
        std::size_t levels;
        // Empty when the load should log nothing.
        const char* error;
    };
    // A bad top-level number costs only its own field: with cost 7.7e56, speed 2 is still taken. A
    // bad number inside a list drops the whole asset, so cost 4 in the last case comes back as 10.
    // 2147483647 is the largest int and 2147483648 the first value past it.
    const Case cases[] = {
        {"in range", R"({"cost": 2147483647, "speed": -3.5, "timeout": 2, "levels": [1, 2, 3]})", 2147483647, -3.5f, 2.0, 3, ""},
        {"a huge float for an int", R"({"cost": 7.7e56, "speed": 2})", 10, 2.0f, 5.0, 2, "field 'cost' (7.7e+56) is out of range"},
        {"a huge float for a float", R"({"speed": -1e300, "cost": 3})", 3, 1.5f, 5.0, 2, "field 'speed' (-1e+300) is out of range"},
        {"past the signed range", R"({"cost": 2147483648})", 10, 1.5f, 5.0, 2, "field 'cost' (2147483648) is out of range"},
        {"an unsigned 64-bit number", R"({"cost": 18446744073709551615})", 10, 1.5f, 5.0, 2, "is out of range"},
        {"inside a list", R"({"cost": 4, "levels": [1, 1e40]})", 10, 1.5f, 5.0, 2, "'levels[1]' (1e+40) is out of range; using defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        // The log keeps the lines of earlier cases, so each case counts only what its own load
        // adds.
        const std::size_t before = log.Lines().size();
        const Tuning t = engine::Assets::LoadSettings<Tuning>("Tuning");
        EXPECT_EQ(t.cost, c.cost);
        EXPECT_EQ(t.speed, c.speed);
        EXPECT_EQ(t.timeout, c.timeout);
        EXPECT_EQ(t.levels.size(), c.levels);
        const auto lines = log.Lines();
        if (*c.error) {
            ASSERT_EQ(lines.size(), before + 1) << log.All();
            EXPECT_NE(lines.back().find(c.error), std::string::npos) << lines.back();
            EXPECT_NE(lines.back().find("'Tuning'"), std::string::npos) << lines.back();
        } else {
            EXPECT_EQ(lines.size(), before) << log.All();
        }
    }
}

TEST_F(SettingsInput, AnAssetThatCannotBeReadGivesDefaults) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* error;
    };
    const auto file = dir.Path() / "Tuning.json";
    const Case cases[] = {
        {"not JSON", [&] { Write("{\"cost\": "); }, "is not valid JSON"},
        {"nested too deep", [&] { Write(std::string(100'000, '[') + std::string(100'000, ']')); }, "is nested deeper than"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "is not a regular file"},
        {"too large", [&] { Write("{\"pad\": \"" + std::string(2 << 20, 'x') + "\"}"); }, "is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left. mkfifo fails if the path exists, and opening a leftover
        // pipe for writing would block, with nobody reading it.
        std::filesystem::remove_all(file);
        // A failed ASSERT inside the closure returns only from the closure, so the load below
        // still runs.
        c.make();
        // In the pipe case an ordinary blocking open would hang here, as nothing writes to it; the
        // file type has to be found out first.
        const Tuning t = engine::Assets::LoadSettings<Tuning>("Tuning");
        EXPECT_EQ(t.cost, 10);
        EXPECT_TRUE(log.Contains(c.error)) << log.All();
    }
}

}  // namespace
