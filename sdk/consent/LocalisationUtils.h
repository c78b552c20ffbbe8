// sdk/consent/LocalisationUtils.h — where is the player, and does data-protection consent apply?
//
// GetLocalisationCode asks an IP-geolocation service (GET <geolocationBaseUrl>/json, members
// "countryCode" and "region") and calls back on the main thread with the location, or with an
// empty one (and an error in the log) when there is no usable answer: no connection, a timeout,
// an error status, a body that is not JSON or lacks the two texts. The request is bounded by the
// settings' timeouts, so the consent flow never waits longer than that.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class HttpClient;
}

namespace sdk {

struct Location {
    std::string countryCode;  // two letters, "" when unknown
    std::string region;
};

struct LMConsentSettings {
    static constexpr const char* ResourcesPath = "LMConsentSettings";

    std::string geolocationBaseUrl;  // "/json" is appended
    double connectTimeoutSeconds = 3.0;
    double timeoutSeconds = 5.0;

    static LMConsentSettings& settings();
};
void from_json(const nlohmann::json& j, LMConsentSettings& s);

class LocalisationUtils {
public:
    // The EU countries and the United Kingdom.
    static const std::vector<std::string>& GdprCountries();

    // Country in the list, or "US" with region "CA" (letter case ignored).
    static bool IsGDPRApplied(const Location& location);

    // The answer arrives through `client`; destroying the client drops it.
    static void GetLocalisationCode(engine::HttpClient& client, std::function<void(const Location&)> callback);

    // The location in an answer body; false when it lacks a text "countryCode" (region may be absent).
    static bool ParseAnswer(std::string_view body, Location& out, std::string& error);
};

}  // namespace sdk
