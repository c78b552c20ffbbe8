// Settings assets: a damaged field costs only that field, with one line naming it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

// The initialisers in this struct and the next are the defaults a damaged field must fall back to;
// the tables below repeat them as 10, "Gravelorn", {1, 2}, false and 1.0.
struct Audio {
    bool muted = false;
    float volume = 1.0f;
};
struct Tuning {
    int health = 10;
    std::string title = "Gravelorn";
    std::vector<int> prices{1, 2};
    Audio audio;
};

// Each value() call passes the member's present value as its fallback, but that covers only an
// absent key. A key that is present with the wrong type makes nlohmann throw, so keeping the
// remaining fields is up to LoadSettings, not this function.
void from_json(const nlohmann::json& j, Tuning& t) {
    t.health = j.value("health", t.health);
    t.title = j.value("title", t.title);
    t.prices = j.value("prices", t.prices);
    if (auto it = j.find("audio"); it != j.end()) {
        t.audio.muted = it->value("muted", t.audio.muted);
        t.audio.volume = it->value("volume", t.audio.volume);
    }
}

class Assets : public ::testing::Test {
protected:
    // The old root is read in the initialiser list, before the body redirects it. It is
    // process-wide state, so the destructor must put it back or later tests would look in a
    // deleted folder.
    Assets() : previous(engine::Assets::Root()) { engine::Assets::SetRoot(dir.Path()); }
    ~Assets() override { engine::Assets::SetRoot(previous); }
    Tuning Load(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // LoadSettings opens the file.
        std::ofstream(dir.Path() / "Tuning.json") << text;
        return engine::Assets::LoadSettings<Tuning>("Tuning");
    }
    int ErrorLines() const {
        int n = 0;
        // rfind from position 0 can only match at the start of the line, so this is a prefix test
        // that adds 0 or 1.
        for (const std::string& line : log.Lines()) n += line.rfind("error", 0) == 0 || line.rfind("Error", 0) == 0;
        return n;
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::filesystem::path previous;
};

TEST_F(Assets, AWronglyTypedFieldKeepsItsDefaultAndTheOthersTheirValues) {
    struct Case {
        const char* json;
        const char* field;  // named in the one error line; nullptr: no error
        int health;
        const char* title;
        bool muted;
        float volume;
        std::vector<int> prices;
    };
    // A list with one bad element falls back as a whole: [1, "x"] gives {1, 2}, not {1}. A bad
    // audio member costs that member alone, while "audio": 7 costs the whole group and is named
    // without a dot.
    const Case cases[] = {
        {R"({"health": 3, "title": "Deep", "audio": {"muted": true, "volume": 0.5}, "prices": [5]})", nullptr, 3, "Deep",
         true, 0.5f, {5}},
        {R"({"health": "three", "title": "Deep", "audio": {"muted": true}})", "'health'", 10, "Deep", true, 1.0f, {1, 2}},
        {R"({"health": 3, "audio": {"muted": "yes", "volume": 0.25}})", "'audio.muted'", 3, "Gravelorn", false, 0.25f, {1, 2}},
        {R"({"health": 3, "audio": 7, "prices": [4, 5]})", "'audio'", 3, "Gravelorn", false, 1.0f, {4, 5}},
        {R"({"prices": [1, "x"], "title": "Deep"})", "'prices'", 10, "Deep", false, 1.0f, {1, 2}},
        {R"({"health": 3, "unknown": {"a": 1}})", nullptr, 3, "Gravelorn", false, 1.0f, {1, 2}},
    };
    for (const Case& c : cases) {
        // The log spans the whole table, so each case counts from here.
        const int before = ErrorLines();
        const Tuning t = Load(c.json);
        EXPECT_EQ(t.health, c.health) << c.json;
        EXPECT_EQ(t.title, c.title) << c.json;
        EXPECT_EQ(t.audio.muted, c.muted) << c.json;
        EXPECT_FLOAT_EQ(t.audio.volume, c.volume) << c.json;
        EXPECT_EQ(t.prices, c.prices) << c.json;
        EXPECT_EQ(ErrorLines() - before, c.field ? 1 : 0) << c.json << "\n" << log.All();
        if (c.field) {
            EXPECT_NE(log.Lines().back().find(c.field), std::string::npos) << log.Lines().back();
        }
    }
}

TEST_F(Assets, TwoBadFieldsGiveTwoLinesAndAnAssetThatIsNoObjectGivesDefaults) {
    const Tuning t = Load(R"({"health": [3], "title": 12, "audio": {"volume": 0.75}})");
    EXPECT_EQ(t.health, 10);
    EXPECT_EQ(t.title, "Gravelorn");
    EXPECT_FLOAT_EQ(t.audio.volume, 0.75f);
    EXPECT_EQ(ErrorLines(), 2) << log.All();
    EXPECT_TRUE(log.Contains("'health'"));
    EXPECT_TRUE(log.Contains("'title'"));

    const Tuning whole = Load("[1, 2, 3]");
    EXPECT_EQ(whole.health, 10);
    // Two lines from the first load plus a single one for the whole array, not one for each field.
    EXPECT_EQ(ErrorLines(), 3);
}

}  // namespace
