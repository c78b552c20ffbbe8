// engine/net/Signing.h — request signatures of the publisher's web services, shared by the SDK's
// clients and the loopback publisher server so both sides compute them one way.
//
//   KeyIdentifier(material)   32 upper-case hex characters: the MD5 digest of the key material
//   CreateToken(secret, text) HMAC-SHA256 of text keyed with secret, standard Base64 with its last
//                             character (the single '=' of a 32-byte digest) dropped: 43 characters
//   VerifyToken               recomputes and compares in constant time
//   Format/ParseAuthorization "<scheme> <key id> <token>", the Authorization header value
//
// Keys and tokens are secrets: never log them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::Signing {

std::string HmacSha256(std::string_view key, std::string_view data);  // 32 raw bytes
std::string Md5(std::string_view data);                               // 16 raw bytes

std::string ToHex(std::string_view bytes, bool upperCase = false);
std::string ToBase64(std::string_view bytes);  // standard alphabet, '=' padding

std::string KeyIdentifier(std::string_view keyMaterial);
std::string CreateToken(std::string_view secret, std::string_view text);
bool VerifyToken(std::string_view secret, std::string_view text, std::string_view token);

// Same length and bytes, in time that depends only on the length.
bool EqualConstantTime(std::string_view a, std::string_view b);

struct Authorization {
    std::string scheme;  // as sent; schemes compare case-insensitively
    std::string keyId;
    std::string token;
};

std::string FormatAuthorization(std::string_view scheme, std::string_view keyId, std::string_view token);
// Exactly three fields separated by single spaces; nullopt otherwise.
std::optional<Authorization> ParseAuthorization(std::string_view value);

}  // namespace engine::Signing
