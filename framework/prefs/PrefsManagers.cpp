// The open and the protected store.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "framework/prefs/IPrefsManager.h"

namespace framework {

namespace {
// Asks for the current store on each access instead of keeping a reference, so a store that
// becomes current later is picked up at once.
engine::KeyValueStore& store() { return engine::KeyValueStore::Current(); }
// SHA-256 gives 32 bytes, written as two hex digits each.
constexpr std::size_t kDigestHexLength = 64;
}  // namespace

// ---- DefaultPrefsManager -------------------------------------------------------------------

int DefaultPrefsManager::GetInt(PrefsKey key, int defaultValue) const { return store().GetInt(ToString(key), defaultValue); }
void DefaultPrefsManager::SetInt(PrefsKey key, int value) { store().SetInt(ToString(key), value); }
float DefaultPrefsManager::GetFloat(PrefsKey key, float defaultValue) const {
    return store().GetFloat(ToString(key), defaultValue);
}
void DefaultPrefsManager::SetFloat(PrefsKey key, float value) { store().SetFloat(ToString(key), value); }
std::string DefaultPrefsManager::GetString(PrefsKey key, std::string_view defaultValue) const {
    return store().GetString(ToString(key), defaultValue);
}
void DefaultPrefsManager::SetString(PrefsKey key, std::string_view value) { store().SetString(ToString(key), value); }
bool DefaultPrefsManager::HasKey(PrefsKey key) const { return store().HasKey(ToString(key)); }
void DefaultPrefsManager::DeleteKey(PrefsKey key) { store().DeleteKey(ToString(key)); }
// The protected entries live in the same engine store, so they go too.
void DefaultPrefsManager::Clear() { store().DeleteAll(); }

// ---- EncryptedPrefs ------------------------------------------------------------------------

EncryptedPrefs::EncryptedPrefs(const IJsonConverter& converter, std::string signingKey)
    : converter_(converter), signingKey_(std::move(signingKey)) {}

// The prefix keeps a protected value apart from the open store's entry for the same member, which
// uses the bare name.
std::string EncryptedPrefs::StoreKey(PrefsKey key) { return fmt::format("Protected.{}", ToString(key)); }

// Gives lower-case hex, or an empty string when HMAC fails; callers compare the size with
// kDigestHexLength to notice that.
std::string EncryptedPrefs::Digest(PrefsKey key, char type, std::string_view text) const {
    // Name and type are part of the signed message; the NUL separators keep them apart from the text.
    std::string message(ToString(key));
    message.push_back('\0');
    message.push_back(type);
    message.push_back('\0');
    message.append(text);
    // Sized for the largest digest OpenSSL has; HMAC reports the bytes really used in `length`, 32
    // here.
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), signingKey_.data(), static_cast<int>(signingKey_.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), &length)) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xA7 gives index 10, 'a', and then index 7, '7'.
        hex[2 * i] = kDigits[mac[i] >> 4];
        hex[2 * i + 1] = kDigits[mac[i] & 0xF];
    }
    return hex;
}

void EncryptedPrefs::WriteSigned(PrefsKey key, char type, std::string_view text) {
    // Both refusals return before the store is touched, so an earlier entry under the key stays as
    // it was.
    if (signingKey_.empty()) {
        engine::Log::Errorf("Protected prefs: no signing key is set; '{}' is not written.", ToString(key));
        return;
    }
    std::string digest = Digest(key, type, text);
    if (digest.size() != kDigestHexLength) {
        engine::Log::Errorf("Protected prefs: '{}' could not be signed and is not written.", ToString(key));
        return;
    }
    // The text goes last and needs no escaping: the reader cuts at fixed positions, so colons
    // inside it do no harm.
    store().SetString(StoreKey(key), fmt::format("{}:{}:{}", digest, type, text));
}

