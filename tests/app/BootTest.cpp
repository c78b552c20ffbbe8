// The shipped boot driven headless through the automation protocol, the way QA drives the game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Starts the real application headless and checks it from outside, through JSON commands handed to
// the automation and the replies that come back. The fixture builds the runtime over a temporary
// folder, puts the automation on top and starts it, so a fixture test begins in the first scene
// and steps frames itself to get any further. Two of those tests also look into the engine
// directly, or send a raw text line. The damaged-settings test stands apart: it builds a runtime
// per case, because the assets folder has to be swapped before the runtime exists.
class HeadlessGame : public ::testing::Test {
protected:
    HeadlessGame() {
        const app::Options options = testsupport::OfflineHeadless(dir.Path(), 7);
        runtime = std::make_unique<app::Runtime>(options);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->Start();
    }
    json Send(const json& command) { return automation->Handle(command); }

    // Members are destroyed in reverse order: the automation before the runtime it was built on,
    // and the temporary folder and log capture after both.
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

TEST_F(HeadlessGame, BootsIntoLevelWithItsServices) {
    EXPECT_EQ(Send({{"cmd", "scene"}})["scene"], "InitScene");
    // The publisher start-up waits for the consent answer (no geolocation service here: none is
    // needed) and at most 10 s for remote switches that never come.
    for (int i = 0; i < 100 && Send({{"cmd", "scene"}})["scene"] != "Level"; ++i) Send({{"cmd", "step"}, {"frames", 10}});
    // The loop above also ends when its 100 rounds of 10 frames are used up, so the scene is
    // checked again here.
    EXPECT_EQ(Send({{"cmd", "scene"}})["scene"], "Level");
    json found = Send({{"cmd", "find"}, {"path", "SceneManager"}});
    ASSERT_TRUE(found["ok"]) << found.dump();
    EXPECT_TRUE(found["object"]["activeInHierarchy"]);
    EXPECT_EQ(found["object"]["components"][0]["type"], "SceneManager");
    EXPECT_FALSE(Send({{"cmd", "find"}, {"path", "Initializer"}})["ok"]) << "the boot went with its scene";
}

// A service made twice would add a root object to the persistent scene, so the root count before
// and after the second entry is what gets compared.
TEST_F(HeadlessGame, EnteringTheFirstSceneAgainCreatesNothing) {
    for (int i = 0; i < 100 && Send({{"cmd", "scene"}})["scene"] != "Level"; ++i) Send({{"cmd", "step"}, {"frames", 10}});
    const std::size_t before = runtime->Engine().PersistentScene().RootCount();
    // The scene is loaded on the engine itself and no frame runs before the next check, so the
    // duplicate has to be gone by the time LoadScene returns.
    runtime->Engine().LoadScene("InitScene");
    EXPECT_EQ(runtime->Engine().Find("Initializer"), nullptr) << "the second boot component is gone at once";
    Send({{"cmd", "step"}, {"frames", 5}});
    EXPECT_EQ(Send({{"cmd", "scene"}})["scene"], "InitScene") << "no second boot routine loads a scene";
    EXPECT_EQ(runtime->Engine().PersistentScene().RootCount(), before) << "no service was made twice";
}

TEST_F(HeadlessGame, PrefsRoundTripAndBadCommandsAreRefused) {
    EXPECT_TRUE(Send({{"cmd", "prefs.set"}, {"key", "Money"}, {"value", 42}})["ok"]);
    EXPECT_TRUE(Send({{"cmd", "prefs.set"}, {"key", "Ratio"}, {"value", 0.5}})["ok"]);
    EXPECT_TRUE(Send({{"cmd", "prefs.set"}, {"key", "Name"}, {"value", "Ada"}})["ok"]);
    EXPECT_EQ(Send({{"cmd", "prefs.get"}, {"key", "Money"}})["value"], 42);
    EXPECT_EQ(Send({{"cmd", "prefs.get"}, {"key", "Ratio"}})["type"], "float");
    EXPECT_EQ(Send({{"cmd", "prefs.get"}, {"key", "Name"}})["value"], "Ada");
    // An unknown key is answered with a null value, which a client can tell apart from a stored 0.
    EXPECT_TRUE(Send({{"cmd", "prefs.get"}, {"key", "Absent"}})["value"].is_null());

    // Each entry breaks a different rule: not an object, unknown command, wrong type, negative
    // count, missing path, unknown path, a number beyond the 32-bit int range, empty key, negative
    // time.
    const json bad[] = {
        json::array(),
        {{"cmd", "fly"}},
        {{"cmd", "step"}, {"frames", "many"}},
        {{"cmd", "step"}, {"frames", -1}},
        {{"cmd", "find"}},
        {{"cmd", "find"}, {"path", "No/Such/Thing"}},
        {{"cmd", "prefs.set"}, {"key", "Money"}, {"value", 1e12}, {"type", "int"}},
        {{"cmd", "prefs.set"}, {"key", ""}, {"value", 1}},
        {{"cmd", "advance"}, {"seconds", -3}},
    };
    for (const json& command : bad) {
        json reply = Send(command);
        EXPECT_FALSE(reply["ok"]) << command.dump();
        EXPECT_TRUE(reply["error"].is_string()) << command.dump();
    }
    // HandleLine takes and returns text. The default of true makes a reply without an "ok" field
    // fail the check as well.
    EXPECT_EQ(json::parse(automation->HandleLine("{not json")).value("ok", true), false);
    EXPECT_TRUE(Send({{"cmd", "step"}})["ok"]) << "the game keeps running";
}

TEST_F(HeadlessGame, ClockMovesTheWallClockOnly) {
    json before = Send({{"cmd", "clock"}});
    json after = Send({{"cmd", "clock"}, {"advance", 3600}});
    // One second is 10,000,000 ticks, so an hour is 36,000,000,000. That overflows a 32-bit int,
    // hence the LL on the first factor.
    EXPECT_EQ(after["utcTicks"].get<std::int64_t>() - before["utcTicks"].get<std::int64_t>(), 3600LL * 10'000'000);
    EXPECT_EQ(after["gameTime"], before["gameTime"]);
    json advanced = Send({{"cmd", "advance"}, {"seconds", 2}});
    // Real time is near 2, not 3602, so the added hour does not leak into it. The tolerance is one
    // frame at 60 per second plus a little for rounding.
    EXPECT_NEAR(advanced["realTime"].get<double>(), 2.0, 1.0 / 60 + 1e-9);
}

TEST_F(HeadlessGame, TheLoadingScreenCarriesTheGamesName) {
    json title = Send({{"cmd", "find"}, {"path", "LoadingCanvas/Title"}});
    ASSERT_TRUE(title["ok"]) << title.dump();
    EXPECT_EQ(title["object"]["text"], "Gravelorn");
}

// A settings asset with one wrongly typed field: the game starts anyway, the field keeps its
// default and one error line names it.
TEST(DamagedSettings, OneWronglyTypedFieldCostsOnlyThatFieldAndTheGameStarts) {
    struct Case {
        const char* asset;
        const char* pointer;  // the damaged field
        json value;
        const char* named;    // as the error line names it
    };
    const Case cases[] = {
        {"AppCoreSettings", "/optionalManagers/tapticEnabled", "yes", "'optionalManagers.tapticEnabled'"},
        {"AppCoreSettings", "/sceneManagement/firstSceneToLoad", json::array({1}), "'sceneManagement.firstSceneToLoad'"},
        {"LevelSettings", "/basePlatformHealth", "ten", "'basePlatformHealth'"},
    };
    const std::filesystem::path shipped = engine::Assets::Root();
    for (const Case& c : cases) {
        // A fresh capture per case, so that an error line from an earlier case cannot satisfy this
        // one.
        testsupport::LogCapture log;
        testsupport::TempDir assets, data;
        // The whole tree is copied: the other assets must still be found, and the shipped files
        // stay untouched.
        std::filesystem::copy(shipped, assets.Path(), std::filesystem::copy_options::recursive);
        const auto file = assets.Path() / (std::string(c.asset) + ".json");
        json content = json::parse(std::ifstream(file));
        content[json::json_pointer(c.pointer)] = c.value;
        // The temporary stream is flushed and closed at the end of this statement, before the
        // runtime reads the file.
        std::ofstream(file) << content.dump(2);
        engine::Assets::SetRoot(assets.Path());
        {
            app::Runtime runtime(testsupport::OfflineHeadless(data.Path(), 7));
            app::Automation automation(runtime);
            runtime.Start();
            for (int i = 0; i < 100 && automation.Handle({{"cmd", "scene"}})["scene"] != "Level"; ++i)
                automation.Handle({{"cmd", "step"}, {"frames", 10}});
            EXPECT_EQ(automation.Handle({{"cmd", "scene"}})["scene"], "Level") << c.pointer << "\n" << log.All();
            EXPECT_TRUE(log.Contains(c.named)) << c.pointer << "\n" << log.All();
        }
        // The root outlives this test, so it is put back for whatever runs next in the process.
        // The checks above are EXPECTs, so a failed one still gets here.
        engine::Assets::SetRoot(shipped);
    }
}

}  // namespace
