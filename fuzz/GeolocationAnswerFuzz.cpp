// The geolocation service's answer: any body gives a location or a reason, never a crash.
#include "fuzz/FuzzSupport.h"
#include "sdk/consent/LocalisationUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sdk::Location location;
    std::string error;
    if (sdk::LocalisationUtils::ParseAnswer(fuzzing::Text(data, size), location, error)) {
        (void)sdk::LocalisationUtils::IsGDPRApplied(location);
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