std::optional<EncryptedPrefs::Entry> EncryptedPrefs::ReadVerified(PrefsKey key) const {
    const std::string storeKey = StoreKey(key);
    // Without a signing key even a present entry counts as absent, and no warning is logged.
    if (signingKey_.empty() || !store().HasKey(storeKey)) return std::nullopt;
    const std::string entry = store().GetString(storeKey);
    // The shortest valid entry has 67 characters: 64 digits, a colon, the type letter, a colon and
    // an empty text. The size test comes first so that indexes 64 and 66 are within the string.
    const bool shaped = entry.size() >= kDigestHexLength + 3 && entry[kDigestHexLength] == ':' &&
                        entry[kDigestHexLength + 2] == ':';
    if (shaped) {
        const char type = entry[kDigestHexLength + 1];
        // A view into `entry`, valid only while that local string lives; the result therefore
        // takes a copy.
        std::string_view text = std::string_view(entry).substr(kDigestHexLength + 3);
        const std::string expected = Digest(key, type, text);
        // The size test guards the comparison, which reads 64 bytes from both sides, against an
        // empty digest. CRYPTO_memcmp takes the same time wherever the first difference lies.
        if (expected.size() == kDigestHexLength && CRYPTO_memcmp(expected.data(), entry.data(), kDigestHexLength) == 0)
            return Entry{type, std::string(text)};
    }
    engine::Log::Warningf("Protected prefs: the value of '{}' failed its check and is ignored.", ToString(key));
    return std::nullopt;
}

// A type mismatch logs nothing, because the digest matched and the entry itself is sound.
std::optional<std::string> EncryptedPrefs::ReadVerified(PrefsKey key, char type) const {
    std::optional<Entry> entry = ReadVerified(key);
    // A value of another type reads as absent, as in the open store.
    if (!entry || entry->type != type) return std::nullopt;
    return std::move(entry->text);
}

int EncryptedPrefs::GetInt(PrefsKey key, int defaultValue) const {
    auto text = ReadVerified(key, 'i');
    if (!text) return defaultValue;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number: "12x" stops early at the 'x', and 99999999999 sets a range
    // error, so both give the default.
    return ec == std::errc{} && end == text->data() + text->size() ? value : defaultValue;
}

void EncryptedPrefs::SetInt(PrefsKey key, int value) { WriteSigned(key, 'i', fmt::format("{}", value)); }

float EncryptedPrefs::GetFloat(PrefsKey key, float defaultValue) const {
    auto text = ReadVerified(key, 'f');
    if (!text) return defaultValue;
    float value = 0.0f;
    // from_chars ignores the locale, as does the "{}" format used for writing, so the decimal
    // point matches on any system.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    return ec == std::errc{} && end == text->data() + text->size() ? value : defaultValue;
}

// fmt's shortest form reads back to the same float.
void EncryptedPrefs::SetFloat(PrefsKey key, float value) { WriteSigned(key, 'f', fmt::format("{}", value)); }

// A verified empty text is returned as "" and not replaced by the default.
std::string EncryptedPrefs::GetString(PrefsKey key, std::string_view defaultValue) const {
    auto text = ReadVerified(key, 's');
    return text ? std::move(*text) : std::string(defaultValue);
}

void EncryptedPrefs::SetString(PrefsKey key, std::string_view value) { WriteSigned(key, 's', value); }

// Runs the full digest check and accepts any type letter. Get<T> therefore verifies an entry
// twice, here and again in GetString.
bool EncryptedPrefs::HasKey(PrefsKey key) const { return ReadVerified(key).has_value(); }

// No check is made first, so an entry that fails its digest can still be removed, even without a
// signing key.
void EncryptedPrefs::DeleteKey(PrefsKey key) { store().DeleteKey(StoreKey(key)); }

void EncryptedPrefs::Clear() {
    // Walks the values 0 to kPrefsKeyCount - 1, so the members must be numbered from 0 without
    // gaps for each to be reached.
    for (int i = 0; i < kPrefsKeyCount; ++i) DeleteKey(static_cast<PrefsKey>(i));
}

}  // namespace framework
