/*
 * Builds and takes apart signed authorization values. Digests and HMACs come from OpenSSL as raw
 * bytes, and the encoders here turn them into printable text. CreateToken feeds HmacSha256 into
 * ToBase64, and VerifyToken repeats that computation and compares the two texts instead of
 * decoding the received one. No result depends on an earlier call, so the functions need no
 * particular order.
 */
#include "engine/net/Signing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace engine::Signing {

std::string HmacSha256(std::string_view key, std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    // An empty key is legal for HMAC; OpenSSL wants a non-null pointer for it all the same.
    static const unsigned char kEmpty = 0;
    const void* keyBytes = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
    if (!HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(), &length)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}

std::string Md5(std::string_view data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_md5(), nullptr)) return {};
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}

std::string ToHex(std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading as unsigned char keeps c >> 4 within 0..15; a negative value would index before the
    // table. Byte 0xAF gives digits 10 and 15, "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0F]);
    }
    return out;
}

std::string ToBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 32 bytes give (32 + 2) / 3 * 4 = 44 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22,
        // 5 and 46, hence "TWFu".
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing low bytes count as zero. A single "M" gives indexes 19 and 16, so "TQ=="; two
        // bytes left give three characters and one '='.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string KeyIdentifier(std::string_view keyMaterial) { return ToHex(Md5(keyMaterial), true); }

std::string CreateToken(std::string_view secret, std::string_view text) {
    std::string token = ToBase64(HmacSha256(secret, text));
    // The services expect the Base64 text of the 32-byte digest without its one padding character.
    if (!token.empty()) token.pop_back();
    return token;
}

bool VerifyToken(std::string_view secret, std::string_view text, std::string_view token) {
    return EqualConstantTime(CreateToken(secret, text), token);
}

bool EqualConstantTime(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp takes a single length, so unequal sizes must be settled first; this early
    // return shows only that the lengths differ.
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string FormatAuthorization(std::string_view scheme, std::string_view keyId, std::string_view token) {
    std::string out;
    out.reserve(scheme.size() + keyId.size() + token.size() + 2);
    out.append(scheme).append(" ").append(keyId).append(" ").append(token);
    return out;
}

std::optional<Authorization> ParseAuthorization(std::string_view value) {
    auto first = value.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = value.find(' ', first + 1);
    // A third space is refused, so the token cannot contain one. In "S k t" the spaces are at 1
    // and 3, and the key id is substr(2, 1).
    if (second == std::string_view::npos || value.find(' ', second + 1) != std::string_view::npos) return std::nullopt;
    Authorization auth{std::string(value.substr(0, first)), std::string(value.substr(first + 1, second - first - 1)),
                       std::string(value.substr(second + 1))};
    // Leading, trailing or doubled spaces pass the count above but leave a field empty, and are
    // refused here.
    if (auth.scheme.empty() || auth.keyId.empty() || auth.token.empty()) return std::nullopt;
    return auth;
}

}  // namespace engine::Signing
