// The tracking service: the records the game posts (texts from the game and from answers,
// broken UTF-8 included) always serialise to JSON that reads back, and the failure texts of its
// answers are redacted without trouble. The service's answer body itself is never parsed.
#include <nlohmann/json.hpp>

#include "engine/net/HttpClient.h"
#include "fuzz/FuzzSupport.h"
#include "sdk/analytics/LMAPIManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzing::Text(data, size);
    const std::size_t cut = input.find('\0');
    const std::string evt(input.substr(0, cut));
    const std::string value(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1));
    const std::string body = sdk::LMAPIManager::TrackingBody(evt, value);
    if (!nlohmann::json::accept(body)) __builtin_trap();
    const std::string logged = engine::RedactAddress(engine::UrlForLog(value) + ": " + evt, value, "<service>");
    (void)logged;
    return 0;
}
