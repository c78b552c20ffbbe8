// framework/prefs/IPrefsManager.h — typed access to persisted framework keys (PrefsKey), and the
// two stores behind it:
//   DefaultPrefsManager  the open store: values as they are, under the member's name
//   EncryptedPrefs       the protected store: every value carries an HMAC-SHA256 digest (with the
//                        settings' protected-store key); a value whose digest does not match reads
//                        as absent, with a warning
// Both read and write the engine's key-value store on every call (KeyValueStore::Current());
// nothing is cached. Structured values (Get<T>/Set<T>) are JSON text under the key, converted with
// the store's JsonConverter: an absent key gives the default, unreadable text gives the default
// and an error in the log. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/helpers/EnumExtensions.h"
#include "framework/prefs/CustomPrefsKey.h"
#include "framework/prefs/IJsonConverter.h"

namespace framework {

class IPrefsManager {
public:
    virtual ~IPrefsManager() = default;

    virtual const IJsonConverter& JsonConverter() const = 0;

    // The one-argument getters give 0, 0.0 and "" for an absent key.
    virtual int GetInt(PrefsKey key) const { return GetInt(key, 0); }
    virtual int GetInt(PrefsKey key, int defaultValue) const = 0;
    virtual void SetInt(PrefsKey key, int value) = 0;
    virtual float GetFloat(PrefsKey key) const { return GetFloat(key, 0.0f); }
    virtual float GetFloat(PrefsKey key, float defaultValue) const = 0;
    virtual void SetFloat(PrefsKey key, float value) = 0;
    virtual std::string GetString(PrefsKey key) const { return GetString(key, ""); }
    virtual std::string GetString(PrefsKey key, std::string_view defaultValue) const = 0;
    virtual void SetString(PrefsKey key, std::string_view value) = 0;

    template <class T>
    T Get(PrefsKey key) const {
        return Get<T>(key, T{});
    }
    template <class T>
    T Get(PrefsKey key, T defaultValue) const {
        if (!HasKey(key)) return defaultValue;
        std::optional<T> value = JsonConverter().template Deserialize<T>(GetString(key));
        if (!value) {
            engine::Log::Errorf("Prefs: the value of '{}' is not readable; the default is used.", ToString(key));
            return defaultValue;
        }
        return std::move(*value);
    }
    template <class T>
    void Set(PrefsKey key, const T& value) {
        SetString(key, JsonConverter().Serialize(value));
    }

    virtual bool HasKey(PrefsKey key) const = 0;
    virtual void DeleteKey(PrefsKey key) = 0;
    virtual void Clear() = 0;
};

class DefaultPrefsManager final : public IPrefsManager {
public:
    explicit DefaultPrefsManager(const IJsonConverter& converter) : converter_(converter) {}

    const IJsonConverter& JsonConverter() const override { return converter_.Get(); }
    using IPrefsManager::GetFloat;
    using IPrefsManager::GetInt;
    using IPrefsManager::GetString;
    int GetInt(PrefsKey key, int defaultValue) const override;
    void SetInt(PrefsKey key, int value) override;
    float GetFloat(PrefsKey key, float defaultValue) const override;
    void SetFloat(PrefsKey key, float value) override;
    std::string GetString(PrefsKey key, std::string_view defaultValue) const override;
    void SetString(PrefsKey key, std::string_view value) override;
    bool HasKey(PrefsKey key) const override;
    void DeleteKey(PrefsKey key) override;
    // Deletes every key of the engine store, the game's own keys (money, levels ...) included.
    void Clear() override;

private:
    JsonConverterHandle converter_;
};

// Layout: the store key "Protected.<member name>" holds one string
//   <64 hex digits of HMAC-SHA256> ":" <type letter i/f/s> ":" <value text>
// with the digest taken over the member name, the type letter and the value text, so a value can
// be neither edited, nor moved to another key, nor read as another type. An empty signing key
// signs nothing: writes are refused with an error and reads give defaults.
class EncryptedPrefs final : public IPrefsManager {
public:
    EncryptedPrefs(const IJsonConverter& converter, std::string signingKey);

    const IJsonConverter& JsonConverter() const override { return converter_.Get(); }
    using IPrefsManager::GetFloat;
    using IPrefsManager::GetInt;
    using IPrefsManager::GetString;
    int GetInt(PrefsKey key, int defaultValue) const override;
    void SetInt(PrefsKey key, int value) override;
    float GetFloat(PrefsKey key, float defaultValue) const override;
    void SetFloat(PrefsKey key, float value) override;
    std::string GetString(PrefsKey key, std::string_view defaultValue) const override;
    void SetString(PrefsKey key, std::string_view value) override;
    // True only for a present value whose digest matches.
    bool HasKey(PrefsKey key) const override;
    void DeleteKey(PrefsKey key) override;
    // Deletes the protected entries of every PrefsKey member; other keys stay.
    void Clear() override;

    static std::string StoreKey(PrefsKey key);

private:
    struct Entry {
        char type;
        std::string text;
    };
    // The entry of a key if its digest matches; a present entry that fails is logged.
    std::optional<Entry> ReadVerified(PrefsKey key) const;
    // The verified value text of a key with the given type letter, or nullopt.
    std::optional<std::string> ReadVerified(PrefsKey key, char type) const;
    void WriteSigned(PrefsKey key, char type, std::string_view text);
    std::string Digest(PrefsKey key, char type, std::string_view text) const;

    JsonConverterHandle converter_;
    std::string signingKey_;
};

template <>
struct EnumTraits<PrefsKey> {
    static constexpr int count = kPrefsKeyCount;
    static std::string_view Name(PrefsKey key) { return ToString(key); }
    static std::optional<PrefsKey> Parse(std::string_view name) { return ParsePrefsKey(name); }
};

}  // namespace framework
