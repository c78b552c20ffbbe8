/*
 * Finds the player's country and region and checks them against the consent rules.
 * GetLocalisationCode reads the settings, sends one request and passes the body to ParseAnswer;
 * the failures it handles go through Fail, which logs them and calls back with an empty Location
 * so that the caller can carry on. IsGDPRApplied is a separate check that needs only a Location.
 */
#include "sdk/consent/LocalisationUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "sdk/modules/LMSettingsAsset.h"
#include "sdk/modules/SdkHttpClient.h"

namespace sdk {

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for most negative values, which a plain char can hold, hence the
    // unsigned char parameter.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// `absent`: the service is simply not there, which the SDK has already said once.
void Fail(const std::function<void(const Location&)>& callback, const std::string& message, bool absent = false) {
    engine::Log::Write(absent ? engine::LogLevel::Info : engine::LogLevel::Error,
                       "An error happened when trying to get country code : " + message);
    if (callback) callback(Location{});
}

}  // namespace

LMConsentSettings& LMConsentSettings::settings() { return LMSettingsAsset<LMConsentSettings>::Get(); }

// A key missing from the JSON keeps the value `s` already has; a key of the wrong type makes
// `value` throw.
void from_json(const nlohmann::json& j, LMConsentSettings& s) {
    s.geolocationBaseUrl = j.value("geolocationBaseUrl", s.geolocationBaseUrl);
    s.connectTimeoutSeconds = j.value("connectTimeoutSeconds", s.connectTimeoutSeconds);
    s.timeoutSeconds = j.value("timeoutSeconds", s.timeoutSeconds);
}

const std::vector<std::string>& LocalisationUtils::GdprCountries() {
    static const std::vector<std::string> countries{"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                                    "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL",
                                                    "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};
    return countries;
}

bool LocalisationUtils::IsGDPRApplied(const Location& location) {
    // Only the input is converted, as the list is in capitals: "de" matches DE, "us" with "ca"
    // matches the last line, "US" with "NY" does not.
    const std::string country = Upper(location.countryCode);
    const auto& list = GdprCountries();
    if (std::find(list.begin(), list.end(), country) != list.end()) return true;
    return country == "US" && Upper(location.region) == "CA";
}

bool LocalisationUtils::ParseAnswer(std::string_view body, Location& out, std::string& error) {
    std::string why;
    const auto parsed = engine::ParseJsonInput(body, why);
    if (!parsed || !parsed->is_object()) {
        error = "the answer is not a JSON object" + (parsed ? std::string() : " (" + why + ")");
        return false;
    }
    const nlohmann::json& answer = *parsed;
    auto country = answer.find("countryCode");
    if (country == answer.end() || !country->is_string()) {
        error = "the answer has no \"countryCode\" text";
        return false;
    }
    // `out` is written only from here on, so a rejected answer leaves it as it was. A region that
    // is not text counts as absent: country "FR" with region 7 gives "FR" and "".
    out.countryCode = country->get<std::string>();
    auto region = answer.find("region");
    out.region = region != answer.end() && region->is_string() ? region->get<std::string>() : std::string();
    return true;
}

void LocalisationUtils::GetLocalisationCode(engine::HttpClient& client, std::function<void(const Location&)> callback) {
    const LMConsentSettings& settings = LMConsentSettings::settings();
    // Trailing slashes are dropped so that adding "/json" gives one slash; a setting of slashes
    // alone ends up empty and counts as not configured.
    std::string base = settings.geolocationBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) {
        // This path calls back before GetLocalisationCode returns, so the caller must be ready for
        // the answer when it makes the call.
        Fail(callback, "no geolocation service is configured (LMConsentSettings.geolocationBaseUrl)");
        return;
    }
    client.SetConnectTimeout(settings.connectTimeoutSeconds);
    client.SetTimeout(settings.timeoutSeconds);
    client.SetMaxResponseBytes(64u << 10);  // two short texts are expected
    // The handlers can run after this function has returned, so they hold copies of the callback
    // and the base address.
    client.Get(base + "/json")
        .Then([callback](const engine::HttpResponse& response) {
            Location location;
            std::string error;
            if (!ParseAnswer(response.body, location, error)) {
                Fail(callback, error);
                return;
            }
            if (callback) callback(location);
        })
        .Catch([callback, base](const engine::HttpError& error) {
            // The service's address is a setting that stays out of the log.
            Fail(callback, engine::RedactAddress(error.message, base, "<geolocation service>"), NoteIfServicesAbsent(error));
        });
}

}  // namespace sdk
