// sdk/modules/SdkHttpClient.h — the HTTP client an SDK module owns.
//
// Made on first use (a client owns a worker thread), destroyed with its module, which aborts its
// transfers and drops their continuations, so an answer never reaches a module that is gone.
// Copying gives a fresh, unused client (components are copied by Instantiate).
// `InFlightRequests()` counts the requests of every live SDK client whose continuation has not
// run yet: "is the SDK still waiting for the network?". Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/net/HttpClient.h"

namespace sdk {

class SdkHttpClient {
public:
    SdkHttpClient();
    SdkHttpClient(const SdkHttpClient&);
    SdkHttpClient& operator=(const SdkHttpClient&) { return *this; }
    ~SdkHttpClient();

    engine::HttpClient& Get();
    engine::HttpClient* operator->() { return &Get(); }

    static int InFlightRequests();

private:
    std::unique_ptr<engine::HttpClient> client_;
};

// Called by every SDK request that failed: true when nothing answered at the service's address
// (the publisher services are not there, e.g. `make run` without tools/publisher-services). The
// first such failure of the process logs one warning that says so and that the game goes on
// without them; the callers then log their own line as info instead of a warning or an error.
bool NoteIfServicesAbsent(const engine::HttpError& error);
void ResetServicesAbsentNotice();  // tests run several games per process

// Rules for the addresses signed requests go to: https, or plain http to a loopback host only
// (the local publisher-services). Returns "" when `url` is acceptable, else why not.
std::string CheckSignedRequestAddress(std::string_view url);

}  // namespace sdk
