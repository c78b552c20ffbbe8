// The desktop attribution stand-in: what each call writes, what it refuses, and the attribution
// it reports once, a second after the start, on the main thread.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/attribution/AttributionSdk.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using json = nlohmann::ordered_json;

// Each test calls the SDK, then reads back the file it wrote and the engine's log. The SDK takes
// its path from the temporary folder, so dir has to be declared before sdk.
class AttributionSdkTest : public testsupport::EngineTest {
protected:
    // The ordered JSON type keeps keys in file order, which the exact dump() comparisons rely on.
    // A malformed line makes parse() throw and fails the test; a file that does not exist gives an
    // empty list.
    std::vector<json> Lines() const {
        std::vector<json> out;
        std::ifstream in(sdk.Path());
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    // rfind() with position 0 can match only at the start of the line, so a message that merely
    // mentions an error later on is not counted. The comparison adds 0 or 1.
    std::size_t Errors() const {
        std::size_t n = 0;
        for (const std::string& line : log.Lines()) n += line.rfind("error: ", 0) == 0;
        return n;
    }

    testsupport::TempDir dir;
    platform::DesktopAttributionSdk sdk{dir.Path() / "attribution.jsonl"};
};

TEST_F(AttributionSdkTest, EveryCallIsOneLineAndTheAttributionComesOnceASecondAfterTheStart) {
    // An event sent before the start is still written, marked beforeStart, and logged as something
    // milder than an error: Errors() is 0 at the end.
    sdk.TrackEvent({.token = "early"});
    std::vector<platform::Attribution> heard;
    sdk.Start({.appToken = "secret-app-token",
               .environment = "sandbox",
               .logLevel = 2,
               .preinstallTracking = true,
               .sendInBackground = true,
               .onAttributionChanged = [&](const platform::Attribution& a) { heard.push_back(a); }});
    // A revenue of 0.0 is a value, not an absent one: its line carries revenue and currency, while
    // the line of "early" has neither.
    sdk.TrackEvent({.token = "tok", .revenue = 0.0, .currency = "USD"});
    sdk.TrackAdRevenue({.source = "applovin_max_sdk", .revenue = 0.25, .currency = "USD", .network = "N", .adUnit = "U", .placement = "P"});
    EXPECT_TRUE(heard.empty()) << "never inside the start";
    // At 60 frames a second, 55 frames are about 0.92 s and the 10 after them make about 1.08 s,
    // so the two checks sit on either side of the one-second delay.
    Frames(55);
    EXPECT_TRUE(heard.empty());
    Frames(10);
    ASSERT_EQ(heard.size(), 1u);
    Frames(600);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].trackerName, heard[0].network + "::" + heard[0].campaign + "::" + heard[0].adgroup + "::" + heard[0].creative);
    EXPECT_FALSE(heard[0].network.empty());
    EXPECT_FALSE(heard[0].campaign.empty());

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].dump(), R"({"ts":1767225600,"call":"event","event":"early","beforeStart":true})");
    // The line says only that a token was set; the token itself appears neither here nor in the
    // log.
    EXPECT_EQ(lines[1].dump(), R"({"ts":1767225600,"call":"start","environment":"sandbox","logLevel":2,"preinstallTracking":true,"sendInBackground":true,"appTokenSet":true})");
    EXPECT_EQ(lines[2].dump(), R"({"ts":1767225600,"call":"event","event":"tok","revenue":0.0,"currency":"USD"})");
    EXPECT_EQ(lines[3].dump(), R"({"ts":1767225600,"call":"adRevenue","source":"applovin_max_sdk","revenue":0.25,"currency":"USD","network":"N","adUnit":"U","placement":"P"})");
    EXPECT_EQ(lines[4]["call"], "attribution");
    EXPECT_EQ(lines[4]["trackerName"], heard[0].trackerName);
    EXPECT_EQ(lines[4]["ts"], 1767225601);
    EXPECT_TRUE(log.Contains("before the SDK started"));
    EXPECT_FALSE(log.Contains("secret-app-token"));
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(AttributionSdkTest, BadCallsAreOneErrorEachAndWriteNothing) {
    sdk.Start({.appToken = ""});
    EXPECT_FALSE(sdk.Started()) << "no app token, no start";
    sdk.Start({.appToken = "t"});
    sdk.Start({.appToken = "t"});
    const std::size_t startLines = Lines().size();
    sdk.TrackEvent({.token = ""});
    sdk.TrackEvent({.token = "t", .revenue = -1.0, .currency = "USD"});
    sdk.TrackEvent({.token = "t", .revenue = std::numeric_limits<double>::quiet_NaN(), .currency = "USD"});
    sdk.TrackEvent({.token = "t", .revenue = 1.0});
    sdk.TrackAdRevenue({.source = "", .revenue = 1.0, .currency = "USD"});
    sdk.TrackAdRevenue({.source = "s", .revenue = std::numeric_limits<double>::infinity(), .currency = "USD"});
    EXPECT_EQ(Lines().size(), startLines);
    EXPECT_EQ(startLines, 1u);
    // Eight errors: the start without a token, the second start while running, and the six refused
    // tracking calls for an empty event token, a negative revenue, a NaN revenue, a revenue
    // without currency, an empty source and an infinite revenue.
    EXPECT_EQ(Errors(), 8u) << log.All();
}

TEST_F(AttributionSdkTest, TheNextEngineIsANewProcessThatStartsItAgain) {
    sdk.Start({.appToken = "t"});
    Frames(70);
    // The SDK object outlives the engine, but its started state ends with it. Otherwise the
    // Start() below would be refused as a second start, as in the test above.
    eng.reset();
    EXPECT_FALSE(sdk.Started());
    eng = std::make_unique<engine::Engine>(std::make_unique<engine::SimulatedClock>(1.0 / 60.0));
    int heard = 0;
    sdk.Start({.appToken = "t", .onAttributionChanged = [&](const platform::Attribution&) { ++heard; }});
    EXPECT_TRUE(sdk.Started());
    Frames(70);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(Errors(), 0u) << log.All();
}

}  // namespace
