// The run number the tracking records carry: counted on from the save, fixed for the process,
// and started again (with one line naming the key) when the saved count cannot go on.
#include "sdk/analytics/AnalyticsSession.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "engine/store/KeyValueStore.h"
#include "support/EngineFixture.h"

namespace {

constexpr const char* kKey = "LMAnalytics.SessionCount";

TEST(AnalyticsSession, CountsOnFromTheSaveAndStartsAgainWhenItCannot) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int session;
        bool logged;
    };
    const Case cases[] = {
        {"first start", std::nullopt, 1, false},
        {"a later start", 4, 5, false},
        {"the last count there is", std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max(), false},
        {"exhausted", std::numeric_limits<int>::max(), 1, true},
        {"negative", -3, 1, true},
        {"the lowest", std::numeric_limits<int>::min(), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        engine::KeyValueStore store;
        engine::KeyValueStore::SetCurrent(&store);
        if (c.stored) store.SetInt(kKey, *c.stored);
        sdk::AnalyticsSession::ResetProcessState();
        EXPECT_EQ(sdk::AnalyticsSession::SessionNumber(), c.session);
        EXPECT_EQ(store.GetInt(kKey), c.session);
        EXPECT_EQ(sdk::AnalyticsSession::SessionNumber(), c.session) << "fixed for the process";
        EXPECT_EQ(log.Contains("Saved value 'LMAnalytics.SessionCount' is " + std::to_string(c.stored.value_or(0))),
                  c.logged)
            << log.All();
        engine::KeyValueStore::SetCurrent(nullptr);
    }
    sdk::AnalyticsSession::ResetProcessState();
}

}  // namespace
