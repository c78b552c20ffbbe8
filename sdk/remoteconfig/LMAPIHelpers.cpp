/*
 * Derives the key identifier and the request token from the configured key material and signing
 * secret, and reports whether both are present, which callers check before they sign.
 */
#include "sdk/remoteconfig/LMAPIHelpers.h"

#include "engine/core/Log.h"
#include "engine/net/Signing.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"

namespace sdk::LMAPIHelpers {

std::string GetBitString() { return engine::Signing::KeyIdentifier(LMApiSettings::settings().keyMaterial); }

std::string CreateToken(std::string_view text) {
    return engine::Signing::CreateToken(LMApiSettings::settings().signingSecret, text);
}

bool HasKeys() {
    const LMApiSettings& s = LMApiSettings::settings();
    // One value without the other counts as not configured.
    if (!s.keyMaterial.empty() && !s.signingSecret.empty()) return true;
    static bool reported = false;
    if (!reported) {
        reported = true;
        engine::Log::Error("[LMAPIHelpers] The signing keys are not configured (LMApiSettings); requests will be refused.");
    }
    return false;
}

}  // namespace sdk::LMAPIHelpers
