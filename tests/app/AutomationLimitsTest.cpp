// The automation protocol's guard rails: one reply for every line, numbers checked before they
// reach the game (no wrapping, no clock past its dates, no run too long to answer), and failures
// reported as failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "support/AppOptions.h"
#include "support/DiskFaults.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Runs a headless game whose scene holds nothing but a canvas, so the preferences, clock and frame
// count change only through what a test sends. Send hands a parsed command straight to Handle. The
// line test goes through ReadLine and HandleLine instead, because length, nesting and syntax can
// only be judged on the raw text.
class AutomationLimits : public ::testing::Test {
protected:
    AutomationLimits() {
        runtime = std::make_unique<app::Runtime>(testsupport::OfflineHeadless(dir.Path()));
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->Engine().RegisterScene("Probe", [](engine::SceneBuild&) {
            engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
        });
        runtime->Engine().LoadScene("Probe");
    }
    json Send(const json& command) { return automation->Handle(command); }
    json SendLine(std::string_view line) { return json::parse(automation->HandleLine(line)); }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    // Declared after the folder and before the automation: members are destroyed in reverse, so
    // the automation goes before the runtime it refers to, and the data folder outlives both.
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

TEST_F(AutomationLimits, EveryLineGetsExactlyOneReply) {
    // Valid JSON apart from its length: about 2 MiB of padding against a limit of about 1 MiB.
    // Only the length check can refuse it.
    const std::string overlong = R"({"cmd":"scene","pad":")" + std::string(2 << 20, 'x') + "\"}";
    // Seven lines in all: an empty one, one of blanks, the overlong one, 100,000 open brackets,
    // plain text and two good commands. The brackets stay below the length limit, so they reach
    // the nesting check.
    std::istringstream in("\n   \t\n" + overlong + "\n" + std::string(100'000, '[') + "\nnot json\n" +
                          R"({"cmd":"scene"})" + "\n" + R"({"cmd":"scene"})");  // the last line has no newline
    std::vector<json> replies;
    for (std::string line; app::Automation::ReadLine(in, line);) {
        // ReadLine may keep one character past 1 MiB, yet the shortened line must still earn the
        // "longer than" reply. The rest of it has to be swallowed, or the leftovers would come out
        // as extra lines and break the count of seven.
        EXPECT_LE(line.size(), (std::size_t{1} << 20) + 1) << "an overlong line is not kept whole";
        replies.push_back(json::parse(automation->HandleLine(line)));
    }
    ASSERT_EQ(replies.size(), 7u);
    const char* errors[] = {"the line is empty", "the line is empty", "the line is longer than",
                            "the line is nested deeper than", "the line is not valid JSON"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(replies[i]["ok"]) << i;
        // Compares only the start of each message, so the text after it, such as the limit itself,
        // may change freely.
        EXPECT_EQ(replies[i]["error"].get<std::string>().rfind(errors[i], 0), 0u) << replies[i].dump();
    }
    EXPECT_TRUE(replies[5]["ok"]);
    EXPECT_TRUE(replies[6]["ok"]);
}

TEST_F(AutomationLimits, NumbersOutOfRangeAreRefusedAndChangeNothing) {
    // Read directly rather than through the protocol, so a refused prefs.set is judged by what the
    // store really holds.
    auto& store = engine::KeyValueStore::Current();
    const json clockBefore = Send({{"cmd", "clock"}});
    const std::uint64_t hugeUnsigned = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t justPastSigned = std::uint64_t{1} << 63;
    // Each entry breaks one rule. 2147483648 is one more than a 32-bit int can hold. In the clock
    // entries that pair "set" with "advance", the set value alone is allowed and only the sum
    // leaves the range, so the sum must be checked before the clock is moved at all.
    const json bad[] = {
        // An unsigned 64-bit number must not wrap into -1 or the lowest signed number.
        {{"cmd", "prefs.set"}, {"key", "Probe"}, {"value", hugeUnsigned}},
        {{"cmd", "prefs.set"}, {"key", "Probe"}, {"value", justPastSigned}, {"type", "int"}},
        {{"cmd", "prefs.set"}, {"key", "Probe"}, {"value", 2147483648LL}},
        {{"cmd", "prefs.set"}, {"key", "Probe"}, {"value", 1e300}, {"type", "float"}},
        {{"cmd", "step"}, {"frames", hugeUnsigned}},
        {{"cmd", "step"}, {"frames", justPastSigned}},
        {{"cmd", "tap"}, {"x", 1}, {"y", 1}, {"count", hugeUnsigned}},
        // Runs too long to answer while the asker waits.
        {{"cmd", "step"}, {"frames", 10'000'000}},
        {{"cmd", "advance"}, {"seconds", 7 * 24 * 3600}},
        // The wall clock stays within its dates.
        {{"cmd", "clock"}, {"set", hugeUnsigned}},
        {{"cmd", "clock"}, {"set", std::numeric_limits<std::int64_t>::max()}},
        {{"cmd", "clock"}, {"set", -1}},
        {{"cmd", "clock"}, {"set", engine::kMaxWallTicks}, {"advance", 1}},
        {{"cmd", "clock"}, {"set", 0}, {"advance", -1}},
        // Drag points are checked like any other point.
        {{"cmd", "drag"}, {"from", {1e30, 0}}, {"to", {10, 10}}},
        {{"cmd", "drag"}, {"from", {10, 10}}, {"to", {10, 1e300}}},
        {{"cmd", "drag"}, {"from", {10, 10}}, {"to", {10, 10}}, {"steps", hugeUnsigned}},
    };
    for (const json& command : bad) {
        const json reply = Send(command);
        EXPECT_FALSE(reply["ok"]) << command.dump();
        EXPECT_TRUE(reply["error"].is_string()) << command.dump();
    }
    // No accepted command has written this key yet, so finding it would mean that a refused value
    // was stored in some form.
    EXPECT_FALSE(store.HasKey("Probe"));
    const json clockAfter = Send({{"cmd", "clock"}});
    EXPECT_EQ(clockAfter["utcTicks"], clockBefore["utcTicks"]) << "a refused clock command moves nothing";
    EXPECT_EQ(clockAfter["frame"], clockBefore["frame"]) << "a refused run runs no frame";

    // The ends of the ranges themselves are fine, and the game goes on from there.
    EXPECT_TRUE(Send({{"cmd", "clock"}, {"set", engine::kMaxWallTicks}})["ok"]);
    // Frames must still run with the clock at its very last tick, where there is no room left to
    // move forward.
    EXPECT_TRUE(Send({{"cmd", "step"}, {"frames", 3}})["ok"]);
    EXPECT_TRUE(Send({{"cmd", "clock"}, {"set", 0}})["ok"]);
    // Exactly zero, as no frame has run since the clock was set.
    EXPECT_EQ(Send({{"cmd", "clock"}})["utcTicks"], 0);
    EXPECT_TRUE(Send({{"cmd", "prefs.set"}, {"key", "Probe"}, {"value", 2147483647}})["ok"]);
    // The largest 32-bit int, one below the value refused above, arrives in the store unchanged.
    EXPECT_EQ(store.GetInt("Probe"), 2147483647);
}

TEST_F(AutomationLimits, AScreenshotThatCannotBeWrittenIsAFailure) {
    testsupport::DiskFaults disk;
    const auto path = disk.Path() / "shot.png";
    // Asserted, because with room left on the disk the screenshot could succeed and the checks
    // below would say nothing about a failed write.
    ASSERT_TRUE(disk.Fill());
    json reply = Send({{"cmd", "screenshot"}, {"path", path.string()}});
    EXPECT_FALSE(reply["ok"]) << disk.Kind() << " " << reply.dump();
    // The error has to name the file, so whoever sent the command knows which picture is missing.
    EXPECT_NE(reply.value("error", std::string()).find(path.string()), std::string::npos) << reply.dump();
    EXPECT_FALSE(std::filesystem::exists(path)) << "no half-written picture";

    disk.Free();
    // The same command and path now succeed, which pins the earlier failure on the full disk and
    // shows that it left nothing behind that blocks a retry.
    reply = Send({{"cmd", "screenshot"}, {"path", path.string()}});
    EXPECT_TRUE(reply["ok"]) << reply.dump() << log.All();
    // A size check, so an empty or barely started file does not pass for a picture.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

}  // namespace
