// framework/prefs/IJsonConverter.h — turns values into JSON text and back.
//
// C++ has no run-time reflection, so the typed operations are templates over any type that has
// nlohmann-json serialisers (to_json/from_json found by ADL); a converter only decides how a JSON
// value becomes text and how text becomes the JSON value that is then read into a T:
//   WriteText(value)          JSON value → text
//   ReadText(text, defaults)  text → JSON value; `defaults` is a default T as JSON (null when T has
//                             no default or no to_json), so a converter may fill missing fields
// Nothing throws out of Serialize/Deserialize: unusable values and texts are logged as errors and
// give "" / nullopt.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"

namespace framework {

class IJsonConverter {
public:
    virtual ~IJsonConverter() = default;

    // "" when the value cannot be written (the reason is logged).
    template <class T>
    std::string Serialize(const T& value) const {
        nlohmann::json j;
        try {
            j = value;
        } catch (const std::exception& e) {
            engine::Log::Errorf("JSON: a value could not be converted: {}", e.what());
            return {};
        }
        return WriteText(j);
    }

    // nullopt when the text does not parse or does not fit T (the reason is logged).
    template <class T>
    std::optional<T> Deserialize(std::string_view text) const {
        nlohmann::json defaults;
        if constexpr (std::is_default_constructible_v<T> && std::is_constructible_v<nlohmann::json, const T&>) {
            try {
                defaults = T{};
            } catch (const std::exception&) {
                defaults = nullptr;
            }
        }
        std::optional<nlohmann::json> j = ReadText(text, defaults);
        if (!j) return std::nullopt;
        try {
            return j->template get<T>();
        } catch (const std::exception& e) {
            engine::Log::Errorf("JSON: the text does not fit the expected type: {}", e.what());
            return std::nullopt;
        }
    }

    virtual std::string WriteText(const nlohmann::json& value) const = 0;
    virtual std::optional<nlohmann::json> ReadText(std::string_view text, const nlohmann::json& defaults) const = 0;
};

// The general-purpose behaviour (what LibraryJsonClient does): any JSON value in and out, compact
// text, strict reading. Used where no client is configured.
class LibraryJsonConverter : public IJsonConverter {
public:
    std::string WriteText(const nlohmann::json& value) const override;
    std::optional<nlohmann::json> ReadText(std::string_view text, const nlohmann::json& defaults) const override;

    static const LibraryJsonConverter& Shared();
};

// The engine utility's behaviour (what EngineJsonClient does): only objects are written (any other
// value gives "{}"), and reading starts from a default T, so fields missing from the text keep
// their defaults and unknown fields are ignored.
class EngineJsonConverter : public IJsonConverter {
public:
    std::string WriteText(const nlohmann::json& value) const override;
    std::optional<nlohmann::json> ReadText(std::string_view text, const nlohmann::json& defaults) const override;
};

// Keeps a converter for later use. A converter that is a component (a JsonClient on its prefab)
// is held weakly: once it is destroyed, the general-purpose converter stands in.
class JsonConverterHandle {
public:
    explicit JsonConverterHandle(const IJsonConverter& converter)
        : converter_(&converter), object_(dynamic_cast<const engine::Object*>(&converter)) {}
    const IJsonConverter& Get() const {
        if (!object_.IsSet() || object_) return *converter_;
        return LibraryJsonConverter::Shared();
    }

private:
    const IJsonConverter* converter_;
    engine::Ref<engine::Object> object_;
};

}  // namespace framework
