/*
 * Lazily creates one HTTP client per module and keeps a process-wide list of the live wrappers,
 * from which the requests still in flight are summed. Constructors and the destructor keep that
 * list in step, so every wrapper is in it exactly as long as it exists. Separate free functions
 * check where a signed request may go and turn the first unreachable-service failure into a single
 * warning.
 */
#include "sdk/modules/SdkHttpClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace sdk {

namespace {

std::atomic<bool> absenceNoted{false};

// Holds non-owning pointers. The function-local static is built on first use, so a client
// constructed during static initialisation still finds the list ready.
std::vector<SdkHttpClient*>& LiveClients() {
    static std::vector<SdkHttpClient*> clients;
    return clients;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The host of an http(s) address, lower-cased, without port, brackets or user part.
std::string HostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    // The authority is cut off first because '@' and ':' may also occur in a path or query.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string host;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        // For "[::1]:8080" the bracket closes at index 4, so three characters from index 1 give
        // "::1".
        host = std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else {
        host = std::string(rest.substr(0, rest.find(':')));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

}  // namespace

SdkHttpClient::SdkHttpClient() { LiveClients().push_back(this); }
// Delegating registers the copy under its own address and leaves its client unset.
SdkHttpClient::SdkHttpClient(const SdkHttpClient&) : SdkHttpClient() {}
SdkHttpClient::~SdkHttpClient() { std::erase(LiveClients(), this); }

engine::HttpClient& SdkHttpClient::Get() {
    if (!client_) client_ = std::make_unique<engine::HttpClient>();
    return *client_;
}

int SdkHttpClient::InFlightRequests() {
    int total = 0;
    for (const SdkHttpClient* c : LiveClients())
        if (c->client_) total += c->client_->InFlight();
    return total;
}

std::string CheckSignedRequestAddress(std::string_view url) {
    if (StartsWithNoCase(url, "https://")) return HostOf(url).empty() ? "the address has no host" : "";
    if (StartsWithNoCase(url, "http://")) {
        if (IsLoopback(HostOf(url))) return "";
        return "signed requests go over https only (plain http is allowed to a loopback host)";
    }
    return "the address is not an http or https address";
}

bool NoteIfServicesAbsent(const engine::HttpError& error) {
    if (!error.unreachable) return false;
    // exchange returns the previous value, so one caller alone sees false and logs.
    if (!absenceNoted.exchange(true))
        engine::Log::Warning(
            "The publisher services are not running (nothing answers at their address); the game goes on without "
            "them: no consent region, the remote switches keep their defaults or cached values, and tracking records "
            "are not sent. To use them, start tools/publisher-services (see its README).");
    return true;
}

void ResetServicesAbsentNotice() { absenceNoted = false; }

}  // namespace sdk
