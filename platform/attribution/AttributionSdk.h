// platform/attribution/AttributionSdk.h — the attribution (mobile measurement) SDK, as far as the
// game's own code uses it: one event per event token, without a purchase receipt.
//
// AttributionSdk is the narrow interface a phone build implements with the vendor's SDK.
// DesktopAttributionSdk is the desktop stand-in: every event it would send is appended as one
// JSON line {"ts":..,"event":..} to "attribution.jsonl" in the persistent-data folder ("ts" is
// whole seconds since 1970-01-01 UTC on the engine's wall clock). Event tokens are ids, not
// secrets; nothing else of the SDK's configuration is ever written or logged. A file that cannot
// be written is one error in the log (again only after a write succeeded). Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/JsonLinesFile.h"

namespace platform {

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;

    // An empty token is an error in the log and sends nothing.
    virtual void TrackEvent(const std::string& token) = 0;

    // The SDK the game uses: a DesktopAttributionSdk unless another is installed (the caller of
    // SetCurrent keeps ownership).
    static AttributionSdk& Current();
    static void SetCurrent(AttributionSdk* sdk);
};

class DesktopAttributionSdk final : public AttributionSdk {
public:
    // Empty: "attribution.jsonl" in the persistent-data folder, resolved at each write.
    explicit DesktopAttributionSdk(std::filesystem::path file = {});
    DesktopAttributionSdk(const DesktopAttributionSdk&) = delete;
    DesktopAttributionSdk& operator=(const DesktopAttributionSdk&) = delete;

    void TrackEvent(const std::string& token) override;

    std::filesystem::path Path() const { return records_.Path(); }
    std::uint64_t WrittenCount() const { return records_.WrittenCount(); }

private:
    JsonLinesFile records_;
};

}  // namespace platform
