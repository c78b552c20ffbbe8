// sdk/remoteconfig/LMAPIHelpers.h — the signing helpers of the publisher's web services (the
// A/B-test request and the tracking posts), keyed by LMApiSettings.
//
//   GetBitString()   the key identifier: 32 upper-case hex characters, MD5 of the key material
//   CreateToken(t)   HMAC-SHA256 of t keyed with the signing secret, Base64 without its final
//                    padding character (43 characters)
// Both results are secrets in effect (they authenticate the game): never log them.
#pragma once

#include <string>
#include <string_view>

namespace sdk::LMAPIHelpers {

std::string GetBitString();
std::string CreateToken(std::string_view text);
// False (with one error in the log per process) while key material or secret is empty.
bool HasKeys();

}  // namespace sdk::LMAPIHelpers
