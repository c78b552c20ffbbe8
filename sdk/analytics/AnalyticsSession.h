// sdk/analytics/AnalyticsSession.h — who and which run of the game the tracking records describe.
//
//   SessionNumber()  this run's number on this device: 1 on the first start, one more at each
//                    later start (kept in the key-value store under "LMAnalytics.SessionCount");
//                    fixed at its first use in a process
//   UserId()         the analytics user: the device's unique identifier
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace sdk::AnalyticsSession {

std::int32_t SessionNumber();
std::string UserId();
// The next SessionNumber() counts a new start (tests run several games in one process).
void ResetProcessState();

}  // namespace sdk::AnalyticsSession
