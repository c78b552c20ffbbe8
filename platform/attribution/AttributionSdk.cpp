#include "platform/attribution/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace platform {

namespace {

AttributionSdk*& Installed() {
    static AttributionSdk* sdk = nullptr;
    return sdk;
}

}  // namespace

AttributionSdk& AttributionSdk::Current() {
    static auto* fallback = new DesktopAttributionSdk();  // never destroyed: callers may outlive statics
    AttributionSdk* sdk = Installed();
    return sdk ? *sdk : *fallback;
}

void AttributionSdk::SetCurrent(AttributionSdk* sdk) { Installed() = sdk; }

DesktopAttributionSdk::DesktopAttributionSdk(std::filesystem::path file)
    : records_("Attribution", "attribution.jsonl", std::move(file)) {}

void DesktopAttributionSdk::TrackEvent(const std::string& token) {
    if (token.empty()) {
        engine::Log::Error("Attribution: an event needs a token; dropped.");
        return;
    }
    nlohmann::ordered_json line;
    line["ts"] = engine::Time::UnixSeconds();
    line["event"] = token;
    if (records_.Append(line).empty()) return;
    engine::Log::Infof("Attribution: event '{}' tracked.", token);
}

}  // namespace platform
