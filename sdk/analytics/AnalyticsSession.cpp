/*
 * Gives the tracking records their run number and user identifier. The number is read from the
 * key-value store, raised by one and written back on the first request, then held in a
 * process-wide optional, so later requests neither touch the store nor count again.
 */
#include "sdk/analytics/AnalyticsSession.h"

#include <limits>
#include <optional>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

namespace sdk::AnalyticsSession {

namespace {

constexpr const char* kSessionCountKey = "LMAnalytics.SessionCount";

std::optional<std::int32_t>& Current() {
    static std::optional<std::int32_t> session;
    return session;
}

}  // namespace

std::int32_t SessionNumber() {
    auto& session = Current();
    if (!session) {
        engine::KeyValueStore& store = engine::KeyValueStore::Current();
        // A missing key reads as 0, so the first start gets 1; a stored 7 gives 8.
        const int previous = store.GetInt(kSessionCountKey, 0);
        // A damaged or exhausted count starts again rather than going negative.
        const bool unusable = previous < 0 || previous == std::numeric_limits<int>::max();
        if (unusable)
            engine::Log::Errorf("Saved value '{}' is {}, outside 0..{}; counting sessions from 1 again.", kSessionCountKey,
                                previous, std::numeric_limits<int>::max() - 1);
        // The maximum is excluded above because adding 1 to it would overflow.
        const int next = unusable ? 1 : previous + 1;
        store.SetInt(kSessionCountKey, next);
        session = next;
    }
    return *session;
}

std::string UserId() { return engine::Device::UniqueIdentifier(); }

void ResetProcessState() { Current().reset(); }

}  // namespace sdk::AnalyticsSession
