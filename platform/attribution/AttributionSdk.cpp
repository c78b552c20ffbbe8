#include "platform/attribution/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <system_error>
#include <utility>

#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace platform {

namespace {

AttributionSdk*& Installed() {
    static AttributionSdk* sdk = nullptr;
    return sdk;
}

std::int64_t UnixSecondsNow() {
    if (engine::Engine::Exists()) return (engine::Time::UtcNow() - engine::kUnixEpochTicks) / engine::kTicksPerSecond;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

AttributionSdk& AttributionSdk::Current() {
    static auto* fallback = new DesktopAttributionSdk();  // never destroyed: callers may outlive statics
    AttributionSdk* sdk = Installed();
    return sdk ? *sdk : *fallback;
}

void AttributionSdk::SetCurrent(AttributionSdk* sdk) { Installed() = sdk; }

DesktopAttributionSdk::DesktopAttributionSdk(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path DesktopAttributionSdk::Path() const {
    return file_.empty() ? engine::Device::PersistentDataPath() / "attribution.jsonl" : file_;
}

void DesktopAttributionSdk::TrackEvent(const std::string& token) {
    if (token.empty()) {
        engine::Log::Error("Attribution: an event needs a token; dropped.");
        return;
    }
    nlohmann::ordered_json line;
    line["ts"] = UnixSecondsNow();
    line["event"] = token;
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    const std::filesystem::path path = Path();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << text << '\n';
    out.flush();
    if (!out) {
        if (!writeFailed_) engine::Log::Errorf("Attribution: cannot append to '{}'; events are lost until it can.", path.string());
        writeFailed_ = true;
        return;
    }
    writeFailed_ = false;
    ++written_;
    engine::Log::Infof("Attribution: event '{}' tracked.", token);
}

}  // namespace platform
