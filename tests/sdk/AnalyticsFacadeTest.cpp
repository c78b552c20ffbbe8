// The analytics facade: enumeration names are wire format, calls fan out to every listener, and
// with no listener a call does nothing.
#include <gtest/gtest.h>

#include "sdk/analytics/LMAnalytics.h"

namespace {

using sdk::LMAnalytics;

TEST(AnalyticsFacadeTest, NamesAreTheMemberNames) {
    EXPECT_STREQ(sdk::ToString(sdk::LevelStatus::Complete), "Complete");
    EXPECT_STREQ(sdk::ToString(sdk::AdAction::RewardReceived), "RewardReceived");
    EXPECT_STREQ(sdk::ToString(sdk::AdType::RewardedVideo), "RewardedVideo");
    // 42 matches no member, so the function must fall back to a name rather than index past its
    // table or return null.
    EXPECT_STREQ(sdk::ToString(static_cast<sdk::AdType>(42)), "Undefined");
    // Pins the numeric value as well, so inserting or reordering members before Show fails here.
    EXPECT_EQ(static_cast<int>(sdk::AdAction::Show), 6);
}

TEST(AnalyticsFacadeTest, CallsReachEveryListenerAndNothingWithout) {
    // Listeners are held in static members and would carry over from an earlier test; the reset
    // gives the calls below a truly empty list.
    LMAnalytics::ResetProcessState();
    LMAnalytics::NewDesignEvent("nobody listens");
    LMAnalytics::NewAdEvent(sdk::AdAction::Show, sdk::AdType::Banner, "net", "place");

    std::vector<std::string> seen;
    LMAnalytics::AdEvent.Add([&seen](sdk::AdAction a, sdk::AdType t, const std::string& net, const std::string& place) {
        seen.push_back(std::string(sdk::ToString(a)) + "-" + sdk::ToString(t) + " " + net + "-" + place);
    });
    // Joins the parts with semicolons so that an empty one stays visible: no sub-level gives
    // "level_3;;120".
    LMAnalytics::ProgressionEvent.Add([&seen](sdk::LevelStatus s, const std::string& level, const std::string& sub, int score) {
        seen.push_back(std::string(sdk::ToString(s)) + " " + level + ";" + sub + ";" + std::to_string(score));
    });
    LMAnalytics::DesignEventDictio.Add([&seen](const std::string& id, const sdk::CustomFields& f, float v) {
        seen.push_back(id + " " + sdk::FormatCustomFields(f) + " " + std::to_string(static_cast<int>(v)));
    });
    LMAnalytics::NewAdEvent(sdk::AdAction::Show, sdk::AdType::RewardedVideo, "app_lovin", "x");
    LMAnalytics::NewProgressionEvent(sdk::LevelStatus::Complete, "level_3", "", 120);
    LMAnalytics::NewDesignEvent("Warn", sdk::CustomFields{{"a", std::string("b")}, {"n", 2.5}, {"ok", true}}, 3.0f);
    // The exact list also proves the order of the calls and that the two made before any listener
    // existed were not kept and delivered later.
    EXPECT_EQ(seen, (std::vector<std::string>{"Show-RewardedVideo app_lovin-x", "Complete level_3;;120",
                                               "Warn {a: b, n: 2.5, ok: True} 3"}));
    // The listeners hold a reference to the local seen, so they have to be removed before it goes
    // out of scope.
    LMAnalytics::ResetProcessState();
}

}  // namespace
