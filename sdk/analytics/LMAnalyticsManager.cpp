/*
 * Starts the analytics family by raising the facade's Initialisation event, which also triggers
 * this module's own log line.
 */
#include "sdk/analytics/LMAnalyticsManager.h"

#include "sdk/analytics/LMAnalytics.h"

namespace sdk {

void LMAnalyticsManager::InitializeCallbacks() {
    subscriptions.Add(LMAnalytics::Initialisation, [this] { Log("Initialization started !"); });
}

void LMAnalyticsManager::Initialize() { LMAnalytics::Init(); }

}  // namespace sdk
